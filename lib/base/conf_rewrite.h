// Rewriting a small key=value file that others write too: the writer's own
// keys get their new values, and every other line (a foreign key, a comment,
// a blank or malformed line) is kept byte for byte and in its place.
//
// A line belongs to the writer when the bytes before its first "=" are one
// of the writer's keys exactly; "# speed=50" and "xspeed=50" are foreign. The
// first line of an own key is replaced in place, later lines of the same key
// are dropped, and own keys the file lacks are appended at its end in the
// writer's order. A missing or empty file becomes the head line and the own
// keys. A file of more than CONF_REWRITE_MAX bytes, or one the rewrite would
// take past that, is not rewritten at all: nothing of it is cut or lost.
#pragma once
#include <span>

#include "lib/base/types.h"

constexpr u64 CONF_REWRITE_MAX = 4096;  // bytes of a file before and after its rewrite

// One of the writer's keys (without "=") and its new value.
struct ConfPair {
  const char* key;
  const char* value;
};

enum ConfRewrite : u8 {
  CONF_REWRITTEN = 0,
  CONF_WRITE_FAILED = 1,  // the file could not be read or replaced; it is as it was
  CONF_TOO_LARGE = 2,     // over CONF_REWRITE_MAX before or after: not rewritten
};

// The new text of the old one into out (at most cap - 1 bytes and a NUL);
// false, with out empty, when it does not fit. The head (a whole line with its
// line feed) starts a text made from nothing.
bool conf_rewrite_text(const char* old, u64 old_len, const char* head, std::span<const ConfPair> pairs, char* out,
                       u64 cap, u64* out_len);
// Reads the file, composes its new text and replaces it (lib/base/file.h's
// write_file: the old file stays whole when the write fails).
ConfRewrite conf_rewrite_file(const char* path, const char* head, std::span<const ConfPair> pairs);
