// libFuzzer harness of the service side of the bus: frames from several
// senders in any order, with the clock moving, gathered into requests and
// logged. The table of unfinished requests never holds more than its bounds,
// a whole request is never longer than one may be, and the request log keeps
// one entry per request whatever bytes it carries.
//
// Built by a clang build (target bus_gather_fuzz); run for example with
// -max_total_time=300 -max_len=8192.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/bus_serve.h"
#include "host/root_files.h"
#include "lib/base/bus_frame.h"
#include "tests/fuzz/fuzz_root.h"

namespace {

constexpr const char* LOG = "/log";

// Every line of the log is a head, a request line, an end or a drop.
void check_log() {
  std::string log;
  root_file_read(LOG, &log, 1 << 24);
  for (const std::string& line : root_text_lines(log)) {
    bool known = line.rfind("request from=", 0) == 0 || line.rfind("| ", 0) == 0 || line == "end" ||
                 line.rfind("dropped from=", 0) == 0;
    if (!known) abort();
    for (unsigned char c : line)
      if (c < 0x20 || c >= 0x7f) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_root();
  bus_gather_reset();
  fuzz_put(LOG, nullptr, 0);
  std::vector<BusGatherDropped> dropped;
  uint64_t now = 0;
  // Each step: a sender byte, a clock byte, then a 64-byte frame.
  for (size_t pos = 0; pos + 2 + BUS_FRAME_SIZE <= size; pos += 2 + BUS_FRAME_SIZE) {
    uint64_t pid = 1 + data[pos] % 40;
    now += (uint64_t)data[pos + 1] * 100;
    // Some senders are this process (alive), the rest ended.
    int pidfd = data[pos] & 0x80 ? (int)syscall(SYS_pidfd_open, getpid(), 0) : -1;
    BusServeRequest done;
    if (bus_gather_frame(data + pos + 2, pid, "r.fuzz", pidfd, now, &done, &dropped)) {
      if (done.text.size() > BUS_GATHER_REQUEST_MAX) abort();
      done.peer = (HostPeerKind)(data[pos + 1] % 4);
      strcpy(done.program, "/bin/settings");
      bus_serve_log(LOG, done);
      if (done.pidfd >= 0) close(done.pidfd);
    }
    if (data[pos + 1] & 1) bus_gather_sweep(now, &dropped);
    if (bus_gather_count() > BUS_GATHER_SENDERS || bus_gather_bytes() > BUS_GATHER_TOTAL_MAX) abort();
  }
  for (const BusGatherDropped& d : dropped) bus_serve_log_dropped(LOG, d);
  check_log();
  return 0;
}
