// The time page: the time-zone choice, a region (dropdown 64) and a zone of
// that region (dropdown 99) over the built-in zone table, its apply button
// and its layout.
#pragma once
#include "lib/base/types.h"

constexpr u64 TIME_REGIONS = 8;
constexpr u64 TIME_CONF_READ = 200;       // 199 bytes of /etc/time.conf and a NUL
constexpr u64 ZONE_LIST_BYTES = 480;
constexpr u64 ZONE_LIST_FILL = 440;       // names are added while fewer bytes are written
constexpr u64 ZONE_POSITION_LAST = 40;
constexpr u64 TIME_CONF_WRITE = 96;      // the whole text of /etc/time.conf
constexpr const char* TIME_CONF = "/etc/time.conf";

u8 time_region_letter(u64 index);
u64 time_region_of_letter(u8 letter);
// The city names of the region's zones, one a line; the position of a city
// is the zone position of dropdown 99.
const char* time_zone_list_of_region(u64 index);
// The table line of the zone chosen in the two dropdowns, or TZ_NONE.
u64 time_zone_selected();
// Preselects both dropdowns from the kernel's zone and the saved zone name.
void time_zone_selection_load();
// The three lines of /etc/time.conf for a zone of the table; their length.
u64 time_conf_text(u64 zone, char* out, u64 cap);

// Rows of the page table: the start selection, the layout, and the tick
// that keeps the clock line current while the page shows: it looks at the
// clock once the shown minute may be over, and an idle loop wakes then.
void time_load();
void time_clock_tick();
void time_page_build(i64 left, i64 right);
// Routes of the dispatch: a new region starts at its first zone; apply sets
// the kernel's zone and writes /etc/time.conf.
void time_region_chosen(i32 id);
void time_apply(i32 id);
