#include "lib/base/program_run.h"

#include "lib/base/file.h"
#include "lib/base/proc.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {

constexpr u64 STDOUT = 1;

// The folder of a path, made when missing; the result is not looked at (a
// folder that cannot be made shows when the file is created in it).
void parent_make(const char* path) {
  char dir[CAPTURE_PATH_MAX];
  u64 n = str_copy_bounded(dir, path, sizeof dir);
  while (n > 0 && dir[n - 1] != '/') n--;
  if (n <= 1) return;  // the top folder
  dir[n - 1] = 0;
  dir_make(dir, CAPTURE_DIR_MODE);
}

}  // namespace

i64 program_run(const char* path, const char* const* argv, u64 argc) {
  i64 pid = sys_call(KSYS_SPAWN, (u64)path, (u64)argv, argc);
  if (sys_failed(pid)) return RUN_NOT_STARTED;
  return proc_wait(pid);
}

i64 capture_file_create(const char* path) {
  if (str_len(path) >= CAPTURE_PATH_MAX) return -ERR_NAMETOOLONG;
  parent_make(path);
  sys_call(SYS_UNLINK, (u64)path);
  return sys_open(path, O_WRONLY_ | O_CREAT_ | O_EXCL_ | O_NOFOLLOW_ | O_CLOEXEC_, CAPTURE_FILE_MODE);
}

i64 program_run_captured(const char* path, const char* const* argv, u64 argc, const char* capture) {
  i64 saved = sys_call(SYS_DUP, STDOUT);
  i64 fd = capture_file_create(capture);
  if (sys_failed(fd)) {
    if (!sys_failed(saved)) sys_close(saved);
    return RUN_NO_CAPTURE;
  }
  sys_call(SYS_DUP2, (u64)fd, STDOUT);
  sys_close(fd);
  i64 pid = sys_call(KSYS_SPAWN, (u64)path, (u64)argv, argc);
  if (!sys_failed(saved)) {
    sys_call(SYS_DUP2, (u64)saved, STDOUT);
    sys_close(saved);
  }
  if (sys_failed(pid)) return RUN_NOT_STARTED;
  return proc_wait(pid);
}
