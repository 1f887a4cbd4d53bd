// The service side of the bus: binds a named endpoint, gathers request
// frames into whole requests per sender, hands each to a handler and sends
// its answer back as reply frames. Used by the settings service and by its
// script-mode stand-in.
//
// Unfinished requests are bounded: one per sending process, at most
// BUS_GATHER_REQUEST_MAX bytes each and BUS_GATHER_TOTAL_MAX in all (the
// oldest give way), and each is dropped when its sender ends or has sent
// nothing for BUS_GATHER_STALE_MS. Every drop is logged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/port_peer.h"

constexpr size_t BUS_GATHER_SENDERS = 32;
constexpr size_t BUS_GATHER_REQUEST_MAX = 1 << 20;
constexpr size_t BUS_GATHER_TOTAL_MAX = 4 << 20;
constexpr uint64_t BUS_GATHER_STALE_MS = 10000;

struct BusServeRequest {
  uint64_t pid;       // the sender's process id, as the kernel reports it
  char sender[32];    // the sender's endpoint name (the address it sent from: not vouched for)
  uint32_t id;        // request id
  std::string text;   // the whole request
  int pidfd = -1;     // the sending process, pinned (-1: it had ended or the kernel named none)
  // Who sent it, looked up when the request was whole: the program's path
  // inside the root for HOST_PEER_PROGRAM.
  HostPeerKind peer = HOST_PEER_UNKNOWN;
  char program[256] = {};
};

struct BusServeAnswer {
  std::string text;
  bool silent = false;    // send nothing
  bool wrong_id = false;  // send one answer with another id first
  long delay_ms = 0;      // wait before answering
};

using BusServeHandler = BusServeAnswer (*)(void* user, const BusServeRequest& request);

// A dropped unfinished request, for the log.
struct BusGatherDropped {
  uint64_t pid;
  char sender[32];
  uint32_t id;
  size_t bytes;
  const char* reason;  // "gone", "stale", "long", "room"
};

// The table of unfinished requests. bus_gather_frame takes one frame with
// its sender (the pidfd is the caller's no more); true when it completed a
// request, moved into *done with its pidfd. Requests dropped meanwhile are
// appended to *dropped.
bool bus_gather_frame(const uint8_t* frame, uint64_t pid, const char* sender, int pidfd, uint64_t now_ms,
                      BusServeRequest* done, std::vector<BusGatherDropped>* dropped);
// Drops the unfinished requests whose sender ended or went quiet.
void bus_gather_sweep(uint64_t now_ms, std::vector<BusGatherDropped>* dropped);
// What the table holds: requests and bytes.
size_t bus_gather_count();
size_t bus_gather_bytes();
// Empties the table (tests).
void bus_gather_reset();

// Binds the endpoint; the raw result of the bind (negative on failure).
int64_t bus_serve_bind(const char* name);
// Appends one entry to a log file inside the root:
//   request from=NAME pid=PID id=ID bytes=N program=WHO
// then one line "| TEXT" per line of the request (a last line without a
// line feed too), and "end". WHO is the program's path inside the root, or
// "outside", "gone" or "unknown". In TEXT every byte below 0x20, 0x7F and
// above, and the backslash, are written as \xHH, so no request can add a
// line of its own to the log.
void bus_serve_log(const char* log_path, const BusServeRequest& request);
// The line "dropped from=NAME pid=PID id=ID bytes=N reason=WHY".
void bus_serve_log_dropped(const char* log_path, const BusGatherDropped& dropped);
// Receives and answers requests until the handler's process ends; drops are
// logged to log_path (inside the root). A request is answered only at the
// endpoint its sending process holds.
[[noreturn]] void bus_serve_run(BusServeHandler handler, void* user, const char* log_path);
// Sleeps in real time.
void bus_serve_pause_ms(long ms);
// A text with the bytes escaped as in the log.
std::string bus_serve_escape(const std::string& text);
