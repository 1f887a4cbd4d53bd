// The built-in time-zone table: 79 zones, one per major city, as one text of
// 1170 bytes. Each line: the region letter (U, E, G, A, L, S, F, P), the city,
// ",", the offset from UTC in minutes ("-" west of UTC), ",", the
// daylight-saving rule (0 none, 1 eu, 2 us, 3 au, 4 nz), and a newline. Zones
// are addressed by their line number from 0.
//
// The kernel's zone word (call 1002 selector 20, and the second argument of
// call 1971): the rule in the low 8 bits, bit 8 set when the zone lies west of
// UTC; selector 19 gives the offset's magnitude.
#pragma once
#include "lib/base/sys_abi.h"  // CLOCK_ZONE_WEST, the west bit of the zone flags
#include "lib/base/types.h"

constexpr u64 TZ_TABLE_SIZE = 1170;
constexpr u64 TZ_COUNT = 79;
constexpr u64 TZ_CITY_CAP = 32;  // at most 31 bytes and a NUL
constexpr u64 TZ_NONE = 0xffffffff;

// `TzEntry`: one line of the table, decoded.
struct TzEntry {
  u8 region;
  char city[TZ_CITY_CAP];
  i64 offset;  // minutes
  u64 rule;
};

const char* tz_table();
u64 tz_table_size();
u64 tz_count();
u64 tz_line_offset(u64 line);
u8 tz_region(u64 line);
u64 tz_city(u64 line, char* buf);  // buf of TZ_CITY_CAP bytes
i64 tz_field(u64 line, u64 field);
i64 tz_offset(u64 line);
u64 tz_rule(u64 line);
u64 tz_nth_of_region(u8 region, u64 k);
u64 tz_find(i64 offset, u64 rule);
u64 tz_find_city(const char* city);
bool tz_entry(u64 line, TzEntry* out);
i64 tz_apply_sign(i64 magnitude, u64 west);
u64 tz_rule_of_flags(u64 flags);
u64 tz_west_of_flags(u64 flags);
bool int_is_negative(i64 v);
i64 int_abs(i64 v);
