// The time-zone choice of the time page: a region (dropdown 64) and a zone
// of that region (dropdown 99) over the built-in zone table.
#pragma once
#include "lib/base/types.h"

constexpr u64 DD_TIME_REGION = 64;
constexpr u64 DD_TIME_ZONE = 99;
constexpr u64 TIME_REGIONS = 8;
constexpr u64 TIME_CONF_READ = 200;       // 199 bytes of /etc/time.conf and a NUL
constexpr u64 ZONE_LIST_BYTES = 480;
constexpr u64 ZONE_LIST_FILL = 440;       // names are added while fewer bytes are written
constexpr u64 ZONE_POSITION_LAST = 40;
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
