// The service side of the bus: binds a named endpoint, gathers request
// frames into whole requests per sender, hands each to a handler and sends
// its answer back as reply frames. Used by the settings service and by its
// script-mode stand-in.
#pragma once
#include <cstdint>
#include <string>

struct BusServeRequest {
  uint64_t pid;       // the sender's process id, as the kernel reports it
  char sender[32];    // the sender's endpoint name
  uint32_t id;        // request id
  std::string text;   // the whole request
};

struct BusServeAnswer {
  std::string text;
  bool silent = false;    // send nothing
  bool wrong_id = false;  // send one answer with another id first
  long delay_ms = 0;      // wait before answering
};

using BusServeHandler = BusServeAnswer (*)(void* user, const BusServeRequest& request);

// Binds the endpoint; the raw result of the bind (negative on failure).
int64_t bus_serve_bind(const char* name);
// Appends one entry to a log file inside the root:
// "request from=NAME pid=PID id=ID bytes=N", a newline, the request, a
// newline when it did not end in one, and "end".
void bus_serve_log(const char* log_path, const BusServeRequest& request);
// Receives and answers requests until the handler's process ends.
[[noreturn]] void bus_serve_run(BusServeHandler handler, void* user);
// Sleeps in real time.
void bus_serve_pause_ms(long ms);
