// The host's own configuration: <root>/host/host.conf, key=value lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace {
// The single configuration of the process. host_config() hands out a pointer to it, and the clock
// and clipboard calls read it anew each time; some also write to it, as host_drag_end does, so a
// value can change after loading.
HostConfig g_config;
bool g_loaded = false;

uint32_t dotted(const char* text) {
  uint32_t addr = 0;
  return host_parse_ipv4(text, &addr) ? addr : 0;
}

// Falls back to HOST_PING_REPLY for any other word, a misspelt one included.
int64_t ping_mode_of(const char* value) {
  if (!strcmp(value, "none")) return HOST_PING_NONE;
  if (!strcmp(value, "late")) return HOST_PING_LATE;
  if (!strcmp(value, "stranger")) return HOST_PING_STRANGER;
  if (!strcmp(value, "wrongid")) return HOST_PING_WRONG_ID;
  return HOST_PING_REPLY;
}

}  // namespace

bool host_parse_ipv4(const char* text, uint32_t* out) {
  uint32_t addr = 0;
  for (int octet = 0; octet < 4; octet++) {
    unsigned part = 0, digits = 0;
    // Reading stops at a fourth digit, which keeps part small however long the run is and still
    // lets the check below tell "0255" from "255".
    while (*text >= '0' && *text <= '9' && digits < 4) {
      part = part * 10 + (unsigned)(*text++ - '0');
      digits++;
    }
    if (digits == 0 || digits > 3 || part > 255) return false;
    addr = addr << 8 | part;
    // The dot is consumed only after the first three parts; after the fourth, text stays put for
    // the end check.
    if (octet < 3 && *text++ != '.') return false;
  }
  if (*text != 0) return false;
  *out = addr;
  return true;
}

