// Kernel state kept in <root>/host/kernel.state, and the small calls that
// set it: the keyboard layout (1703), the assistant bridge (1843) and the
// time zone (1971).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/root_files.h"
#include "lib/base/sys_abi.h"

namespace {

constexpr size_t STATE_MAX = HOST_CONFIG_MAX;
constexpr int64_t KEYMAP_COUNT = 8;      // layouts the kernel knows
constexpr int64_t ZONE_MINUTES_MAX = 14 * 60;
constexpr uint64_t ZONE_WEST = 256;
constexpr uint64_t ZONE_RULE_MAX = 4;    // none, eu, us, au, nz

// What the file looked like when this process last read it.
struct Seen {
  bool known = false;
  struct timespec mtime {};
  off_t size = 0;
  ino_t ino = 0;
};
Seen g_seen;

bool stat_state(struct stat* st) {
  int fd = host_open_in_root(HOST_STATE_FILE, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = fstat(fd, st) == 0;
  close(fd);
  return ok;
}

void remember(const struct stat& st) {
  g_seen.known = true;
  g_seen.mtime = st.st_mtim;
  g_seen.size = st.st_size;
  g_seen.ino = st.st_ino;
}

// The state file's text; false when it is longer than the reader takes,
// which is never cut and written back.
bool read_state(std::string* out) {
  root_file_read(HOST_STATE_FILE, out, STATE_MAX + 1);
  return out->size() <= STATE_MAX;
}

int64_t keymap_call(uint64_t selector, uint64_t index) {
  HostConfig* c = host_config();
  if (selector == 0) return c->keymap;
  if (selector != 1) return -EINVAL;
  if ((int64_t)index < 0 || (int64_t)index >= KEYMAP_COUNT) return -EINVAL;
  return host_state_set_number("keymap", (int64_t)index) ? 0 : -EIO;
}

int64_t bridge_call(uint64_t op, uint64_t selector) {
  HostConfig* c = host_config();
  if (!c->bridge) return -ENOSYS;
  if (op == 0) {
    if (selector == 0) return c->bridge_state;
    if (selector == 3) return c->bridge_count1;
    if (selector == 4) return c->bridge_count2;
    return -EINVAL;
  }
  if (op == 2) return host_state_set_number("bridge_state", 0) ? 0 : -EIO;
  return -EINVAL;
}

int64_t zone_call(uint64_t minutes, uint64_t flags) {
  if ((int64_t)minutes < 0 || (int64_t)minutes > ZONE_MINUTES_MAX) return -EINVAL;
  if ((flags & ~(ZONE_WEST | 0xff)) != 0 || (flags & 0xff) > ZONE_RULE_MAX) return -EINVAL;
  bool ok = host_state_set_number("zone_minutes", (int64_t)minutes) && host_state_set_number("zone_flags", (int64_t)flags);
  return ok ? 0 : -EIO;
}

}  // namespace

void host_state_refresh() {
  struct stat st;
  if (!stat_state(&st)) {
    g_seen = Seen{};
    return;
  }
  bool same = g_seen.known && g_seen.ino == st.st_ino && g_seen.size == st.st_size &&
              g_seen.mtime.tv_sec == st.st_mtim.tv_sec && g_seen.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (same) return;
  remember(st);
  host_config_apply_file(host_config(), HOST_STATE_FILE);
}

bool host_state_set(const char* key, const char* value) {
  host_config_apply(host_config(), key, value);
  // The key's line moves to the end; every other line stays as it was.
  std::string text, old;
  if (!read_state(&old)) return false;
  size_t key_len = strlen(key);
  for (const std::string& line : root_text_lines(old))
    if (line.compare(0, key_len, key) != 0 || line.size() <= key_len || line[key_len] != '=') text += line + "\n";
  text += std::string(key) + "=" + value + "\n";
  if (text.size() > STATE_MAX) return false;
  if (!root_file_replace(HOST_STATE_FILE, text)) return false;
  struct stat st;
  if (stat_state(&st)) remember(st);
  return true;
}

bool host_state_set_number(const char* key, int64_t value) {
  char text[24];
  snprintf(text, sizeof text, "%lld", (long long)value);
  return host_state_set(key, text);
}

int64_t host_state_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t) {
  host_state_refresh();
  switch (nr) {
    case KSYS_KEYMAP: return keymap_call(a, b);
    case KSYS_BRIDGE: return bridge_call(a, b);
    case KSYS_ZONE_SET: return zone_call(a, b);
    default: return -ENOSYS;
  }
}
