#include "lib/base/proc_capture.h"

#include "lib/base/file.h"
#include "lib/base/proc.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {

constexpr u64 SEEK_SET_ = 0;
constexpr i64 STDIN = 0;
constexpr i64 STDOUT = 1;

// A pipe whose read end will be the program's standard input, the text and a
// line feed already in it; -1 when no pipe can be made or the text does not
// go in whole. Both ends are closed in a started program: only the copy
// made its standard input reaches it.
i64 stdin_pipe(const char* text) {
  i32 ends[2] = {-1, -1};
  if (sys_failed(sys_call(SYS_PIPE2, (u64)ends, O_CLOEXEC_))) return -1;
  bool ok = fd_write_full(ends[1], text, str_len(text)) && fd_write_full(ends[1], "\n", 1);
  sys_close(ends[1]);
  if (!ok) {
    sys_close(ends[0]);
    return -1;
  }
  return ends[0];
}

// Puts fd in the place of the standard descriptor; the kept original (closed
// in a started program), or -1.
i64 redirect(i64 fd, i64 standard) {
  constexpr u64 ABOVE_STANDARD = 3;
  i64 kept = sys_call(SYS_FCNTL, (u64)standard, F_DUPFD_CLOEXEC_, ABOVE_STANDARD);
  if (sys_failed(kept)) return -1;
  if (sys_failed(sys_call(SYS_DUP2, (u64)fd, (u64)standard))) {
    sys_close(kept);
    return -1;
  }
  return kept;
}

void restore(i64 kept, i64 standard) {
  if (kept < 0) return;
  sys_call(SYS_DUP2, (u64)kept, (u64)standard);
  sys_close(kept);
}

// The folder of a path, made when missing; the result is not looked at (a
// folder that cannot be made shows when the file is created in it).
void parent_make(const char* path) {
  char dir[PROC_CAPTURE_PATH_MAX];
  u64 n = str_copy_bounded(dir, path, sizeof dir);
  while (n > 0 && dir[n - 1] != '/') n--;
  if (n <= 1) return;  // the top folder
  dir[n - 1] = 0;
  dir_make(dir, PROC_CAPTURE_DIR_MODE);
}

// The capture file made afresh, open for writing and reading back: its
// descriptor, or a raw failure. An earlier file under the name goes first;
// when it cannot, the exclusive create fails rather than reuse it.
i64 capture_create(const char* path) {
  if (str_len(path) >= PROC_CAPTURE_PATH_MAX) return -ERR_NAMETOOLONG;
  parent_make(path);
  sys_call(SYS_UNLINK, (u64)path);
  return sys_open(path, O_RDWR_ | O_CREAT_ | O_EXCL_ | O_NOFOLLOW_ | O_CLOEXEC_, PROC_CAPTURE_FILE_MODE);
}

// Reads the capture back into out: the whole output, or when it is longer
// than the buffer, the lines that fit whole.
void read_back(i64 capture, u64 size, ProcOutput* out) {
  if (out->cap == 0 || sys_failed(sys_call(SYS_LSEEK, (u64)capture, 0, SEEK_SET_))) return;
  u64 room = out->cap - 1;
  i64 got = fd_read_full(capture, out->text, size < room ? size : room);
  u64 n = sys_failed(got) ? 0 : (u64)got;
  if (size > room) {
    out->cut = true;
    while (n > 0 && out->text[n - 1] != '\n') n--;
  }
  out->length = n;
  out->text[n] = 0;
}

}  // namespace

i64 proc_run_captured(const char* path, const char* const* argv, u64 argc, const char* stdin_text,
                      const char* capture_path, ProcOutput* out, CaptureKeep keep) {
  out->length = 0;
  out->cut = false;
  if (out->cap > 0) out->text[0] = 0;
  i64 capture = capture_create(capture_path);
  if (sys_failed(capture)) return PROC_NO_CAPTURE;
  i64 input = stdin_text ? stdin_pipe(stdin_text) : -1;
  i64 kept_in = input >= 0 ? redirect(input, STDIN) : -1;
  i64 kept_out = redirect(capture, STDOUT);
  i64 pid = kept_out >= 0 ? sys_call(KSYS_SPAWN, (u64)path, (u64)argv, argc) : -1;
  restore(kept_out, STDOUT);
  restore(kept_in, STDIN);
  if (input >= 0) sys_close(input);
  i64 code = PROC_NOT_STARTED;
  bool drop = keep == CAPTURE_REMOVE;
  if (!sys_failed(pid) && pid > 0) {
    code = proc_wait_limited(pid, PROC_WAIT_LIMIT_MS);
    SysStat st;
    u64 size = sys_failed(sys_call(SYS_FSTAT, (u64)capture, (u64)&st)) || st.size < 0 ? 0 : (u64)st.size;
    if (code == PROC_STOPPED) {
      drop = true;  // what a stopped program left is not its whole output
    } else if (keep == CAPTURE_KEEP && size > PROC_KEEP_MAX) {
      drop = true;
      code = PROC_TOO_LARGE;
    } else {
      read_back(capture, size, out);
    }
  }
  sys_close(capture);
  if (drop) sys_call(SYS_UNLINK, (u64)capture_path);
  return code;
}