// Sets the one field that key names; an unknown key changes nothing, and a repeated key overwrites
// the earlier value. Numbers are mostly stored without a range check. wm_surface, wm_wait and
// ports_pidfd are stored inverted: the value 0 sets their _off field.
void host_config_apply(HostConfig* c, const char* key, const char* value) {
  // Parsed for every key, though word and address keys ignore it. Text without a leading decimal
  // number gives 0, and so does "0x10", since the base is fixed at 10.
  long long v = strtoll(value, nullptr, 10);
  if (!strcmp(key, "uid")) c->uid = v;
  else if (!strcmp(key, "display_width")) c->display_width = v;
  else if (!strcmp(key, "display_height")) c->display_height = v;
  else if (!strcmp(key, "display_scale")) c->display_scale = v;
  else if (!strcmp(key, "clock")) {
    // Both flags come from the same value, so at most one is set here; any other word clears both
    // and selects real time.
    c->clock_virtual = !strcmp(value, "virtual");
    c->clock_held = !strcmp(value, "held");
  }
  else if (!strcmp(key, "clock_epoch")) c->clock_epoch = v;
  else if (!strcmp(key, "zone_minutes")) c->zone_minutes = v;
  else if (!strcmp(key, "zone_flags")) c->zone_flags = v;
  else if (!strcmp(key, "high_contrast")) c->high_contrast = v;
  else if (!strcmp(key, "screen_reader")) c->screen_reader = v;
  else if (!strcmp(key, "wm_style_refuse")) c->wm_style_refuse = strtoull(value, nullptr, 0);
  else if (!strcmp(key, "net_address")) c->net_address = dotted(value);
  else if (!strcmp(key, "net_mask")) c->net_mask = dotted(value);
  else if (!strcmp(key, "net_gateway")) c->net_gateway = dotted(value);
  else if (!strcmp(key, "net_link")) c->net_link = v;
  else if (!strcmp(key, "net_speed")) c->net_speed = v;
  else if (!strcmp(key, "net_sent")) c->net_sent = v;
  else if (!strcmp(key, "net_received")) c->net_received = v;
  else if (!strcmp(key, "ping")) c->ping_mode = ping_mode_of(value);
  else if (!strcmp(key, "ping_delay_ms")) c->ping_delay_ms = v;
  else if (!strcmp(key, "ping_late_ms")) c->ping_late_ms = v;
  else if (!strcmp(key, "ping_stranger")) c->ping_stranger = dotted(value);
  else if (!strcmp(key, "netview_fallback")) c->netview_fallback = v;
  else if (!strcmp(key, "netview_refuse")) c->netview_refuse = v != 0;
  else if (!strcmp(key, "clip_short")) c->clip_short_off = !strcmp(value, "off");
  else if (!strcmp(key, "clip_long")) c->clip_long_off = !strcmp(value, "off");
  else if (!strcmp(key, "drag")) c->drag_active = v != 0;
  else if (!strcmp(key, "net_rate_up")) c->net_rate_up = v;
  else if (!strcmp(key, "net_rate_down")) c->net_rate_down = v;
  else if (!strcmp(key, "keymap")) c->keymap = v;
  else if (!strcmp(key, "bridge")) c->bridge = v != 0;
  else if (!strcmp(key, "bridge_state")) c->bridge_state = v;
  else if (!strcmp(key, "bridge_count1")) c->bridge_count1 = v;
  else if (!strcmp(key, "bridge_count2")) c->bridge_count2 = v;
  else if (!strcmp(key, "display_card")) c->display_card = v != 0;
  else if (!strcmp(key, "display_vram")) c->display_vram = v;
  else if (!strcmp(key, "display_rotation")) c->display_rotation = v;
  else if (!strcmp(key, "display_scale_index")) c->display_scale_index = v;
  else if (!strcmp(key, "display_brightness")) c->display_brightness = v;
  else if (!strcmp(key, "display_brightness2")) c->display_brightness2 = v;
  else if (!strcmp(key, "display_gamma")) c->display_gamma = v;
  else if (!strcmp(key, "display_saturation")) c->display_saturation = v;
  else if (!strcmp(key, "display_test_ms")) c->display_test_ms = v;
  else if (!strcmp(key, "display_custom")) c->display_custom = v;
  else if (!strcmp(key, "display_custom_tries")) c->display_custom_tries = v;
  else if (!strcmp(key, "display_custom_applied")) c->display_custom_applied = v != 0;
  else if (!strcmp(key, "wm")) c->wm_mode = !strcmp(value, "headless") ? HOST_WM_HEADLESS
                                             : !strcmp(value, "x11")    ? HOST_WM_X11
                                                                        : HOST_WM_AUTO;
  else if (!strcmp(key, "wm_surface")) c->wm_surface_off = v == 0;
  else if (!strcmp(key, "wm_present_fail")) c->wm_present_fail = v != 0;
  else if (!strcmp(key, "wm_blit_fail")) c->wm_blit_fail = v != 0;
  else if (!strcmp(key, "wm_wait")) c->wm_wait_off = v == 0;
  else if (!strcmp(key, "wm_log")) c->wm_log = v != 0;
  else if (!strcmp(key, "wm_image")) c->wm_image = v != 0;
  else if (!strcmp(key, "a11y_refuse")) c->a11y_refuse = v != 0;
  else if (!strcmp(key, "a11y_commit_fail")) c->a11y_commit_fail = v != 0;
  else if (!strcmp(key, "ports_pidfd")) c->ports_pidfd_off = v == 0;
  else if (!strcmp(key, "spawn_wait_max_ms")) c->spawn_wait_max_ms = v > 0 ? v : 0;
}

