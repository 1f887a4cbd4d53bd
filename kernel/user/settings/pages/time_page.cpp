/*
 * Turns the positions of the two dropdowns into a line of the zone table and back. Loading takes
 * offset and rule from the kernel, lets the saved city name choose among zones that share them,
 * and stores both positions in dropdowns.selected. The layout fills the zone menu for that region,
 * and applying reads the same positions again to set the kernel and write the file. Menu text and
 * positions must therefore count a region's zones in the same table order. A separate tick
 * refreshes the clock line when its minute may be over.
 */
#include "kernel/user/settings/pages/time_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/base/file.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/base/tz.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/event_loop.h"

namespace {

// The index is the region dropdown's position, so the order must match the menu text of
// settings.timezone.choices, and the letters those tz_region gives.
constexpr char REGION_LETTERS[] = "UEGALSFP";
// Indexed by the rule number of the zone table; RULE_COUNT must grow with it.
constexpr const char* RULE_LINES[] = {"rule=none\n", "rule=eu\n", "rule=us\n", "rule=au\n", "rule=nz\n"};
constexpr u64 RULE_COUNT = 5;
constexpr u64 ZONE_WEST_BIT = 8;  // of the second argument of the zone call
constexpr i64 DROPDOWN_H = 28;
constexpr i64 BUTTON_W = 140;
constexpr i64 BUTTON_H = 28;
// Shared by all calls of time_zone_list_of_region: the next call overwrites the text an earlier
// one returned.
char zone_list[ZONE_LIST_BYTES];
constexpr u64 SECONDS_PER_MINUTE = 60;
constexpr u64 TICKS_PER_SECOND = 100;
constexpr u64 MS_PER_TICK = 10;
// The clock tick from which the minute the clock line shows may be over.
u64 clock_due_tick = 0;

// The table line of the saved zone name of the file text, or TZ_NONE.
u64 saved_zone(const char* text, u64 length, i64 offset, u64 rule) {
  // Adding to i instead of subtracting from length keeps a text shorter than five bytes from
  // wrapping the unsigned bound. At least one byte must follow "zone=".
  for (u64 i = 0; i + 5 < length; i++) {
    if (i > 0 && text[i - 1] != '\n') continue;
    if (text[i] != 'z' || text[i + 1] != 'o' || text[i + 2] != 'n' || text[i + 3] != 'e' || text[i + 4] != '=') {
      continue;
    }
    char name[TZ_CITY_CAP];
    u64 n = 0;
    for (u64 j = i + 5; j < length && text[j] != '\n' && n < TZ_CITY_CAP - 1; j++) name[n++] = text[j];
    name[n] = 0;
    u64 zone = tz_find_city(name);
    // The kernel's setting wins: a saved name counts only while its offset and rule agree with it.
    // Otherwise a zone is looked up by these two alone.
    if (zone == TZ_NONE || tz_offset(zone) != offset || tz_rule(zone) != rule) zone = tz_find(offset, rule);
    return zone;
  }
  return tz_find(offset, rule);
}

}  // namespace

u8 time_region_letter(u64 index) { return (u8)(index < TIME_REGIONS ? REGION_LETTERS[index] : 'U'); }

// An unknown letter gives 0, the same answer as for 'U', so a caller cannot tell the two apart.
u64 time_region_of_letter(u8 letter) {
  for (u64 i = 0; i < TIME_REGIONS; i++) {
    if ((u8)REGION_LETTERS[i] == letter) return i;
  }
  return 0;
}

const char* time_zone_list_of_region(u64 index) {
  u8 letter = time_region_letter(index);
  u64 pos = 0;
  bool first = true;
  zone_list[0] = 0;
  // A name begun at byte 439 still has 41 bytes of the 480 for its line break, text and NUL.
  for (u64 line = 0; line < tz_count() && pos < ZONE_LIST_FILL; line++) {
    if (tz_region(line) != letter) continue;
    char city[TZ_CITY_CAP];
    tz_city(line, city);
    // The break goes before a name, not after it, so the menu gets no empty last entry.
    if (!first) pos = text_append_bounded(zone_list, pos, ZONE_LIST_BYTES, "\n");
    pos = text_append_bounded(zone_list, pos, ZONE_LIST_BYTES, city);
    first = false;
  }
  return zone_list;
}

u64 time_zone_selected() {
  return tz_nth_of_region(time_region_letter(dropdowns.selected[ID_TIME_REGION]), dropdowns.selected[ID_TIME_ZONE]);
}

