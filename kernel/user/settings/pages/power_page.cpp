#include "kernel/user/settings/pages/power_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "lib/base/file.h"
#include "lib/base/text.h"

PowerSettings power;

namespace {

constexpr u64 SECONDS_PER_MINUTE = 60;

// The text right after the first occurrence of the key, anywhere; null when
// the key does not occur.
const char* power_conf_find(const char* text, const char* key) {
  i64 at = str_find(text, key);
  return at < 0 ? nullptr : text + at + str_len(key);
}

u64 power_conf_number(const char* text, const char* key, u64 fallback) {
  const char* v = power_conf_find(text, key);
  if (v == nullptr || v[0] < '0' || v[0] > '9') return fallback;
  return str_to_uint(v);
}

u64 power_conf_lid(const char* text, const char* key, u64 fallback) {
  const char* v = power_conf_find(text, key);
  if (v == nullptr) return fallback;
  switch (v[0]) {
    case 's': return v[1] == 'h' ? 3 : 0;
    case 'h': return 1;
    case 'n': return 2;
    default: return fallback;
  }
}

u64 power_conf_profile(const char* text, const char* key, u64 fallback) {
  const char* v = power_conf_find(text, key);
  if (v == nullptr) return fallback;
  switch (v[0]) {
    case 's': return 0;
    case 'b': return 1;
    case 'p': return 2;
    default: return fallback;
  }
}

}  // namespace

void power_conf_parse(const char* t) {
  power.lid[0] = power_conf_lid(t, "lid_bat=", 0);
  power.lid[1] = power_conf_lid(t, "lid_ac=", 0);
  power.screen[0] = power_conf_number(t, "screen_bat=", 300) / SECONDS_PER_MINUTE;
  power.screen[1] = power_conf_number(t, "screen_ac=", 600) / SECONDS_PER_MINUTE;
  power.standby[0] = power_conf_number(t, "standby_bat=", 900) / SECONDS_PER_MINUTE;
  power.standby[1] = power_conf_number(t, "standby_ac=", 0) / SECONDS_PER_MINUTE;
  power.profile[0] = power_conf_profile(t, "profile_bat=", 0);
  power.profile[1] = power_conf_profile(t, "profile_ac=", 1);
  power.bright[0] = power_conf_number(t, "bright_bat=", 101);
  power.bright[1] = power_conf_number(t, "bright_ac=", 101);
}

void power_conf_load() {
  char text[POWER_CONF_BUFFER];
  u64 length = read_small_file(POWER_CONF, text, POWER_CONF_READ + 1);
  text[length] = 0;
  power_conf_parse(text);
  power_clamp();
  power_dropdowns_sync();
}

void power_clamp() {
  for (u64 i = 0; i < 2; i++) {
    if (power.lid[i] > POWER_LID_MAX) power.lid[i] = 0;
    if (power.profile[i] > POWER_PROFILE_MAX) power.profile[i] = 1;
    if (power.screen[i] > POWER_SCREEN_MAX) power.screen[i] = POWER_SCREEN_MAX;
    if (power.standby[i] > POWER_STANDBY_MAX) power.standby[i] = POWER_STANDBY_MAX;
  }
}

void power_dropdowns_sync() {
  dropdowns.selected[ID_LID_BATTERY] = power.lid[0];
  dropdowns.selected[ID_LID_MAINS] = power.lid[1];
  dropdowns.selected[ID_PROFILE_BATTERY] = power.profile[0];
  dropdowns.selected[ID_PROFILE_MAINS] = power.profile[1];
}

void power_page_enter(SettingsPage) { power_conf_load(); }

// The stores of the changed values and the page's elements come with its
// content.
void power_dropdown_changed(i32) {}
void power_slider_changed(i32) {}
void power_page_build(i64, i64) {}
