// The host's own configuration: <root>/host/host.conf, key=value lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace {
HostConfig g_config;
bool g_loaded = false;

void apply(HostConfig* c, const char* key, const char* value) {
  long long v = strtoll(value, nullptr, 10);
  if (!strcmp(key, "uid")) c->uid = v;
  else if (!strcmp(key, "display_width")) c->display_width = v;
  else if (!strcmp(key, "display_height")) c->display_height = v;
  else if (!strcmp(key, "display_scale")) c->display_scale = v;
  else if (!strcmp(key, "clock")) c->clock_virtual = !strcmp(value, "virtual");
  else if (!strcmp(key, "clock_epoch")) c->clock_epoch = v;
  else if (!strcmp(key, "zone_minutes")) c->zone_minutes = v;
  else if (!strcmp(key, "zone_flags")) c->zone_flags = v;
  else if (!strcmp(key, "high_contrast")) c->high_contrast = v;
  else if (!strcmp(key, "screen_reader")) c->screen_reader = v;
  else if (!strcmp(key, "wm_style_refuse")) c->wm_style_refuse = strtoull(value, nullptr, 0);
}
}  // namespace

void host_config_defaults(HostConfig* c) {
  c->uid = 1000;
  c->display_width = 1920;
  c->display_height = 1080;
  c->display_scale = 1;
  c->clock_virtual = false;
  c->clock_epoch = 0;
  c->zone_minutes = 0;
  c->zone_flags = 0;
  c->high_contrast = 0;
  c->screen_reader = 0;
  c->wm_style_refuse = 0;
}

HostConfig* host_config() {
  if (!g_loaded) {
    host_config_defaults(&g_config);
    g_loaded = true;
  }
  return &g_config;
}

void host_config_load() {
  HostConfig* c = host_config();
  host_config_defaults(c);
  int fd = host_open_in_root("/host/host.conf", O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return;
  char buf[8192];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return;
  buf[n] = 0;
  char* save = nullptr;
  for (char* line = strtok_r(buf, "\n", &save); line; line = strtok_r(nullptr, "\n", &save)) {
    if (line[0] == '#') continue;
    char* eq = strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    apply(c, line, eq + 1);
  }
}
