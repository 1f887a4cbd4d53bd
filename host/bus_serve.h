// The service side of the bus: binds a named endpoint, gathers request
// frames into whole requests per sender, hands each to a handler and sends
// its answer back as reply frames. Used by the settings service and by its
// script-mode stand-in.
//
// A request counts as the program its session vouches for
// (host/port_session.h): the first request of a process that holds an
// endpoint opens a session and is not acted on; the process's host layer
// sends it again with the session's token. A request without a valid token
// from a process that holds no endpoint is handed on as "unbound" (or
// "gone", "outside", "unknown" as its sender is now), never as a program.
//
// Unfinished requests are bounded: one per sending process, at most
// BUS_GATHER_REQUEST_MAX bytes each and BUS_GATHER_TOTAL_MAX in all (the
// oldest give way), and each is dropped when its sender ends or has sent
// nothing for BUS_GATHER_STALE_MS. Every drop is logged.
//
// Answers never hold the service up: what a client's endpoint cannot take
// now waits in the client's queue, at most BUS_OUTBOX_FRAMES frames; an
// answer that does not fit there, and a queue that has not moved for
// BUS_OUTBOX_STALE_MS or whose client is gone, is dropped and logged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/port_peer.h"
#include "host/port_session.h"

constexpr size_t BUS_GATHER_SENDERS = 32;
constexpr size_t BUS_GATHER_REQUEST_MAX = 1 << 20;
constexpr size_t BUS_GATHER_TOTAL_MAX = 4 << 20;
constexpr uint64_t BUS_GATHER_STALE_MS = 10000;
constexpr size_t BUS_OUTBOX_FRAMES = 1024;   // per client: 56 KiB of answer text
constexpr size_t BUS_OUTBOX_CLIENTS = 32;    // the queue that has waited longest gives way
constexpr uint64_t BUS_OUTBOX_STALE_MS = 5000;  // longer than any client waits for an answer
constexpr uint64_t BUS_SERVE_IDLE_QUIET_MS = 100;
constexpr uint64_t BUS_SERVE_IDLE_LATEST_MS = 1000;
constexpr size_t BUS_SERVE_PASS_FRAMES = 64;     // frames taken at most before the requests they complete are answered

struct BusServeRequest {
  uint64_t pid;       // the sender's process id, as the kernel reports it
  char sender[32];    // the sender's endpoint name (the address it sent from: not vouched for)
  uint32_t id;        // request id
  std::string text;   // the whole request
  int pidfd = -1;     // the sending process, pinned (-1: it had ended or the kernel named none)
  // Who sent it: what its session vouches for (the program's path inside
  // the root for HOST_PEER_PROGRAM), or, without a session, what the sender
  // is when the request is whole (never HOST_PEER_PROGRAM then).
  HostPeerKind peer = HOST_PEER_UNKNOWN;
  char program[256] = {};
  HostSessionPeer session;  // serial 0: it came without a session
  // The requests bus_serve_run hands on together carry one pass number (0:
  // not from the loop): they all arrived before any of them was answered, so
  // what a handler looked at for one of them stands for the others.
  uint64_t pass = 0;
};

struct BusServeAnswer {
  std::string text;
  bool silent = false;    // send nothing
  bool wrong_id = false;  // send one answer with another id first
  long delay_ms = 0;      // wait before answering
};

using BusServeHandler = BusServeAnswer (*)(void* user, const BusServeRequest& request);
// Called after answers went out, once no request has come for
// BUS_SERVE_IDLE_QUIET_MS, or at the latest BUS_SERVE_IDLE_LATEST_MS after
// the first of them: work that need not hold an answer up (writing state kept
// in memory), kept out of the way of a client that asks again at once.
using BusServeIdle = void (*)(void* user);

// A dropped unfinished request or answer, for the log.
struct BusGatherDropped {
  uint64_t pid;
  char sender[32];
  uint32_t id;
  size_t bytes;
  const char* reason;  // "gone", "stale", "long", "room"; for answers "full", "stale", "gone", "room"
  bool answer = false;
};