// host_config_load runs this on a configuration already in use, so a field left out here would
// keep its old value across a reload.
void host_config_defaults(HostConfig* c) {
  c->uid = 1000;
  c->display_width = 1920;
  c->display_height = 1080;
  c->display_scale = 1;
  c->clock_virtual = false;
  c->clock_held = false;
  c->clock_epoch = 0;
  c->zone_minutes = 0;
  c->zone_flags = 0;
  c->high_contrast = 0;
  c->screen_reader = 0;
  c->wm_style_refuse = 0;
  c->net_address = 0x0A00020F;  // 10.0.2.15
  c->net_mask = 0xFFFFFF00;
  c->net_gateway = 0x0A000202;  // 10.0.2.2
  c->net_link = 3;
  c->net_speed = 1000;
  c->net_sent = 0;
  c->net_received = 0;
  c->ping_mode = HOST_PING_REPLY;
  c->ping_delay_ms = 0;
  c->ping_late_ms = 1000;
  c->ping_stranger = 0xC0000201;  // 192.0.2.1
  c->netview_fallback = 0;
  c->netview_refuse = false;
  c->clip_short_off = false;
  c->clip_long_off = false;
  c->drag_active = false;
  c->net_rate_up = 0;
  c->net_rate_down = 0;
  // The first four bytes sit in net_hw_high and the last two in the low 16 bits of net_hw_low.
  // host_config_apply has no key for either.
  c->net_hw_high = 0x52540012;  // 52:54:00:12:34:56
  c->net_hw_low = 0x3456;
  c->keymap = 0;
  c->bridge = true;
  c->bridge_state = 0;
  c->bridge_count1 = 0;
  c->bridge_count2 = 0;
  c->display_card = true;
  c->display_vram = 64 << 20;
  c->display_rotation = 0;
  c->display_scale_index = 0;
  c->display_brightness = 100;
  c->display_brightness2 = 100;
  c->display_gamma = 100;
  c->display_saturation = 100;
  c->display_test_ms = 15000;
  c->display_custom = 0;
  c->display_custom_tries = 0;
  c->display_custom_applied = false;
  c->wm_mode = HOST_WM_AUTO;
  c->wm_surface_off = false;
  c->wm_present_fail = false;
  c->wm_blit_fail = false;
  c->wm_wait_off = false;
  c->wm_log = false;
  c->wm_image = false;
  c->a11y_refuse = false;
  c->a11y_commit_fail = false;
  c->ports_pidfd_off = false;
  c->spawn_wait_max_ms = 0;
}

// Fills in the defaults on first use, so a caller that comes before host_config_load still sees
// usable values.
HostConfig* host_config() {
  if (!g_loaded) {
    host_config_defaults(&g_config);
    g_loaded = true;
  }
  return &g_config;
}

// Lays the file's lines over what c already holds, in file order. A file that cannot be opened or
// is not a regular one leaves c unchanged.
void host_config_apply_file(HostConfig* c, const char* path) {
  // A FIFO or device in its place must not stall start-up.
  int fd = host_open_in_root(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  // The extra byte tells a file of exactly HOST_CONFIG_MAX bytes from a longer one, and leaves
  // room for the terminating NUL.
  char buf[HOST_CONFIG_MAX + 1];
  size_t n = 0;
  for (ssize_t got; n < sizeof buf && (got = read(fd, buf + n, sizeof buf - n)) > 0;) n += (size_t)got;
  close(fd);
  // Only whole lines count: in a file longer than the reader takes, the line
  // cut at its end is not taken for a shorter value.
  if (n > HOST_CONFIG_MAX) {
    // Without any line feed in the kept part, n falls to 0 and nothing is applied.
    n = HOST_CONFIG_MAX;
    while (n > 0 && buf[n - 1] != '\n') n--;
  }
  for (size_t start = 0; start < n;) {
    char* line = buf + start;
    char* end = (char*)memchr(line, '\n', n - start);
    size_t len = end ? (size_t)(end - line) : n - start;
    // Moved on before the checks below, so continue reaches the next line. A last line without a
    // line feed puts start at n + 1, which also ends the loop.
    start += len + 1;
    line[len] = 0;
    // A line with a NUL in it is damaged: it neither counts nor hides the
    // lines after it.
    if (len == 0 || line[0] == '#' || strlen(line) != len) continue;
    // Splits at the first equals sign, so a value may contain more of them. Nothing is trimmed:
    // "uid = 5" has the key "uid " and matches none.
    char* eq = strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    host_config_apply(c, line, eq + 1);
  }
}

// Starts again from the defaults, so changes made while running are lost. The order sets
// precedence: uid=5 in host.conf and uid=7 in HOST_STATE_FILE give 7.
void host_config_load() {
  HostConfig* c = host_config();
  host_config_defaults(c);
  host_config_apply_file(c, "/host/host.conf");
  host_config_apply_file(c, HOST_STATE_FILE);
  host_state_refresh();
}
