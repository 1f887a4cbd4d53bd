// The key=value files the pages write (/etc/taskbar.conf, /etc/theme.conf,
// /etc/mouse.conf, /etc/power.conf, /etc/sperre.conf): each is composed whole
// in a fixed buffer, one "key=value" line at a time, and replaces the file
// through write_file. /etc/taskbar.conf and /etc/theme.conf are rewritten
// whole by this program, yet other programs and people add keys to them,
// which must survive the rewrite: the lines of keys a writer does not write
// itself are carried over from the file on disk.
#pragma once
#include <span>

#include "kernel/user/settings/text_line.h"
#include "lib/base/types.h"

// Appends the key, the value and a line feed.
void conf_line(TextLine& c, const char* key, const char* value);
void conf_line_number(TextLine& c, const char* key, u64 value);

// Appends to out, from pos, every line of the old text that carries a key
// (the bytes before its first "=") not among the keys: a line without "=",
// a comment line (first byte "#") and a line of one of the keys are dropped.
// A kept line keeps all its bytes (a carriage return too) and gets a line
// feed. A line is appended only while pos + its length + 2 stays below
// limit; a longer one is dropped and the next lines are still looked at.
// When old_cut is set the old text is the first bytes of a longer file: its
// last line, which has no line feed, is cut and is dropped rather than
// written half. out is NUL-terminated when there is room; the new position.
u64 conf_keep_foreign_lines(const char* old, u64 old_len, bool old_cut, std::span<const char* const> keys, char* out,
                            u64 pos, u64 limit);
// The same with the old text read from the file at path into old (at most
// old_cap - 1 bytes; a missing or unreadable file keeps nothing).
u64 conf_keep_foreign_lines_of(const char* path, char* old, u64 old_cap, std::span<const char* const> keys,
                               char* out, u64 pos, u64 limit);
