/*
 * Looks up time zones in one constant text, which is scanned again on each call. The line number
 * is the handle: tz_line_offset turns it into a byte position, from which the region, city and
 * field readers start. The searches go the other way, walking the line numbers and returning the
 * first match or TZ_NONE. The small functions at the end take the zone flags apart and deal with
 * signs.
 */
#include "lib/base/tz.h"

namespace {

constexpr char TZ_TEXT[] =
    "UUTC,0,0\n"
    "EReykjavik,0,0\n"
    "ELisbon,0,1\n"
    "ELondon,0,1\n"
    "EDublin,0,1\n"
    "EParis,60,1\n"
    "EMadrid,60,1\n"
    "EBrussels,60,1\n"
    "EAmsterdam,60,1\n"
    "EBerlin,60,1\n"
    "EVienna,60,1\n"
    "EZurich,60,1\n"
    "ERome,60,1\n"
    "EPrague,60,1\n"
    "EWarsaw,60,1\n"
    "EBudapest,60,1\n"
    "EStockholm,60,1\n"
    "GOslo,60,1\n"
    "GCopenhagen,60,1\n"
    "GBelgrade,60,1\n"
    "GZagreb,60,1\n"
    "GHelsinki,120,1\n"
    "GAthens,120,1\n"
    "GBucharest,120,1\n"
    "GSofia,120,1\n"
    "GKyiv,120,1\n"
    "GIstanbul,180,0\n"
    "GMinsk,180,0\n"
    "GMoscow,180,0\n"
    "ANew York,-300,2\n"
    "AToronto,-300,2\n"
    "AChicago,-360,2\n"
    "ADenver,-420,2\n"
    "APhoenix,-420,0\n"
    "ALos Angeles,-480,2\n"
    "AVancouver,-480,2\n"
    "AAnchorage,-540,2\n"
    "AHonolulu,-600,0\n"
    "AHalifax,-240,2\n"
    "ASt Johns,-210,2\n"
    "AMexico City,-360,0\n"
    "LBogota,-300,0\n"
    "LLima,-300,0\n"
    "LCaracas,-240,0\n"
    "LSao Paulo,-180,0\n"
    "LBuenos Aires,-180,0\n"
    "SDubai,240,0\n"
    "SRiyadh,180,0\n"
    "SBaghdad,180,0\n"
    "STehran,210,0\n"
    "SKarachi,300,0\n"
    "STashkent,300,0\n"
    "SKolkata,330,0\n"
    "SKathmandu,345,0\n"
    "SDhaka,360,0\n"
    "SBangkok,420,0\n"
    "SJakarta,420,0\n"
    "SSingapore,480,0\n"
    "SHong Kong,480,0\n"
    "SShanghai,480,0\n"
    "STaipei,480,0\n"
    "SSeoul,540,0\n"
    "STokyo,540,0\n"
    "FAccra,0,0\n"
    "FLagos,60,0\n"
    "FAlgiers,60,0\n"
    "FTunis,60,0\n"
    "FJohannesburg,120,0\n"
    "FNairobi,180,0\n"
    "FAddis Ababa,180,0\n"
    "PPerth,480,0\n"
    "PDarwin,570,0\n"
    "PAdelaide,570,3\n"
    "PBrisbane,600,0\n"
    "PSydney,600,3\n"
    "PMelbourne,600,3\n"
    "PHobart,600,3\n"
    "PAuckland,720,4\n"
    "PFiji,720,0\n";
// The - 1 leaves out the literal's NUL. Only the byte count is checked here, so a zone added or
// removed needs TZ_COUNT changed as well, or the searches stop at the wrong line.
static_assert(sizeof TZ_TEXT - 1 == TZ_TABLE_SIZE);

// End of line n's bytes: the index of its newline.
u64 line_end(u64 start) {
  while (start < TZ_TABLE_SIZE && TZ_TEXT[start] != '\n') start++;
  return start;
}

}  // namespace

const char* tz_table() { return TZ_TEXT; }

u64 tz_table_size() { return TZ_TABLE_SIZE; }

u64 tz_count() {
  u64 n = 0;
  for (u64 i = 0; i < TZ_TABLE_SIZE; i++) n += TZ_TEXT[i] == '\n';
  return n;
}

