// libFuzzer harness of the host's configuration readers: any bytes as
// host/host.conf and host/kernel.state (the input split at its first 0xFF),
// read at start and again after a change, and the kernel state rewritten.
// No input may read or write out of bounds or overflow, and a state change
// keeps the file within what the reader takes.
//
// Built by a clang build (target host_conf_fuzz); run for example with
// -max_total_time=300 -max_len=16384.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "host/root_files.h"
#include "tests/fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_root();
  size_t split = fuzz_split(data, size);
  fuzz_put("/host/host.conf", data, split);
  size_t rest = split < size ? split + 1 : size;
  fuzz_put(HOST_STATE_FILE, data + rest, size - rest);
  host_config_load();
  HostConfig* c = host_config();
  uint32_t addr;
  (void)host_parse_ipv4(std::string((const char*)data, split).c_str(), &addr);
  // A change rewrites the file; reading it again gives the value back.
  if (host_state_set_number("keymap", 3)) {
    host_state_refresh();
    host_config_load();
    if (c->keymap != 3) abort();
  }
  host_state_set("zone_minutes", "60");
  host_state_refresh();
  return 0;
}
