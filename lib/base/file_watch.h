// A file whose change the program hears of without reading it on a timer:
// the window server's wait for input (call 2117) ends when it changes, and
// the count of changes tells whether it may have changed since the last look.
// Where the kernel offers no watch, every look says "may have changed", and
// the caller falls back to reading the file.
#pragma once
#include "lib/base/types.h"

struct FileWatch {
  i64 id;     // watch number, -1 when there is none
  u64 seen;   // changes counted at the last look
};

// Starts watching path; false (and a watch that always says "changed") when
// the kernel cannot.
bool file_watch_start(FileWatch* w, const char* path);
// True when the file may have changed since the last call (always without a
// watch); the change counted is taken.
bool file_watch_changed(FileWatch* w);
// True when the change count moved since the last file_watch_changed, without
// taking it (false without a watch).
bool file_watch_pending(const FileWatch* w);
inline bool file_watch_active(const FileWatch* w) { return w->id >= 0; }
