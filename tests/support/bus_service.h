// The stand-in settings service (host/tools/travin_standin) in a process of
// its own, against a test's root.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_root.h"

// One request as the service logged it.
struct LoggedRequest {
  std::string from;  // the sender's endpoint name
  long pid;
  uint32_t id;
  std::string text;
  std::string program;  // the sender's program as the service saw it: a path, "outside", "gone", "unknown"
};

struct BusService {
  static constexpr const char* SCRIPT = "/host/travin.answers";
  static constexpr const char* LOG = "/host/travin.log";

  const TempRoot& root;
  pid_t pid = -1;
  std::string name;
  std::string log = LOG;  // where the running service logs its requests

  explicit BusService(const TempRoot& r) : root(r) {}
  ~BusService() { stop(); }
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // Writes the script, starts the service and waits until its endpoint is
  // bound; false when it did not come up within five seconds.
  bool start(const std::string& script, const std::string& name = "travin.bus");
  // Starts the settings service itself (travin) on the root's own state.
  bool start_service(const std::string& name = "travin.bus");
  void stop();
  // Replaces the script; the service reads it again for every request.
  void set_script(const std::string& script) const;
  std::vector<LoggedRequest> requests() const;
  // Waits until the log holds at least n requests.
  bool wait_requests(size_t n, int timeout_ms = 5000) const;

 private:
  bool wait_bound();
};

std::string standin_binary();
// The request tool (host/tools/busreq): installed into a root's /bin under a
// program's name, it sends requests as that program.
std::string busreq_binary();
// Copies a program file to a path inside the root (folders made, mode 0755).
void install_program(const TempRoot& root, const std::string& rel, const std::string& binary);

// One request sent by running a program (a copy of busreq) at a Linux path.
struct BusReply {
  int rc;       // the bus result, -1 when the program did not report one
  long pid;     // the program's process id
  std::string text;  // the answer
};
// The request's lines (command, then key=value pairs; \xHH for any byte).
BusReply bus_request_as(const TempRoot& root, const std::string& program, const std::vector<std::string>& lines);
// The programs installed into a root's /bin (the service and the siblings).
std::string root_program_binary(const std::string& name);
