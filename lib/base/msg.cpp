// Index of this file:
//   catalogue tables and lookups
//   catalogue file parsing
//   language choice (user and system locale files)
//   start, switch and save
#include "lib/base/msg.h"

#include "lib/base/bytes.h"
#include "lib/base/file.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"
#include "lib/base/user_tree.h"

namespace {

// ---------------------------------------------------------------- tables

struct MsgCatalogue {
  char keys[MSG_MAX_KEYS][MSG_KEY_SLOT];
  char values[MSG_MAX_KEYS][MSG_VALUE_SLOT];
  u64 hashes[MSG_MAX_KEYS];
  u64 count;
  bool ready;
  char language[MSG_LANG_MAX + 1];
  MsgSource source;
  MsgCounters counters;
  char file[MSG_FILE_MAX];
};

MsgCatalogue g_cat;

u64 msg_find(const char* key, u64 n) {
  u64 h = msg_hash(key, n);
  for (u64 i = 0; i < g_cat.count; i++) {
    if (g_cat.hashes[i] != h) continue;
    const char* k = g_cat.keys[i];
    u64 j = 0;
    while (j < n && k[j] == key[j]) j++;
    if (j == n && k[j] == 0) return i;
  }
  return MSG_MAX_KEYS;
}

// ---------------------------------------------------------------- parsing

// Stores a value with its escapes turned into bytes. A value longer than the
// slot is cut, and its last character, complete or not, dropped.
void msg_value_store(u64 slot, const char* v, const char* end) {
  char* out = g_cat.values[slot];
  u64 n = 0;
  while (v < end && n < MSG_VALUE_SLOT - 1) {
    char c = *v++;
    if (c == '\\' && v < end && (*v == 'n' || *v == 't' || *v == '\\')) {
      char e = *v++;
      c = e == 'n' ? '\n' : e == 't' ? '\t' : '\\';
    }
    out[n++] = c;
  }
  if (v < end) {
    g_cat.counters.values_cut++;
    while (n > 0 && ((u8)out[n - 1] & 0xC0) == 0x80) n--;
    if (n > 0) n--;
  }
  out[n] = 0;
}

enum ParseMode { DEFINING, OVERLAY };

u64 msg_parse(u64 len, ParseMode mode) {
  const char* f = g_cat.file;
  u64 accepted = 0;
  u64 pos = 0;
  while (pos < len) {
    u64 eol = pos;
    while (eol < len && f[eol] != '\n') eol++;
    u64 line = pos;
    pos = eol + 1;
    if (eol == line || f[line] == '#') continue;
    u64 eq = line;
    while (eq < eol && f[eq] != '=') eq++;
    if (eq == eol) continue;
    u64 ks = line, ke = eq;
    while (ks < ke && f[ks] == ' ') ks++;
    while (ke > ks && f[ke - 1] == ' ') ke--;
    u64 klen = ke - ks;
    if (klen == 0 || klen >= MSG_KEY_SLOT) continue;
    u64 vs = eq + 1;
    if (vs < eol && f[vs] == ' ') vs++;
    u64 slot = msg_find(f + ks, klen);
    if (slot == MSG_MAX_KEYS) {
      if (mode == OVERLAY) {
        g_cat.counters.overlay_missing++;
        continue;
      }
      if (g_cat.count >= MSG_MAX_KEYS) continue;
      slot = g_cat.count++;
      for (u64 i = 0; i < klen; i++) g_cat.keys[slot][i] = f[ks + i];
      g_cat.keys[slot][klen] = 0;
      g_cat.hashes[slot] = msg_hash(f + ks, klen);
    }
    msg_value_store(slot, f + vs, f + eol);
    accepted++;
  }
  return accepted;
}

// Reads a language's catalogue into the file buffer; its length, 0 when the
// file is missing or the code is not a valid language code.
u64 msg_file_read(const char* code) {
  if (!msg_code_valid(code)) return 0;
  char path[64];
  u64 p = text_append(path, 0, "/usr/share/locale/");
  p = text_append(path, p, code);
  text_append(path, p, "/messages");
  i64 got = file_read_bytes(path, g_cat.file, MSG_FILE_MAX);
  return sys_failed(got) ? 0 : (u64)got;
}

// ---------------------------------------------------------------- language choice

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Copies the leading letters a..z, at most 7; true when one was copied.
bool copy_code(const char* s, u64 n, char out[8]) {
  u64 k = 0;
  while (k < n && k < MSG_LANG_MAX && is_lower(s[k])) {
    out[k] = s[k];
    k++;
  }
  out[k] = 0;
  return k > 0;
}

// The user's file is read with the user's rights, never through a link.
bool locale_user_read(char out[8]) {
  char path[MSG_LOCALE_PATH_CAP];
  if (!locale_user_path(path)) return false;
  char buf[16];
  u64 n = user_file_read(path, buf, sizeof buf);
  return n > 0 && copy_code(buf, n, out);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool locale_system_read(char out[8]) {
  char buf[256];
  i64 r = file_read_bytes("/etc/locale.conf", buf, 255);
  if (sys_failed(r) || r == 0) return false;
  u64 n = (u64)r;
  u64 pos = 0;
  while (pos < n) {
    u64 eol = pos;
    while (eol < n && buf[eol] != '\n') eol++;
    u64 i = pos;
    pos = eol + 1;
    while (i < eol && is_blank(buf[i])) i++;
    if (eol - i < 4 || buf[i] != 'l' || buf[i + 1] != 'a' || buf[i + 2] != 'n' || buf[i + 3] != 'g') continue;
    i += 4;
    while (i < eol && is_blank(buf[i])) i++;
    if (i >= eol || buf[i] != '=') continue;
    i++;
    while (i < eol && is_blank(buf[i])) i++;
    return copy_code(buf + i, eol - i, out);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- public

u64 msg_hash(const void* bytes, u64 n) { return bytes_hash(bytes, n); }

bool msg_code_valid(const char* code) {
  u64 n = 0;
  while (code[n]) {
    if (!is_lower(code[n]) || n >= MSG_LANG_MAX) return false;
    n++;
  }
  return n > 0;
}

const char* msg_text(const char* key) {
  u64 slot = msg_find(key, str_len(key));
  return slot < MSG_MAX_KEYS ? g_cat.values[slot] : key;
}

const char* msg_language() { return g_cat.language; }
MsgSource msg_language_source() { return g_cat.source; }
bool msg_ready() { return g_cat.ready; }
u64 msg_key_count() { return g_cat.count; }
MsgCounters msg_counters() { return g_cat.counters; }

bool locale_user_path(char* buf) { return user_tree_path("/config/locale", buf, MSG_LOCALE_PATH_CAP); }

MsgSource msg_language_choose(char code[8]) {
  if (locale_user_read(code)) return MSG_SRC_USER;
  if (locale_system_read(code)) return MSG_SRC_SYSTEM;
  text_append(code, 0, "en");
  return MSG_SRC_DEFAULT;
}

u64 msg_init() {
  g_cat.count = 0;
  g_cat.ready = false;
  g_cat.language[0] = 0;
  g_cat.source = MSG_SRC_DEFAULT;
  g_cat.counters = MsgCounters{};
  u64 len = msg_file_read("en");
  if (len == 0) return 0;
  msg_parse(len, DEFINING);
  g_cat.ready = true;
  text_append(g_cat.language, 0, "en");
  char code[8] = {};
  g_cat.source = msg_language_choose(code);
  // English chosen: the catalogue just read is the one in force, and laid
  // over itself it would change nothing.
  bool in_force = str_equal(code, "en") && g_cat.count < MSG_MAX_KEYS;
  if (g_cat.source != MSG_SRC_DEFAULT && !in_force && !msg_language_switch(code)) g_cat.source = MSG_SRC_DEFAULT;
  return g_cat.count;
}

bool msg_language_switch(const char* code) {
  if (!g_cat.ready || !msg_code_valid(code)) return false;
  g_cat.counters.overlay_accepted = 0;
  g_cat.counters.overlay_missing = 0;
  u64 len = msg_file_read("en");
  if (len) msg_parse(len, OVERLAY);
  str_copy_bounded(g_cat.language, code, sizeof g_cat.language);
  if (str_equal(code, "en")) return true;
  len = msg_file_read(code);
  if (len == 0) return false;
  g_cat.counters.overlay_accepted = msg_parse(len, OVERLAY);
  return true;
}

// Written for the user into the user's own tree (folders made as needed), by
// a side file renamed over the old one.
bool msg_language_save(const char* code) {
  char path[MSG_LOCALE_PATH_CAP];
  if (!locale_user_path(path)) return false;
  char line[MSG_LANG_MAX + 2];
  u64 n = 0;
  while (n < MSG_LANG_MAX && code[n]) {
    line[n] = code[n];
    n++;
  }
  line[n++] = '\n';
  return user_file_write(path, line, n, USER_HOME_DEPTH - 1);
}
