#include "kernel/user/settings/dropdowns.h"

#include "lib/base/utf8.h"

DropdownState dropdowns;

namespace {

constexpr u8 DROPDOWN_ID_SET[] = {2,  3,  4,  5,  6,  10, 11, 12, 16, 118, 50, 51,  52,  53,  54,
                                  55, 64, 99, 66, 77, 80, 82, 84, 85, 87,  103, 104, 105, 106};
constexpr u8 SLIDER_ID_SET[] = {17, 18, 19, 20, 100, 101, 107, 108, 109, 114};

template <u64 N>
bool set_contains(const u8 (&set)[N], u64 id) {
  for (u8 v : set) {
    if (v == id) return true;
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
  for (u64 skip = dropdowns.selected[id]; skip > 0 && t[pos] != 0; skip--) {
    while (t[pos] != 0 && t[pos] != '\n') pos++;
    if (t[pos] == '\n') pos++;
  }
  u64 end = pos;
  while (t[end] != 0 && t[end] != '\n') end++;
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
  if (hi <= lo) return 0;
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return (value - lo) * 1000 / (hi - lo);
}

u64 slider_value_of_permille(u64 permille, u64 lo, u64 hi) { return lo + (permille * (hi - lo) + 500) / 1000; }
