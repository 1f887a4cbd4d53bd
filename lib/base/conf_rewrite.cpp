/*
 * Composes the whole new text in memory, in one pass over the old lines, and touches the disk only
 * when it fits. A foreign line is copied, the first line of an own key gives way to its new pair,
 * and one flag per key tells later repeats from pairs still to be appended. Pieces go through one
 * bounded writer whose overflow mark sticks, so it is looked at once, at the end.
 */
#include "lib/base/conf_rewrite.h"

#include "lib/base/file.h"
#include "lib/base/text.h"

namespace {

// The old file and its new text; one rewrite at a time on the one thread.
char g_old[CONF_REWRITE_MAX + 2];
// Room for 4096 bytes and a NUL. The old buffer has one byte more, so a file of 4097 bytes is read
// whole and then refused by its length.
char g_new[CONF_REWRITE_MAX + 1];

struct Out {
  char* buf;
  u64 cap;
  u64 pos;
  bool full;
};

void put(Out& o, const char* bytes, u64 n) {
  // The position stays at or below cap - 1, so the subtraction cannot wrap. A piece goes in whole
  // or not at all, and after one refusal shorter ones are refused too, which keeps gaps out of the
  // text.
  if (o.full || n > o.cap - 1 - o.pos) {
    o.full = true;
    return;
  }
  for (u64 i = 0; i < n; i++) o.buf[o.pos++] = bytes[i];
}

void put_pair(Out& o, const ConfPair& p) {
  put(o, p.key, str_len(p.key));
  put(o, "=", 1);
  put(o, p.value, str_len(p.value));
  put(o, "\n", 1);
}

// The pair whose key is the line's bytes before its first "=", or -1.
i64 own_pair(const char* line, u64 n, std::span<const ConfPair> pairs) {
  u64 eq = 0;
  while (eq < n && line[eq] != '=') eq++;
  if (eq == n) return -1;
  for (u64 k = 0; k < pairs.size(); k++)
    if (str_len(pairs[k].key) == eq && text_bytes_equal(line, eq, pairs[k].key)) return (i64)k;
  return -1;
}

bool all_written(const bool* written, u64 n) {
  for (u64 k = 0; k < n; k++)
    if (!written[k]) return false;
  return true;
}

}  // namespace

bool conf_rewrite_text(const char* old, u64 old_len, const char* head, std::span<const ConfPair> pairs, char* out,
                       u64 cap, u64* out_len) {
  constexpr u64 PAIRS_MAX = 64;
  bool written[PAIRS_MAX] = {};
  *out_len = 0;
  if (cap == 0) return false;
  out[0] = 0;
  if (pairs.size() > PAIRS_MAX) return false;
  Out o{out, cap, 0, false};
  if (old_len == 0) put(o, head, str_len(head));
  for (u64 start = 0; start < old_len;) {
    u64 end = start;
    while (end < old_len && old[end] != '\n') end++;
    bool ended = end < old_len;  // the line has its line feed
    i64 k = own_pair(old + start, end - start, pairs);
    if (k < 0) {
      put(o, old + start, end - start + (ended ? 1 : 0));
      // With the old text "a=1\n# end" and a new pair b=2, the result would otherwise end in "#
      // endb=2".
      if (!ended && !all_written(written, pairs.size())) put(o, "\n", 1);  // a key follows on a line of its own
    } else if (!written[k]) {
      put_pair(o, pairs[(u64)k]);
      written[k] = true;
    }
    start = end + 1;
  }
  for (u64 k = 0; k < pairs.size(); k++)
    if (!written[k]) put_pair(o, pairs[k]);
  if (o.full) {
    out[0] = 0;
    return false;
  }
  out[o.pos] = 0;
  *out_len = o.pos;
  return true;
}

ConfRewrite conf_rewrite_file(const char* path, const char* head, std::span<const ConfPair> pairs) {
  ReadStatus status;
  u64 old_len = read_small_file_status(path, g_old, sizeof g_old, &status);
  if (status == READ_FAILED) return CONF_WRITE_FAILED;
  if (status == READ_TRUNCATED || old_len > CONF_REWRITE_MAX) return CONF_TOO_LARGE;
  if (status == READ_MISSING) old_len = 0;
  u64 n;
  if (!conf_rewrite_text(g_old, old_len, head, pairs, g_new, sizeof g_new, &n)) return CONF_TOO_LARGE;
  return write_file(path, g_new, n) == 1 ? CONF_REWRITTEN : CONF_WRITE_FAILED;
}
