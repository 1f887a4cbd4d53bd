/*
 * Compares the kernel's change count for a file with the count last taken. file_watch_start must
 * come first, as it sets the number to compare with.
 */
#include "lib/base/file_watch.h"

#include "lib/base/sys.h"

namespace {

i64 changes(const FileWatch* w) { return sys_call(KSYS_FILE_WATCH, FILE_WATCH_CHANGES, (u64)w->id); }

}  // namespace

bool file_watch_start(FileWatch* w, const char* path) {
  w->id = -1;
  w->seen = 0;
  i64 id = sys_call(KSYS_FILE_WATCH, FILE_WATCH_ADD, (u64)path);
  if (sys_failed(id)) return false;
  w->id = id;
  i64 n = changes(w);
  if (sys_failed(n)) {
    w->id = -1;
    return false;
  }
  w->seen = (u64)n;
  return true;
}

bool file_watch_changed(FileWatch* w) {
  if (w->id < 0) return true;
  i64 n = changes(w);
  if (sys_failed(n)) return true;
  if ((u64)n == w->seen) return false;
  // Taken before the caller reads the file, so a change during that read shows at the next look.
  w->seen = (u64)n;
  return true;
}

bool file_watch_pending(const FileWatch* w) {
  if (w->id < 0) return false;
  i64 n = changes(w);
  return !sys_failed(n) && (u64)n != w->seen;
}
