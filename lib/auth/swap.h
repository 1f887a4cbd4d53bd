// Safe replacement of files that must not be lost (/etc/shadow, /etc/pin).
//
// The new text goes to a side file that is created empty without permission
// bits, given its mode and owner before a byte is written, and flushed to
// disk. Then the old file is renamed aside, the side file renamed into place
// and the old copy removed; a failed final rename restores the old file. A
// file under the aside name with no file under the real name is what an
// interrupted swap leaves: readers take it as the current text.
#pragma once
#include "lib/base/types.h"

constexpr u64 SIDE_WRITER_BUF = 4096;
constexpr i64 SWAP_NO_SUCH_FILE = -2;  // the raw result of a missing path

// Buffered writes into a side file; the first failure sticks.
struct SideWriter {
  i64 fd;
  u64 held;
  bool failed;
  char buf[SIDE_WRITER_BUF];
};

// Opens the current text read-only: the path, or the aside copy when only
// that exists. The descriptor; SWAP_NO_SUCH_FILE when neither exists; another
// failure when the file exists but cannot be opened or is not a regular file.
// *from_aside tells which was opened.
i64 swap_source_open(const char* path, const char* aside, bool* from_aside);

// Creates the side file (removing a stale one first, never following a link)
// and gives it the mode and owner. False when it cannot be created.
bool side_writer_open(SideWriter* w, const char* side, u32 mode, u32 uid, u32 gid);
void side_writer_put(SideWriter* w, const void* bytes, u64 n);
// Writes what is held, flushes the file to disk and closes it. True when every
// byte reached the file.
bool side_writer_close(SideWriter* w);

// Puts the side file in the place of the path as described above. True when
// the new file is in place; false leaves the old file under its name and no
// side file.
bool swap_commit(const char* path, const char* side, const char* aside);