void time_zone_selection_load() {
  // Both positions are valid before the early returns below, which then leave the first zone of
  // the first region.
  dropdowns.selected[ID_TIME_REGION] = 0;
  dropdowns.selected[ID_TIME_ZONE] = 0;
  i64 magnitude = sys_call(KSYS_CLOCK, CLOCK_ZONE_MINUTES);
  i64 flags = sys_call(KSYS_CLOCK, CLOCK_ZONE_FLAGS);
  if (sys_failed(magnitude) || sys_failed(flags)) return;
  i64 offset = tz_apply_sign(magnitude, tz_west_of_flags((u64)flags));
  u64 rule = tz_rule_of_flags((u64)flags);
  char text[TIME_CONF_READ];
  u64 length = read_small_file(TIME_CONF, text, sizeof text);
  u64 zone = saved_zone(text, length, offset, rule);
  if (zone == TZ_NONE) return;
  u8 letter = tz_region(zone);
  dropdowns.selected[ID_TIME_REGION] = time_region_of_letter(letter);
  // The inverse of time_zone_selected: tries positions 0 to 39 until one names the zone, and stops
  // at 40 at the latest.
  u64 p = 0;
  while (p < ZONE_POSITION_LAST && tz_nth_of_region(letter, p) != zone) p++;
  dropdowns.selected[ID_TIME_ZONE] = p;
}

void time_load() { time_zone_selection_load(); }

// The old position counted zones of another region and would pick an unrelated city in the new
// one.
void time_region_chosen(i32) { dropdowns.selected[ID_TIME_ZONE] = 0; }

u64 time_conf_text(u64 zone, char* out, u64 cap) {
  i64 offset = tz_offset(zone);
  u64 rule = tz_rule(zone);
  char city[TZ_CITY_CAP];
  tz_city(zone, city);
  u64 n = text_append_bounded(out, 0, cap, "offset=");
  n = text_append_int_bounded(out, n, cap, offset);
  n = text_append_bounded(out, n, cap, "\n");
  n = text_append_bounded(out, n, cap, RULE_LINES[rule < RULE_COUNT ? rule : 0]);
  n = text_append_bounded(out, n, cap, "zone=");
  n = text_append_bounded(out, n, cap, city);
  return text_append_bounded(out, n, cap, "\n");
}

// A zone must be chosen: without one nothing is set and nothing written.
void time_apply(i32) {
  u64 zone = time_zone_selected();
  if (zone == TZ_NONE) {
    status_set("settings.status.time_nozone");
    trace_state();
    return;
  }
  char text[TIME_CONF_WRITE];
  u64 n = time_conf_text(zone, text, sizeof text);
  i64 offset = tz_offset(zone);
  u64 minutes = (u64)int_abs(offset);
  u64 west = int_is_negative(offset) ? 1 : 0;
  u64 rule = tz_rule(zone);
  // The kernel takes the size of the offset and its sign apart, while the file holds a signed
  // number. An offset of -300 with rule 2 is sent as 300 and 1 << 8 | 2 = 258.
  sys_call(KSYS_ZONE_SET, minutes, west << ZONE_WEST_BIT | rule);
  status_set(write_file(TIME_CONF, text, n) == 1 ? "settings.status.time_written" : "settings.status.time_failed");
  // The clock line shows the new zone's time.
  overview_texts();
  trace_state();
}

void time_clock_tick() {
  u64 now = sys_clock_ticks();
  if (now >= clock_due_tick) {
    if (overview_clock_refresh()) ui_request_rebuild();
    i64 second = sys_call(KSYS_CLOCK, CLOCK_SECOND);
    // A failed or impossible second counts as 0, which waits a full minute and keeps the
    // subtraction below from wrapping.
    u64 s = sys_failed(second) || (u64)second >= SECONDS_PER_MINUTE ? 0 : (u64)second;
    // At second 45 this is 15 * 100 = 1500 ticks ahead, and the wake below is asked for within
    // 15000 ms.
    clock_due_tick = now + (SECONDS_PER_MINUTE - s) * TICKS_PER_SECOND;
  }
  wlib_wake_within((clock_due_tick - now) * MS_PER_TICK);
}

void time_page_build(i64 card, i64) {
  label_create(card, overview.clock_line);
  label_create(card, msg_text("settings.timezone.label"));
  i64 region = dropdown_create(card, dropdown_caption(ID_TIME_REGION, msg_text("settings.timezone.choices")),
                               ID_TIME_REGION);
  element_set_size(region, 0, DROPDOWN_H);
  a11y_name_set(ID_TIME_REGION, msg_text("settings.time.name.region"));
  const char* zones = time_zone_list_of_region(dropdowns.selected[ID_TIME_REGION]);
  i64 zone = dropdown_create(card, dropdown_caption(ID_TIME_ZONE, zones), ID_TIME_ZONE);
  element_set_size(zone, 0, DROPDOWN_H);
  a11y_name_set(ID_TIME_ZONE, msg_text("settings.time.name.zone"));
  label_create(card, msg_text("settings.time.note1"));
  label_create(card, msg_text("settings.time.note2"));
  // In a row of its own, which keeps the button's width.
  i64 apply = button_create(row_create(card), msg_text("settings.apply"), ID_TIME_APPLY);
  element_set_size(apply, (i64)layout_clamp_width(BUTTON_W), BUTTON_H);
}
