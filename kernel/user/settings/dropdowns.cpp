/*
 * Keeps the dropdowns' selections and texts and converts slider positions. A choice list is one
 * string with a newline between choices, from which the caption copies the selected line and the
 * menu makes separate items. Both land in shared static buffers, so a caption's pointer is good
 * only until its slot is written again.
 */
#include "kernel/user/settings/dropdowns.h"

#include "kernel/user/settings/element_ids.h"
#include "lib/base/utf8.h"

DropdownState dropdowns;

namespace {

constexpr i32 DROPDOWN_ID_SET[] = {
    ID_THEME_MODE,     ID_SHAPE,           ID_LIFT,          ID_TILT,
    ID_SWING,          ID_BLUR_LEVEL,      ID_BLUR_TINT,     ID_TASKBAR_EDGE,
    ID_TASKBAR_ALIGN,  ID_TRANSPARENCY,    ID_DISPLAY_SCALE, ID_DISPLAY_ROTATION,
    ID_DISPLAY_BRIGHTNESS, ID_DISPLAY_BRIGHTNESS_2, ID_DISPLAY_GAMMA, ID_DISPLAY_SATURATION,
    ID_TIME_REGION,    ID_TIME_ZONE,       ID_ADDRESS_MODE,  ID_LOCK_IDLE,
    ID_NETVIEW_MODE,   ID_NETVIEW_FALLBACK, ID_LANGUAGE,     ID_KEYBOARD,
    ID_ACCOUNT_PROVIDER, ID_LID_BATTERY,   ID_LID_MAINS,     ID_PROFILE_BATTERY,
    ID_PROFILE_MAINS,
};
constexpr i32 SLIDER_ID_SET[] = {
    ID_RADIUS_SLIDER,      ID_TASKBAR_ALPHA_SLIDER, ID_WINDOW_ALPHA_SLIDER, ID_BLUR_SLIDER,
    ID_MOUSE_SPEED,        ID_MOUSE_ACCEL,          ID_SCREEN_OFF_BATTERY,  ID_SCREEN_OFF_MAINS,
    ID_STANDBY_BATTERY,    ID_STANDBY_MAINS,
};

template <u64 N>
bool set_contains(const i32 (&set)[N], u64 id) {
  for (i32 v : set) {
    if ((u64)v == id) return true;
  }
  return false;
}

}  // namespace

bool dropdown_ids_contain(u64 id) { return set_contains(DROPDOWN_ID_SET, id); }
bool slider_ids_contain(u64 id) { return set_contains(SLIDER_ID_SET, id); }

const char* dropdown_caption(u64 id, const char* choices) {
  if (id >= DROPDOWN_IDS) return "";
  dropdowns.choices[id] = choices;
  const char* t = choices ? choices : "";
  u64 pos = 0;
  // Skips one line per index: "A\nB\nC" with 1 selected gives "B", and an index past the end gives
  // an empty caption.
  for (u64 skip = dropdowns.selected[id]; skip > 0 && t[pos] != 0; skip--) {
    while (t[pos] != 0 && t[pos] != '\n') pos++;
    if (t[pos] == '\n') pos++;
  }
  u64 end = pos;
  while (t[end] != 0 && t[end] != '\n') end++;
  // Ids 110 apart, such as 5 and 115, share a slot.
  char* slot = dropdowns.captions[id % DROPDOWN_CAPTIONS];
  u64 n = utf8_fit(t + pos, end - pos, DROPDOWN_CAPTION_KEEP);
  for (u64 i = 0; i < n; i++) slot[i] = t[pos + i];
  slot[n] = 0;
  return slot;
}

u64 dropdown_menu_items(const char* choices) {
  const char* t = choices ? choices : "";
  u64 len = 0;
  while (len <= DROPDOWN_MENU_TEXT && t[len] != 0) len++;
  u64 limit = utf8_fit(t, len, DROPDOWN_MENU_TEXT);
  // Counting starts at 1, so an empty list still answers one item.
  u64 count = 1, n = 0;
  while (n < limit) {
    char c = t[n];
    if (c == '\n') {
      c = 0;
      count++;
    }
    dropdowns.menu_items[n++] = c;
  }
  dropdowns.menu_items[n] = 0;
  dropdowns.menu_items[n + 1] = 0;
  return count;
}

u64 slider_permille_of(u64, u64 lo, u64 hi, u64 value) {
  // An empty range would divide by zero below.
  if (hi <= lo) return 0;
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return (value - lo) * 1000 / (hi - lo);
}

// Adding 500 rounds to the nearest value: 10 in 0..30 is stored as 333, and (9990 + 500) / 1000
// gives 10 again, not 9.
u64 slider_value_of_permille(u64 permille, u64 lo, u64 hi) { return lo + (permille * (hi - lo) + 500) / 1000; }
