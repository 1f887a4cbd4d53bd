// Rewriting a key=value file that others write too, keeping every line the
// writer does not own.
//
// /etc/theme.conf and /etc/taskbar.conf are rewritten whole by the settings
// program, yet other programs and people add keys and comments to them. The
// writer names the keys it owns and composes their lines; the new file is
// those lines, then every other line of the file on disk byte for byte and in
// its order: other keys, comments, empty lines, lines without "=", carriage
// returns included. A last line without a line feed gets one. A line is owned
// when the bytes before its first "=" are one of the owned keys (nothing is
// trimmed: "edge = top" is not the key "edge"), or when it is the writer's
// own header line.
//
// A file (old or new) longer than CONF_KEEP_MAX bytes is never rewritten, and
// neither is one that exists but cannot be read: nothing of it is lost.
#pragma once
#include <span>

#include "lib/base/types.h"

constexpr u64 CONF_KEEP_MAX = 65536;  // bytes of a file that is rewritten

enum ConfKeepResult : u8 {
  CONF_KEEP_OK = 0,           // written (conf_keep_check: may be written)
  CONF_KEEP_TOO_LARGE = 1,    // the old or the new text is over CONF_KEEP_MAX: left as it is
  CONF_KEEP_UNREADABLE = 2,   // the file exists but cannot be read: left as it is
  CONF_KEEP_WRITE_FAILED = 3, // the new file could not be put in place: the old one stands
};

// What the writer owns: its keys and, when not null, its header line (with
// its line feed, as it writes it).
struct ConfOwned {
  std::span<const char* const> keys;
  const char* header;
};

// Reads the file as its writer sees it, for its own keys: its text (valid
// until the next call here) and length; a file over CONF_KEEP_MAX bytes gives
// its whole lines within that size; a missing or unreadable one gives none.
const char* conf_keep_read(const char* path, u64* length);
// Whether the file may be rewritten: CONF_KEEP_OK when it is missing or is a
// readable regular file of at most CONF_KEEP_MAX bytes.
ConfKeepResult conf_keep_check(const char* path);
// Replaces the file (lib/base/replace.h, counted in file_write_count) with the
// writer's lines (own_len bytes, each line ended by a line feed) followed by
// the lines of the file on disk it does not own.
ConfKeepResult conf_keep_rewrite(const char* path, const char* own, u64 own_len, const ConfOwned& owned);
// The same on texts: the new text into out (at most cap bytes); its length,
// or CONF_KEEP_NO_ROOM when it does not fit.
constexpr u64 CONF_KEEP_NO_ROOM = ~0ull;
u64 conf_keep_compose(const char* own, u64 own_len, const char* old, u64 old_len, const ConfOwned& owned, char* out,
                      u64 cap);
