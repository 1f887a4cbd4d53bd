#include "kernel/user/settings/pages/conf_lines.h"

#include "lib/base/file.h"
#include "lib/base/text.h"

namespace {

bool key_listed(const char* key, u64 key_len, std::span<const char* const> keys) {
  for (const char* k : keys)
    if (text_bytes_equal(key, key_len, k)) return true;
  return false;
}

}  // namespace

void conf_line(TextLine& c, const char* key, const char* value) { c.text(key).text(value).text("\n"); }

void conf_line_number(TextLine& c, const char* key, u64 value) { c.text(key).number(value).text("\n"); }

u64 conf_keep_foreign_lines(const char* old, u64 old_len, bool old_cut, std::span<const char* const> keys, char* out,
                            u64 pos, u64 limit) {
  u64 start = 0;
  while (start < old_len) {
    u64 end = start;
    while (end < old_len && old[end] != '\n') end++;
    const char* line = old + start;
    u64 len = end - start;
    bool last_cut = old_cut && end == old_len;
    start = end + 1;
    if (last_cut || len == 0 || line[0] == '#') continue;
    u64 eq = 0;
    while (eq < len && line[eq] != '=') eq++;
    if (eq == len || key_listed(line, eq, keys)) continue;
    if (pos + len + 2 >= limit) continue;
    for (u64 i = 0; i < len; i++) out[pos + i] = line[i];
    pos += len;
    out[pos++] = '\n';
  }
  if (pos < limit) out[pos] = 0;
  return pos;
}

u64 conf_keep_foreign_lines_of(const char* path, char* old, u64 old_cap, std::span<const char* const> keys,
                               char* out, u64 pos, u64 limit) {
  ReadStatus status;
  u64 n = read_small_file_status(path, old, old_cap, &status);
  return conf_keep_foreign_lines(old, n, status == READ_TRUNCATED, keys, out, pos, limit);
}
