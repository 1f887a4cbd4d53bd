// libFuzzer harness of the service side of the bus: frames from several
// senders in any order, with the clock moving, gathered into requests and
// logged. The table of unfinished requests never holds more than its bounds,
// a whole request is never longer than one may be, it comes with the session
// of its first frame, and the request log keeps one entry per request whatever
// bytes it carries, with the values of hidden keys never in it.
//
// Built by a clang build (target bus_gather_fuzz); run for example with
// -max_total_time=300 -max_len=8192.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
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
  bool command = false;  // the next "| " line is a request's command line
  for (const std::string& line : root_text_lines(log)) {
    bool known = line.rfind("request from=", 0) == 0 || line.rfind("| ", 0) == 0 || line == "end" ||
                 line.rfind("dropped from=", 0) == 0;
    if (!known) abort();
    // A pair line of the hidden key shows no value.
    if (!command && line.rfind("| key=", 0) == 0 && line != "| key=\\hidden") abort();
    command = line.rfind("request from=", 0) == 0;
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
  // Two sessions; bit 6 of the sender byte names one (which by bit 5).
  HostSessionPeer sessions[2];
  sessions[0].serial = 1;
  sessions[0].kind = HOST_PEER_PROGRAM;
  strcpy(sessions[0].program, "/bin/settings");
  sessions[1].serial = 2;
  sessions[1].kind = HOST_PEER_OUTSIDE;
  std::map<uint64_t, uint64_t> first_session;  // per sender: the session of its last first frame
  // Each step: a sender byte, a clock byte, then a 64-byte frame.
  for (size_t pos = 0; pos + 2 + BUS_FRAME_SIZE <= size; pos += 2 + BUS_FRAME_SIZE) {
    uint64_t pid = 1 + data[pos] % 40;
    now += (uint64_t)data[pos + 1] * 100;
    // Some senders are this process (alive), the rest ended.
    int pidfd = data[pos] & 0x80 ? (int)syscall(SYS_pidfd_open, getpid(), 0) : -1;
    const HostSessionPeer* session = data[pos] & 0x40 ? &sessions[(data[pos] >> 5) & 1] : nullptr;
    const uint8_t* frame = data + pos + 2;
    bool first = frame[BUS_OFF_MAGIC] == BUS_MAGIC && frame[BUS_OFF_TYPE] == BUS_TYPE_REQUEST &&
                 frame[BUS_OFF_LENGTH] <= BUS_PAYLOAD_MAX && (frame[BUS_OFF_FLAGS] & BUS_FLAG_FIRST);
    if (first) first_session[pid] = session ? session->serial : 0;
    BusServeRequest done;
    if (bus_gather_frame(frame, pid, "r.fuzz", pidfd, now, &done, &dropped, session)) {
      if (done.text.size() > BUS_GATHER_REQUEST_MAX) abort();
      if (done.session.serial != first_session[pid]) abort();
      done.peer = (HostPeerKind)(data[pos + 1] % 5);
      strcpy(done.program, "/bin/settings");
      bus_serve_log(LOG, done, {"key"});
      if (done.pidfd >= 0) close(done.pidfd);
    }
    if (data[pos + 1] & 1) bus_gather_sweep(now, &dropped);
    if (bus_gather_count() > BUS_GATHER_SENDERS || bus_gather_bytes() > BUS_GATHER_TOTAL_MAX) abort();
  }
  for (const BusGatherDropped& d : dropped) bus_serve_log_dropped(LOG, d);
  check_log();
  return 0;
}
