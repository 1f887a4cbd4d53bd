// busreq: sends one request to the settings service of a root and prints the
// answer. Installed into a root's /bin under a program's name, it is that
// program to the service (tests, trying the service by hand).
//
//   IVRA_ROOT=<root> busreq [--sleep MS] [--times N] [LINE...]
//
// The request is the LINEs, each ended by a line feed ("call settings.set"
// "key=sound.volume" "value=30"); \xHH in a LINE stands for that byte, so a
// request may carry any byte. Printed: "rc=<bus result> pid=<own pid>", a
// line feed, then the answer as it came. --sleep waits that long before
// ending (after the request, when there is one). --times sends the request
// N times (at most 8) before reading an answer, as one pipelined batch, and
// prints the result line and answer of each in turn. Exit status 0, or 2 on
// a usage error.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "lib/base/bus_client.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void add_unescaped(const char* arg) {
  for (size_t i = 0; arg[i]; i++) {
    if (arg[i] == '\\' && arg[i + 1] == 'x' && hex_digit(arg[i + 2]) >= 0 && hex_digit(arg[i + 3]) >= 0) {
      bus_request_add_char((u8)(hex_digit(arg[i + 2]) * 16 + hex_digit(arg[i + 3])));
      i += 3;
    } else {
      bus_request_add_char((u8)arg[i]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!host_init_from_env()) {
    fprintf(stderr, "busreq: IVRA_ROOT must name the root folder\n");
    return 2;
  }
  host_clock_use_real();  // the answer is waited for in real time
  long sleep_ms = 0;
  int first = 1;
  long times = 1;
  for (bool more = true; more && first + 1 < argc;) {
    if (!strcmp(argv[first], "--sleep")) {
      sleep_ms = atol(argv[first + 1]);
    } else if (!strcmp(argv[first], "--times")) {
      times = atol(argv[first + 1]);
    } else {
      more = false;
      continue;
    }
    first += 2;
  }
  if (times < 1 || times > (long)BUS_BATCH_MAX) {
    fprintf(stderr, "busreq: --times takes 1 to %llu\n", (unsigned long long)BUS_BATCH_MAX);
    return 2;
  }
  if (first < argc) {
    bus_batch_begin();
    for (long t = 0; t < times; t++) {
      bus_request_clear();
      for (int i = first; i < argc; i++) {
        add_unescaped(argv[i]);
        bus_request_add_char('\n');
      }
      bus_batch_send();
    }
    bus_batch_collect(BUS_CALL_TIMEOUT);
    for (long t = 0; t < times; t++) {
      BusResult r = bus_batch_take((u64)t);
      printf("rc=%llu pid=%d\n", (unsigned long long)r, (int)getpid());
      fwrite(bus_answer(), 1, bus_answer_length(), stdout);
    }
    fflush(stdout);
  }
  if (sleep_ms > 0) {
    timespec t{sleep_ms / 1000, (sleep_ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
  }
  return 0;
}
