#include "lib/base/lines.h"

#include "lib/base/file.h"
#include "lib/base/sys.h"

namespace {

// Moves the unread bytes to the front and reads more; false when nothing new
// arrived.
bool refill(LineReader* r) {
  if (r->eof || r->failed) return false;
  u64 keep = r->end - r->start;
  for (u64 i = 0; i < keep; i++) r->buf[i] = r->buf[r->start + i];
  r->start = 0;
  r->end = keep;
  if (r->end >= LINE_READER_BUF - 1) return false;
  i64 got = sys_read(r->fd, r->buf + r->end, LINE_READER_BUF - 1 - r->end);
  if (sys_failed(got)) {
    r->failed = true;
    return false;
  }
  if (got == 0) {
    r->eof = true;
    return false;
  }
  r->end += (u64)got;
  return true;
}

// Drops bytes up to and including the next newline, a buffer at a time; what
// follows the newline stays for the next line.
void skip_rest_of_line(LineReader* r) {
  for (;;) {
    i64 got = sys_read(r->fd, r->buf, LINE_READER_BUF - 1);
    if (sys_failed(got)) {
      r->failed = true;
      return;
    }
    if (got == 0) {
      r->eof = true;
      return;
    }
    for (u64 i = 0; i < (u64)got; i++) {
      if (r->buf[i] != '\n') continue;
      r->start = i + 1;
      r->end = (u64)got;
      return;
    }
  }
}

}  // namespace

bool line_reader_open(LineReader* r, const char* path) {
  r->start = r->end = 0;
  r->eof = r->failed = r->skip = false;
  r->fd = file_open_regular(path);
  return !sys_failed(r->fd);
}

void line_reader_close(LineReader* r) {
  if (!sys_failed(r->fd)) sys_close(r->fd);
  r->fd = -1;
}

bool line_reader_next(LineReader* r, char** line, u64* len, bool* cut) {
  *cut = false;
  if (r->skip) {
    r->skip = false;
    skip_rest_of_line(r);
  }
  u64 scan = r->start;
  for (;;) {
    for (; scan < r->end; scan++) {
      if (r->buf[scan] == '\n') {
        *line = r->buf + r->start;
        *len = scan - r->start;
        r->buf[scan] = 0;
        r->start = scan + 1;
        return true;
      }
    }
    u64 held = r->end - r->start;
    if (held >= LINE_READER_BUF - 1) {
      // Too long: hand out what fits and skip the rest of the line.
      *line = r->buf + r->start;
      *len = held;
      *cut = true;
      r->buf[r->end] = 0;
      // The line lives in the buffer until the next call, which skips its rest.
      r->start = r->end = 0;
      r->skip = true;
      return true;
    }
    u64 offset = scan - r->start;
    if (!refill(r)) {
      if (r->end > r->start && !r->failed) {
        *line = r->buf + r->start;
        *len = r->end - r->start;
        r->buf[r->end] = 0;
        r->start = r->end;
        return true;
      }
      return false;
    }
    scan = r->start + offset;
  }
}
