/*
 * Each lookup reads the file from the top, splits the lines with passwd_line_fields and stops at
 * the first line that satisfies it, so among duplicates the earlier one wins. All lookups share
 * one static reader, so they must not overlap or nest. A lookup that opened the reader closes it
 * before returning, whether or not it found a match.
 */
#include "lib/base/passwd.h"

#include "lib/base/lines.h"
#include "lib/base/text.h"

namespace {
constexpr const char* PASSWD = "/etc/passwd";
LineReader g_reader;
}  // namespace

bool passwd_line_fields(const char* line, u64 len, u64* name_len, u64* uid) {
  u64 c1 = 0;
  while (c1 < len && line[c1] != ':') c1++;
  if (c1 == 0 || c1 >= len) return false;
  u64 c2 = c1 + 1;
  while (c2 < len && line[c2] != ':') c2++;
  // In "bob:x:1000:100:" c1 is 3 and c2 is 5, so the id starts at 6. A missing second colon leaves
  // c2 at len and fails here too.
  if (c2 + 1 >= len || line[c2 + 1] < '0' || line[c2 + 1] > '9') return false;
  *name_len = c1;
  *uid = str_to_uint(line + c2 + 1);
  return true;
}

bool passwd_name_of_uid(u64 uid, char* buf, u64 cap) {
  // With cap 0 the cap - 1 below would wrap around to a huge length.
  if (cap == 0 || !line_reader_open(&g_reader, PASSWD)) return false;
  char* line;
  u64 len, name_len, id;
  bool cut, found = false;
  while (!found && line_reader_next(&g_reader, &line, &len, &cut)) {
    // A failed split leaves id unset, so it must be tested first.
    if (!passwd_line_fields(line, len, &name_len, &id) || id != uid) continue;
    u64 n = name_len < cap - 1 ? name_len : cap - 1;
    for (u64 i = 0; i < n; i++) buf[i] = line[i];
    buf[n] = 0;
    found = true;
  }
  line_reader_close(&g_reader);
  return found;
}

bool passwd_uid_of_name(const char* name, u64* uid) {
  u64 want = str_len(name);
  if (want == 0 || !line_reader_open(&g_reader, PASSWD)) return false;
  char* line;
  u64 len, name_len, id;
  bool cut, found = false;
  while (!found && line_reader_next(&g_reader, &line, &len, &cut)) {
    // Equal lengths rule out a name that is only a prefix of the other.
    if (!passwd_line_fields(line, len, &name_len, &id) || name_len != want) continue;
    bool same = true;
    for (u64 i = 0; i < want && same; i++) same = line[i] == name[i];
    if (!same) continue;
    *uid = id;
    found = true;
  }
  line_reader_close(&g_reader);
  return found;
}

bool passwd_gid_of_uid(u64 uid, u64* gid) {
  if (!line_reader_open(&g_reader, PASSWD)) return false;
  char* line;
  u64 len, name_len, id;
  bool cut, found = false;
  while (!found && line_reader_next(&g_reader, &line, &len, &cut)) {
    if (!passwd_line_fields(line, len, &name_len, &id) || id != uid) continue;
    // "name:x:uid:gid:...": the group is the field after the id.
    u64 i = name_len + 1, colons = 1;
    while (i < len && colons < 3) colons += line[i++] == ':';
    u64 digits;
    // In "bob:x:1000:100:" i starts at 4 with one colon passed and stops at 11, the group's first
    // digit.
    u64 value = text_decimal_prefix(line + i, len - i, &digits);
    if (digits == 0 || digits > 10 || (i + digits < len && line[i + digits] != ':')) continue;
    *gid = value;
    found = true;
  }
  line_reader_close(&g_reader);
  return found;
}
