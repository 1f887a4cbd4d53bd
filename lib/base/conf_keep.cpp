#include "lib/base/conf_keep.h"

#include "lib/base/file.h"
#include "lib/base/mem.h"
#include "lib/base/text.h"

namespace {

// The old file (with room for the NUL the reader adds) and the new text:
// kept off the stack.
char g_old[CONF_KEEP_MAX + 1];
char g_new[CONF_KEEP_MAX];

// The header line without its line feed.
bool line_is_header(const char* line, u64 len, const char* header) {
  if (header == nullptr || header[0] == 0 || header[0] == '\n') return false;
  u64 i = 0;
  while (i < len && header[i] == line[i] && header[i] != 0) i++;
  return i == len && (header[i] == 0 || (header[i] == '\n' && header[i + 1] == 0));
}

bool line_owned(const char* line, u64 len, const ConfOwned& owned) {
  if (line_is_header(line, len, owned.header)) return true;
  u64 eq = 0;
  while (eq < len && line[eq] != '=') eq++;
  if (eq == len) return false;
  for (const char* key : owned.keys)
    if (text_bytes_equal(line, eq, key)) return true;
  return false;
}

// Reads the file into g_old: its length, or the reason it may not be rewritten.
ConfKeepResult old_read(const char* path, u64* length) {
  ReadStatus status;
  *length = read_small_file_status(path, g_old, sizeof g_old, &status);
  switch (status) {
    case READ_WHOLE: return CONF_KEEP_OK;
    case READ_MISSING: *length = 0; return CONF_KEEP_OK;
    case READ_TRUNCATED: return CONF_KEEP_TOO_LARGE;
    default: return CONF_KEEP_UNREADABLE;
  }
}

}  // namespace

u64 conf_keep_compose(const char* own, u64 own_len, const char* old, u64 old_len, const ConfOwned& owned, char* out,
                      u64 cap) {
  if (own_len > cap) return CONF_KEEP_NO_ROOM;
  mem_copy(out, own, own_len);
  u64 pos = own_len;
  u64 start = 0;
  while (start < old_len) {
    u64 end = start;
    while (end < old_len && old[end] != '\n') end++;
    u64 len = end - start;
    if (!line_owned(old + start, len, owned)) {
      if (len + 1 > cap - pos) return CONF_KEEP_NO_ROOM;
      mem_copy(out + pos, old + start, len);
      pos += len;
      out[pos++] = '\n';
    }
    start = end + 1;
  }
  return pos;
}

const char* conf_keep_read(const char* path, u64* length) {
  ReadStatus status;
  u64 n = read_small_file_status(path, g_old, sizeof g_old, &status);
  // A cut read ends at its last whole line: no value is taken half.
  if (status == READ_TRUNCATED)
    while (n > 0 && g_old[n - 1] != '\n') n--;
  *length = n;
  return g_old;
}

ConfKeepResult conf_keep_check(const char* path) {
  u64 length;
  return old_read(path, &length);
}

ConfKeepResult conf_keep_rewrite(const char* path, const char* own, u64 own_len, const ConfOwned& owned) {
  u64 old_len;
  ConfKeepResult r = old_read(path, &old_len);
  if (r != CONF_KEEP_OK) return r;
  u64 n = conf_keep_compose(own, own_len, g_old, old_len, owned, g_new, CONF_KEEP_MAX);
  if (n == CONF_KEEP_NO_ROOM) return CONF_KEEP_TOO_LARGE;
  return write_file(path, g_new, n) == 1 ? CONF_KEEP_OK : CONF_KEEP_WRITE_FAILED;
}
