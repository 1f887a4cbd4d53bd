/*
 * Prints UI trace output while trace_on is set. trace_init sets it from a marker file or an
 * argument and also picks the start page; with it off, the printers do nothing.
 */
#include "lib/base/trace.h"

#include "lib/base/print.h"
#include "lib/base/file.h"
#include "lib/base/line_compose.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

bool trace_on = false;
u64 trace_start_page = 0;

void trace_init(const ArgVector* args) {
  if (file_marker_present("/etc/uitrace")) trace_on = true;
  for (u64 i = 1; i < args->count; i++) {
    const char* a = args->args[i];
    if (!a) continue;
    if (str_equal(a, "debug")) trace_on = true;
    if (str_starts_with(a, "page=")) {
      u64 page = str_to_uint(a + 5);
      // A page of 19 or more leaves the earlier value, while "page=" without digits selects 0.
      if (page < TRACE_PAGE_LIMIT) trace_start_page = page;
    }
  }
}

void trace_text(const char* text) {
  if (trace_on) print_str(text);
}

void trace_escaped(const char* bytes, u64 count) {
  if (!trace_on) return;
  constexpr u64 CHUNK = 64;  // escaped, at most four times as long
  char line[4 * CHUNK + 1];
  LineBuf l{line, sizeof line, sizeof line - 1, sizeof line - 1, 0};
  // Each chunk is composed from position 0 again, so 150 bytes are printed as 64, 64 and 22.
  for (u64 done = 0; done < count; done += CHUNK) {
    u64 n = count - done < CHUNK ? count - done : CHUNK;
    print_bytes(line, line_append_escaped(l, 0, bytes + done, n));
  }
}

void trace_number(i64 value) {
  if (trace_on) print_int(value);
}

void trace_pair(const char* key, i64 value) {
  if (!trace_on) return;
  print_str(key);
  print_int(value);
}

void trace_newline() {
  if (trace_on) print_newline();
}
