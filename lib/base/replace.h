// Replacing a file safely: the one way every writer replaces a file.
//
// The new text goes to a side file that is created empty without permission
// bits (never through a link), given its owner and mode before a byte is
// written, and flushed to disk; then it is renamed over the name. A failed
// write, flush, owner or mode change leaves the old file as it was and no
// side file. Every call works relative to a folder's descriptor (AT_FDCWD_
// for a plain path), so a writer that walked to its folder without following
// links keeps writing there.
//
// Files that must not be lost even for a moment (/etc/shadow, /etc/pin) use
// the swap: the old file is renamed aside, the side file renamed into place
// and the old copy removed; a failed final rename restores the old file. A
// file under the aside name with no file under the real name is what an
// interrupted swap leaves: readers take it as the current text. The side and
// aside names are the caller's, since stored names are fixed per file.
#pragma once
#include "lib/base/sys_abi.h"
#include "lib/base/types.h"

constexpr u64 SIDE_WRITER_BUF = 4096;
constexpr i64 SWAP_NO_SUCH_FILE = -ERR_NOENT;  // the raw result of a missing path
constexpr u32 REPLACE_OWNER_KEEP = ~0u;  // keep the old file's owner (a new file stays the writer's)
constexpr u64 REPLACE_SIDE_SUFFIX_MAX = 8;

// Buffered writes into a side file; the first failure sticks.
struct SideWriter {
  i64 dir;  // the folder the side file is in
  i64 fd;
  u64 held;
  bool failed;
  char buf[SIDE_WRITER_BUF];
};

// How the new file is made.
struct ReplaceAs {
  u32 mode;      // mode of a new file (an old file's mode is kept)
  u32 uid, gid;  // owner, or REPLACE_OWNER_KEEP for the old file's
  bool follow;   // a link at the name is looked through for the old mode and owner
};

// Opens the current text read-only: the path, or the aside copy when only
// that exists. The descriptor; SWAP_NO_SUCH_FILE when neither exists; another
// failure when the file exists but cannot be opened or is not a regular file
// (a FIFO is refused without waiting). *from_aside tells which was opened.
i64 swap_source_open(const char* path, const char* aside, bool* from_aside);

// Creates the side file in the folder (removing a stale one first, never
// following a link), gives it the owner (uid REPLACE_OWNER_KEEP: none) and
// the mode. False, with no side file left, when any step fails.
bool side_writer_open_at(SideWriter* w, i64 dir, const char* side, u32 mode, u32 uid, u32 gid);
bool side_writer_open(SideWriter* w, const char* side, u32 mode, u32 uid, u32 gid);
void side_writer_put(SideWriter* w, const void* bytes, u64 n);
// Writes what is held, flushes the file to disk and closes it. True when every
// byte reached the file.
bool side_writer_close(SideWriter* w);

// Puts the side file in the place of the path as described above. True when
// the new file is in place; false leaves the old file under its name and no
// side file.
bool swap_commit(const char* path, const char* side, const char* aside);
bool swap_commit_at(i64 dir, const char* name, const char* side, const char* aside);

// Starts replacing the name in the folder: takes the old file's mode (and
// owner, when asked) and opens the side file. Only "no such file" counts as
// a new file; any other failure to look at the old one refuses.
bool replace_begin(SideWriter* w, i64 dir, const char* name, const char* side, const ReplaceAs& as);
// Closes the side file and renames it over the name (ok false: removes it).
bool replace_end(SideWriter* w, i64 dir, const char* name, const char* side, bool ok);
// The whole replacement with bytes in memory.
bool replace_file_at(i64 dir, const char* name, const char* side, const void* bytes, u64 n, const ReplaceAs& as);
