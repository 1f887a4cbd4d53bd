// /bin/dhcp: takes an address lease and sets it in the kernel. The server
// is simulated by /host/dhcp.conf in the root (ip=, mask=, gateway=; "none"
// as the ip: no server answers); the lease is recorded in /var/dhcp/lease.
// Exit status: 0 leased, 1 no lease.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "host/host.h"
#include "host/programs/sibling.h"
#include "host/root_files.h"
#include "lib/base/sys_abi.h"

namespace {

uint32_t dotted(const std::string& text) {
  uint32_t addr = 0;
  return host_parse_ipv4(text.c_str(), &addr) ? addr : 0;
}

std::string value(const std::string& conf, const char* key, const char* fallback) {
  std::istringstream in(conf);
  std::string line, prefix = std::string(key) + "=";
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  Sibling s{"dhcp", {}, {}};
  int early = sibling_begin(&s, argc, argv, SIBLING_NO_STDIN);
  if (early >= 0) return early;
  std::string conf;
  root_file_read("/host/dhcp.conf", &conf, 4096);
  std::string ip = value(conf, "ip", "10.0.2.15"), mask = value(conf, "mask", "255.255.255.0"),
              gw = value(conf, "gateway", "10.0.2.2");
  uint32_t a = dotted(ip), m = dotted(mask), g = dotted(gw);
  if (a == 0 || m == 0) {
    sibling_out("dhcp: no lease\n");
    return 1;
  }
  if (host_kernel_call(KSYS_NET_FIXED, a, m, g, 0, 0, 0) < 0) {
    sibling_out("dhcp: kernel refused the lease\n");
    return 1;
  }
  root_file_replace("/var/dhcp/lease", "ip=" + ip + "\nmask=" + mask + "\ngateway=" + gw + "\n");
  sibling_out("dhcp: leased " + ip + "\n");
  return 0;
}