// The table of unfinished requests. bus_gather_frame takes one frame with
// its sender (the pidfd is the caller's no more) and the session its token
// named (null: none); true when it completed a request, moved into *done
// with its pidfd and the session of its first frame. A later frame counts
// only with the first frame's session. Requests dropped meanwhile are
// appended to *dropped.
bool bus_gather_frame(const uint8_t* frame, uint64_t pid, const char* sender, int pidfd, uint64_t now_ms,
                      BusServeRequest* done, std::vector<BusGatherDropped>* dropped,
                      const HostSessionPeer* session = nullptr);
// Drops the unfinished requests whose sender ended or went quiet.
void bus_gather_sweep(uint64_t now_ms, std::vector<BusGatherDropped>* dropped);
// What the table holds: requests and bytes.
size_t bus_gather_count();
size_t bus_gather_bytes();
// Empties the table (tests).
void bus_gather_reset();

// Binds the endpoint, keeping each sender's pidfd (host_port_keep_senders);
// the raw result of the bind (negative on failure).
int64_t bus_serve_bind(const char* name);
// Appends one entry to a log file inside the root:
//   request from=NAME pid=PID id=ID bytes=N program=WHO
// then one line "| TEXT" per line of the request (a last line without a
// line feed too), and "end". WHO is the program's path inside the root, or
// "outside", "gone", "unknown" or "unbound". In TEXT every byte below 0x20,
// 0x7F and above, and the backslash, are written as \xHH, so no request can
// add a line of its own to the log. A pair line (after the command line)
// whose key is one of `hidden` is written "| KEY=\hidden": a backslash that
// begins no \xHH, so no text that was sent reads the same.
void bus_serve_log(const char* log_path, const BusServeRequest& request,
                   const std::vector<std::string>& hidden = {});
// The line "dropped from=NAME pid=PID id=ID bytes=N reason=WHY", or for an
// answer "undelivered to=NAME ...".
void bus_serve_log_dropped(const char* log_path, const BusGatherDropped& dropped);
// The line "session from=NAME pid=PID id=ID program=WHO": a session was
// opened for the sender of request ID, which is not acted on.
void bus_serve_log_session(const char* log_path, const char* sender, uint64_t pid, uint32_t id,
                           const HostSessionPeer& peer);
// Queues an answer for the client's endpoint and sends what it can take now
// (host_port_open's handle); false when it was dropped (*dropped tells why).
bool bus_outbox_put(int64_t handle, uint64_t pid, const char* sender, uint32_t id, const std::string& text,
                    uint64_t now_ms, std::vector<BusGatherDropped>* dropped);
// Sends what the clients' endpoints take now; drops queues of clients that
// are gone or have not taken anything for BUS_OUTBOX_STALE_MS.
void bus_outbox_flush(uint64_t now_ms, std::vector<BusGatherDropped>* dropped);
// Frames waiting in all queues.
size_t bus_outbox_frames();
void bus_outbox_reset();
// Receives and answers requests until the handler's process ends; drops are
// logged to log_path (inside the root), mode 0600. A request is answered only
// at the endpoint its sending process holds. Without sessions (a stand-in
// that decides nothing by its sender) every request is handed on at once,
// its sender's program looked up when it is whole. The frames waiting (at
// most BUS_SERVE_PASS_FRAMES) are taken before the requests they complete
// are handed on, in the order they became whole, as one pass; the pass's
// answers go out together once all are made, so a client that asked for
// several wakes for them once rather than for each. `idle`, when given, is
// called as BusServeIdle says.
[[noreturn]] void bus_serve_run(BusServeHandler handler, void* user, const char* log_path, bool sessions = true,
                                BusServeIdle idle = nullptr);
// Sleeps in real time.
void bus_serve_pause_ms(long ms);
// A text with the bytes escaped as in the log.
std::string bus_serve_escape(const std::string& text);
