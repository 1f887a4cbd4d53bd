// The lines of a key=value file that a writer of that file does not write
// itself: /etc/taskbar.conf and /etc/theme.conf are rewritten whole by this
// program, yet other programs and people add keys to them, which must
// survive the rewrite.
#pragma once
#include <span>

#include "lib/base/types.h"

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