u64 tz_line_offset(u64 line) {
  u64 pos = 0;
  for (u64 k = 0; k < line; k++) {
    pos = line_end(pos) + 1;
    if (pos >= TZ_TABLE_SIZE) return TZ_NONE;
  }
  return pos;
}

u8 tz_region(u64 line) {
  u64 pos = tz_line_offset(line);
  // No region letter is 0, so 0 marks a missing line.
  return pos == TZ_NONE ? 0 : (u8)TZ_TEXT[pos];
}

u64 tz_city(u64 line, char* buf) {
  buf[0] = 0;
  u64 pos = tz_line_offset(line);
  if (pos == TZ_NONE) return 0;
  u64 n = 0;
  // Starts one byte on, past the region letter, and stops early enough to leave room for the NUL.
  for (u64 i = pos + 1; i < TZ_TABLE_SIZE && n < TZ_CITY_CAP - 1; i++) {
    char c = TZ_TEXT[i];
    if (c == ',' || c == '\n' || c == 0) break;
    buf[n++] = c;
  }
  buf[n] = 0;
  return n;
}

i64 tz_field(u64 line, u64 field) {
  u64 pos = tz_line_offset(line);
  // A missing line reads as 0, just like the offset of UTC; tz_entry tells the two apart.
  if (pos == TZ_NONE) return 0;
  u64 end = line_end(pos);
  // Each pass steps over one comma. In "GOslo,60,1" field 1 starts at "60" and field 2 at "1";
  // field 3 meets the end of the line and gives 0.
  for (u64 k = 0; k < field; k++) {
    while (pos < end && TZ_TEXT[pos] != ',') pos++;
    if (pos >= end) return 0;
    pos++;
  }
  bool negative = pos < end && TZ_TEXT[pos] == '-';
  if (negative) pos++;
  i64 v = 0;
  for (; pos < end && TZ_TEXT[pos] >= '0' && TZ_TEXT[pos] <= '9'; pos++) v = v * 10 + (TZ_TEXT[pos] - '0');
  return negative ? -v : v;
}

i64 tz_offset(u64 line) { return tz_field(line, 1); }

u64 tz_rule(u64 line) { return (u64)tz_field(line, 2); }

u64 tz_nth_of_region(u8 region, u64 k) {
  u64 seen = 0;
  for (u64 line = 0; line < TZ_COUNT; line++) {
    if (tz_region(line) != region) continue;
    if (seen == k) return line;
    seen++;
  }
  return TZ_NONE;
}

u64 tz_find(i64 offset, u64 rule) {
  for (u64 line = 0; line < TZ_COUNT; line++)
    if (tz_offset(line) == offset && tz_rule(line) == rule) return line;
  return TZ_NONE;
}

u64 tz_find_city(const char* city) {
  char buf[TZ_CITY_CAP];
  for (u64 line = 0; line < TZ_COUNT; line++) {
    tz_city(line, buf);
    // Byte by byte up to and including the NUL; a longer text never matches.
    u64 i = 0;
    while (i < TZ_CITY_CAP && buf[i] == city[i] && buf[i]) i++;
    if (i < TZ_CITY_CAP && buf[i] == city[i]) return line;
  }
  return TZ_NONE;
}

bool tz_entry(u64 line, TzEntry* out) {
  // Checked before anything is written, so a missing line leaves *out as it was.
  if (tz_line_offset(line) == TZ_NONE) return false;
  out->region = tz_region(line);
  tz_city(line, out->city);
  out->offset = tz_offset(line);
  out->rule = tz_rule(line);
  return true;
}

// Joins a magnitude with the result of tz_west_of_flags into the signed form of the table: 210 and
// 1 give -210.
i64 tz_apply_sign(i64 magnitude, u64 west) { return west ? -magnitude : magnitude; }

u64 tz_rule_of_flags(u64 flags) { return flags & 0xff; }

u64 tz_west_of_flags(u64 flags) { return (flags & CLOCK_ZONE_WEST) ? 1 : 0; }

bool int_is_negative(i64 v) { return v < 0; }

i64 int_abs(i64 v) { return v < 0 ? -v : v; }
