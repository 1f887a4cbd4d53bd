#include "kernel/user/settings/pages/time_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/base/tz.h"

namespace {

constexpr char REGION_LETTERS[] = "UEGALSFP";
char zone_list[ZONE_LIST_BYTES];

// The table line of the saved zone name of the file text, or TZ_NONE.
u64 saved_zone(const char* text, u64 length, i64 offset, u64 rule) {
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
    if (zone == TZ_NONE || tz_offset(zone) != offset || tz_rule(zone) != rule) zone = tz_find(offset, rule);
    return zone;
  }
  return tz_find(offset, rule);
}

}  // namespace

u8 time_region_letter(u64 index) { return (u8)(index < TIME_REGIONS ? REGION_LETTERS[index] : 'U'); }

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
  for (u64 line = 0; line < tz_count() && pos < ZONE_LIST_FILL; line++) {
    if (tz_region(line) != letter) continue;
    char city[TZ_CITY_CAP];
    tz_city(line, city);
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
  u64 p = 0;
  while (p < ZONE_POSITION_LAST && tz_nth_of_region(letter, p) != zone) p++;
  dropdowns.selected[ID_TIME_ZONE] = p;
}

void time_load() { time_zone_selection_load(); }

void time_region_chosen(i32) { dropdowns.selected[ID_TIME_ZONE] = 0; }

// Applying the zone and the page's elements come with its content.
void time_apply(i32) {}
void time_page_build(i64, i64) {}
