/*
 * Reads account files and replaces a user's entry in /etc/shadow. The helpers at the top split a
 * text already in memory into lines and fields. shadow_set_entry instead streams the old file in
 * chunks through the ShadowCopy state machine into a side file and swaps that in only when reading
 * and writing both succeeded, so the file may be of any length. The line reader, the chunk buffer
 * and the side writer are single static objects, so two calls that use the same one must not
 * overlap.
 */
#include "lib/auth/accounts.h"

#include "lib/base/file.h"
#include "lib/base/replace.h"
#include "lib/base/lines.h"
#include "lib/base/passwd.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

// Index of this file
// - whole files, lines and fields
// - names and /etc/passwd
// - /etc/shadow
// - /etc/login.conf

namespace {

constexpr const char* SHADOW = "/etc/shadow";
constexpr const char* SHADOW_NEW = "/etc/shadow.neu";
constexpr const char* SHADOW_OLD = "/etc/shadow.alt";
constexpr const char* LOGIN_CONF = "/etc/login.conf";
constexpr u64 SHADOW_READ_CHUNK = 4096;

LineReader g_reader;


bool bytes_equal(const char* a, const char* b, u64 n) {
  for (u64 i = 0; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// ---- whole files, lines and fields ----------------------------------------

i64 file_read_all(const char* path, char* buf, u64 cap) {
  // An empty file gives 0, which callers can tell from both negative codes.
  ReadStatus st;
  u64 got = read_small_file_status(path, buf, cap, &st);
  if (st == READ_MISSING) return FILE_READ_MISSING;
  return st == READ_FAILED ? FILE_READ_FAILED : (i64)got;
}

u64 line_count(const char* text) {
  u64 n = 0, i = 0;
  for (; text[i]; i++)
    if (text[i] == '\n') n++;
  // "a\nb" and "a\nb\n" both count 2 lines, the empty text 0.
  if (i > 0 && text[i - 1] != '\n') n++;
  return n;
}

bool line_span(const char* text, u64 index, u64* start, u64* len) {
  u64 pos = 0;
  for (u64 line = 0; line < index; line++) {
    while (text[pos] && text[pos] != '\n') pos++;
    if (!text[pos]) return false;
    pos++;
  }
  if (!text[pos]) return false;
  u64 end = pos;
  while (text[end] && text[end] != '\n') end++;
  *start = pos;
  *len = end - pos;
  return true;
}

i64 line_at(const char* text, u64 i, char* buf, u64 cap) {
  u64 start, len;
  if (cap == 0 || !line_span(text, i, &start, &len)) return -1;
  // cap - 1 cannot wrap, since a capacity of 0 was turned away above.
  u64 n = len < cap - 1 ? len : cap - 1;
  for (u64 k = 0; k < n; k++) buf[k] = text[start + k];
  buf[n] = 0;
  return (i64)n;
}

// Field 1 of "ann:x:5" is "x". An empty field, as in "ann::5", is still found and gives true with
// an empty buffer. Line feeds do not end a field, so pass a single line.
bool field_at(const char* line, u64 n, char* buf, u64 cap) {
  if (cap == 0) return false;
  buf[0] = 0;
  u64 pos = 0;
  for (u64 f = 0; f < n; f++) {
    while (line[pos] && line[pos] != ':') pos++;
    if (!line[pos]) return false;
    pos++;
  }
  u64 k = 0;
  while (line[pos + k] && line[pos + k] != ':' && k < cap - 1) {
    buf[k] = line[pos + k];
    k++;
  }
  buf[k] = 0;
  return true;
}

// ---- names and /etc/passwd --------------------------------------------------

bool account_name_ok(const char* name) {
  if (!name) return false;
  u64 n = 0;
  // The length test is reached only when a byte stands at index n, so 127 bytes pass and a 128th
  // fails.
  for (; name[n]; n++)
    if (name[n] == ':' || name[n] == '\n' || name[n] == '\r' || n == ACCOUNT_NAME_MAX) return false;
  return n > 0;
}

bool user_name_by_uid(u64 uid, char* out, u64 cap) { return passwd_name_of_uid(uid, out, cap); }

bool user_uid_by_name(const char* name, u64* uid) { return passwd_uid_of_name(name, uid); }

// ---- /etc/shadow ----------------------------------------------------------

namespace {

// Copies the old shadow text into the side file line by line, whatever the
// lengths, replacing every line whose first field is the user. Only the bytes
// of a line up to its first ":" are held back, and no longer than a name can
// be; the rest of a line streams through.
struct ShadowCopy {
  // AT_NAME collects the first field, COPYING passes the rest of a line on, SKIPPING drops it. The
  // state outlives a chunk, so a line may be split anywhere between two reads.
  enum State { AT_NAME, COPYING, SKIPPING } state;
  const char* user;
  u64 user_len;
  const char* hash;
  // Set once an entry has been written; if it is still false at the end, the entry is appended.
  bool found;
  u64 name_len;
  char name[ACCOUNT_NAME_MAX + 1];
};

char g_shadow_chunk[SHADOW_READ_CHUNK];
SideWriter g_shadow_out;

// Writes a complete line with its line feed; the 16 is the length of the fixed tail.
void shadow_put_entry(ShadowCopy* c, SideWriter* w) {
  side_writer_put(w, c->user, c->user_len);
  side_writer_put(w, ":", 1);
  side_writer_put(w, c->hash, str_len(c->hash));
  side_writer_put(w, ":0:0:99999:7:::\n", 16);
  c->found = true;
}

// Ends the held-back name at a ":" or a line end (sep), or at the end of the
// text (sep 0).
void shadow_name_end(ShadowCopy* c, SideWriter* w, char sep) {
  bool mine = c->name_len == c->user_len && bytes_equal(c->name, c->user, c->user_len);
  if (mine) {
    shadow_put_entry(c, w);
    // The new entry has already brought its line feed, so after a ":" the old line is dropped up
    // to and including its own. A line that held only the name is already over.
    c->state = sep == ':' ? ShadowCopy::SKIPPING : ShadowCopy::AT_NAME;
  } else {
    side_writer_put(w, c->name, c->name_len);
    // At the end of the text a line feed is added, so that an appended entry starts on its own
    // line.
    side_writer_put(w, sep ? &sep : "\n", 1);
    c->state = sep == ':' ? ShadowCopy::COPYING : ShadowCopy::AT_NAME;
  }
  c->name_len = 0;
}

void shadow_copy_bytes(ShadowCopy* c, SideWriter* w, const char* p, u64 n) {
  u64 i = 0;
  while (i < n) {
    if (c->state == ShadowCopy::AT_NAME) {
      char b = p[i++];
      if (b == ':' || b == '\n') {
        shadow_name_end(c, w, b);
      } else if (c->name_len == ACCOUNT_NAME_MAX + 1) {
        // Longer than any name: not the user's line.
        side_writer_put(w, c->name, c->name_len);
        side_writer_put(w, &b, 1);
        // The held bytes have just been written; keeping the count would put them into the next
        // line's name.
        c->name_len = 0;
        c->state = ShadowCopy::COPYING;
      } else {
        c->name[c->name_len++] = b;
      }
      continue;
    }
    // Copy or skip through the end of the line in one step.
    u64 end = i;
    while (end < n && p[end] != '\n') end++;
    bool line_ends = end < n;
    if (line_ends) end++;
    // When skipping, the same span is passed over without being written. If the chunk ends before
    // the line does, the state stays and the next chunk goes on from there.
    if (c->state == ShadowCopy::COPYING) side_writer_put(w, p + i, end - i);
    if (line_ends) c->state = ShadowCopy::AT_NAME;
    i = end;
  }
}

// Closes a last line that has no line feed. Nothing is needed after a finished line, nor when
// skipping, as the new entry ended with its own.
void shadow_copy_end(ShadowCopy* c, SideWriter* w) {
  if (c->state == ShadowCopy::AT_NAME && c->name_len > 0) shadow_name_end(c, w, 0);
  else if (c->state == ShadowCopy::COPYING) side_writer_put(w, "\n", 1);
}

bool hash_field_ok(const char* hash) {
  if (!hash || !hash[0]) return false;
  for (u64 i = 0; hash[i]; i++)
    if (hash[i] == ':' || hash[i] == '\n' || hash[i] == '\r') return false;
  return true;
}

}  // namespace

bool shadow_set_entry(const char* user, const char* hash) {
  if (!account_name_ok(user) || !hash_field_ok(hash)) return false;
  bool from_aside;
  i64 in = swap_source_open(SHADOW, SHADOW_OLD, &from_aside);
  // A missing file is no error: the code goes on without a source and makes a file with just this
  // entry. Any other failure stops before anything is written.
  if (sys_failed(in) && in != SWAP_NO_SUCH_FILE) return false;
  u32 mode = 0600, uid = 0, gid = 0;
  if (!sys_failed(in)) {
    // The new file takes over the old one's mode and owner, or is not made.
    SysStat st;
    if (sys_failed(sys_call(SYS_FSTAT, (u64)in, (u64)&st))) {
      sys_close(in);
      return false;
    }
    // Keeps the permission and set-id bits and drops the file type.
    mode = st.mode & 07777;
    uid = st.uid;
    gid = st.gid;
  }
  SideWriter* w = &g_shadow_out;
  if (!side_writer_open(w, SHADOW_NEW, mode, uid, gid)) {
    if (!sys_failed(in)) sys_close(in);
    return false;
  }
  ShadowCopy c{};
  c.state = ShadowCopy::AT_NAME;
  c.user = user;
  c.user_len = str_len(user);
  c.hash = hash;
  bool read_ok = true;
  if (!sys_failed(in)) {
    for (;;) {
      i64 r = sys_read(in, g_shadow_chunk, SHADOW_READ_CHUNK);
      // The error is only noted, so that the source and the side file are still closed below; the
      // incomplete copy is then deleted, not swapped in.
      if (sys_failed(r)) read_ok = false;
      if (r <= 0) break;
      shadow_copy_bytes(&c, w, g_shadow_chunk, (u64)r);
    }
    sys_close(in);
    shadow_copy_end(&c, w);
  }
  if (!c.found) shadow_put_entry(&c, w);
  // The close stands first so that it also runs after a failed read.
  bool ok = side_writer_close(w) && read_ok;
  if (!ok) {
    sys_call(SYS_UNLINK, (u64)SHADOW_NEW);
    return false;
  }
  return swap_commit(SHADOW, SHADOW_NEW, SHADOW_OLD);
}

// ---- /etc/login.conf ------------------------------------------------------

u64 login_conf_int(const char* key, u64 fallback) {
  u64 key_len = str_len(key);
  // An empty key would match at the start of any line. It is tested before the open, so this
  // return leaves no reader open.
  if (key_len == 0 || !line_reader_open(&g_reader, LOGIN_CONF)) return fallback;
  char* line;
  u64 len;
  bool cut;
  u64 value = fallback;
  while (line_reader_next(&g_reader, &line, &len, &cut)) {
    u64 i = 0;
    while (i < len && (line[i] == ' ' || line[i] == '\t')) i++;
    if (i < len && line[i] == '#') continue;
    if (len - i < key_len || !bytes_equal(line + i, key, key_len)) continue;
    i += key_len;
    while (i < len && (line[i] == ' ' || line[i] == '\t')) i++;
    // The comparison above matches a prefix only; the "=" makes it the whole key. Looking for
    // "MIN", the line "MINLEN = 8" stops here at the "L".
    if (i >= len || line[i] != '=') continue;
    i++;
    while (i < len && (line[i] == ' ' || line[i] == '\t')) i++;
    value = str_to_uint(line + i);
    // The first line with the key decides; later ones are not read.
    break;
  }
  line_reader_close(&g_reader);
  return value;
}
