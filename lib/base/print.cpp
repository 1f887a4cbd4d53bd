#include "lib/base/print.h"

#include "lib/base/sys.h"
#include "lib/base/text.h"

void print_bytes(const void* buf, u64 len) {
  const u8* p = (const u8*)buf;
  while (len > 0) {
    i64 r = sys_write(1, p, len);
    if (sys_failed(r) || r == 0) return;
    p += r;
    len -= (u64)r;
  }
}

void print_str(const char* text) { print_bytes(text, str_len(text)); }

void print_int(i64 n) {
  char buf[24];
  u64 len = text_append_int_bounded(buf, 0, sizeof buf, n);
  print_bytes(buf, len);
}

void print_newline() { print_bytes("\n", 1); }
