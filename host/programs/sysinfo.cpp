// /bin/sysinfo: the system report on standard output, from the kernel's
// state and the files of the root.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/programs/apps_common.h"
#include "host/programs/sibling.h"
#include "host/root_files.h"
#include "lib/base/sys_abi.h"
#include "lib/base/text.h"

namespace {

// Fills the unused arguments with 0 and hands back the signed result as it is, so the callers
// compare it with 0 themselves.
int64_t k(uint64_t nr, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0) { return host_kernel_call(nr, a, b, c, 0, 0, 0); }

std::string dotted(int64_t v) {
  char buf[20];
  buf[text_append_ipv4(buf, 0, (uint32_t)v)] = 0;
  return buf;
}

// Counts only lines that hold at least one character, and a last line without a line feed counts
// too: "a\n\nb" gives 2.
size_t line_count(const char* path) {
  std::string t;
  root_file_read(path, &t, 1 << 16);
  size_t n = 0, pos = 0;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    if (end == std::string::npos) end = t.size();
    n += end > pos;
    pos = end + 1;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Sibling s{"sysinfo", {}, {}};
  int early = sibling_begin(&s, argc, argv, SIBLING_NO_STDIN);
  if (early >= 0) return early;
  // The report is gathered in r and written once at the end; line is a scratch buffer, reused for
  // each formatted row.
  std::string r = "ivra system report\n";
  char line[160];
  snprintf(line, sizeof line, "date: %04lld-%02lld-%02lld %02lld:%02lld\n", (long long)k(KSYS_CLOCK, CLOCK_YEAR),
           (long long)k(KSYS_CLOCK, CLOCK_MONTH), (long long)k(KSYS_CLOCK, CLOCK_DAY),
           (long long)k(KSYS_CLOCK, CLOCK_HOUR), (long long)k(KSYS_CLOCK, CLOCK_MINUTE));
  r += line;
  // The offset is printed with its sign taken from a separate flag: 60 with CLOCK_ZONE_WEST set
  // shows as -60 min. The rule is the low eight bits of the same flags.
  int64_t zone = k(KSYS_CLOCK, CLOCK_ZONE_MINUTES), flags = k(KSYS_CLOCK, CLOCK_ZONE_FLAGS);
  snprintf(line, sizeof line, "zone: %s%lld min, rule %lld\n", (flags & CLOCK_ZONE_WEST) ? "-" : "+", (long long)zone,
           (long long)(flags & 255));
  r += line;
  snprintf(line, sizeof line, "user: uid %lld\n", (long long)k(KSYS_LOGIN_UID, LOGIN_SEL_UID));
  r += line;
  snprintf(line, sizeof line, "display: %lld x %lld, scale %lld, card %s\n", (long long)k(KSYS_DISPLAY, DISPLAY_WIDTH),
           (long long)k(KSYS_DISPLAY, DISPLAY_HEIGHT), (long long)k(KSYS_DISPLAY, DISPLAY_SCALE), k(KSYS_ADAPTER_QUERY, 0) > 0 ? "yes" : "no");
  r += line;
  // Addresses and traffic are asked for only when the network is up; otherwise a single line
  // stands in for both.
  if (k(KSYS_NET_INFO, NET_SEL_UP) > 0) {
    r += "network: " + dotted(k(KSYS_NET_INFO, NET_SEL_ADDRESS)) + " mask " + dotted(k(KSYS_NET_INFO, NET_SEL_MASK)) + " gateway " +
         dotted(k(KSYS_NET_INFO, NET_SEL_GATEWAY)) + "\n";
    snprintf(line, sizeof line, "traffic: %lld bytes sent, %lld bytes received\n", (long long)k(KSYS_NET_INFO, NET_SEL_SENT),
             (long long)k(KSYS_NET_INFO, NET_SEL_RECEIVED));
    r += line;
  } else {
    r += "network: none\n";
  }
  int64_t keymap = k(KSYS_KEYMAP, 0);
  // A negative answer is shown as layout 0.
  snprintf(line, sizeof line, "keyboard layout: %lld\n", (long long)(keymap < 0 ? 0 : keymap));
  r += line;
  unsigned procs = 0;
  // Each of the slots 0 to 31 adds one when its query gives a positive result, so empty and
  // failing slots add nothing.
  for (uint64_t slot = 0; slot < 32; slot++) procs += k(KSYS_PROC_TABLE, slot, 0) > 0;
  snprintf(line, sizeof line, "processes: %u\n", procs);
  r += line;
  std::vector<std::string> apps = apps_installed_names();
  r += "apps: " + std::to_string(apps.size());
  for (const std::string& a : apps) r += " " + a;
  // konto writes one line per account, so the count of filled lines is the number of accounts.
  r += "\naccounts: " + std::to_string(line_count("/etc/konten")) + "\n";
  sibling_out(r);
  return 0;
}
