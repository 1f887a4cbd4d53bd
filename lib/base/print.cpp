#include "lib/base/print.h"

#include "lib/base/mem.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {

constexpr i64 STDOUT = 1;
constexpr u64 REPORT_MAX = 64;

struct PrintState {
  char line[PRINT_LINE_MAX];
  u64 used;       // bytes of the line gathered so far
  u64 dropped;    // lines dropped since the output last took one
  bool part_out;  // a part of the line under way has been written
  bool cut;       // the line under way lost a part: the rest of it goes too
  bool unended;   // the output holds a line that lost its end
  bool gathering;
  u64 gathered;   // bytes of whole lines in block
  char block[PRINT_GATHER_MAX];
};
PrintState g_print;

// True when standard output takes a short write now. An output that is gone
// or broken (no reader) counts as full: a write there could stop the program.
// When the kernel cannot tell, the write is made as it always was.
bool output_ready() {
  SysPollFd p{(i32)STDOUT, POLL_OUT_, 0};
  i64 r = sys_call(SYS_POLL, (u64)&p, 1, 0);
  if (sys_failed(r)) return true;
  return r > 0 && (p.revents & POLL_OUT_) != 0 && (p.revents & (POLL_ERR_ | POLL_HUP_)) == 0;
}

// Bytes written: all of them, or fewer when the output would have waited.
u64 write_now(const char* bytes, u64 n) {
  u64 done = 0;
  while (done < n && output_ready()) {
    i64 r = sys_write(STDOUT, bytes + done, n - done);
    if (sys_failed(r) || r == 0) break;
    done += (u64)r;
  }
  return done;
}

bool report_dropped() {
  PrintState& s = g_print;
  char report[REPORT_MAX];
  u64 n = 0;
  if (s.unended) n = text_append_bounded(report, n, sizeof report, "\n");
  n = text_append_bounded(report, n, sizeof report, "base: output dropped=");
  n = text_append_int_bounded(report, n, sizeof report, (i64)s.dropped);
  n = text_append_bounded(report, n, sizeof report, "\n");
  u64 w = write_now(report, n);
  if (w == n) {
    s.dropped = 0;
    s.unended = false;
    return true;
  }
  // A report cut short is a line that lost its end, like any other.
  if (w > 0) s.unended = true;
  return false;
}

u64 lines_in(const char* bytes, u64 n) {
  u64 lines = 0;
  for (u64 i = 0; i < n; i++) lines += bytes[i] == '\n';
  return lines;
}

// The gathered lines in one write; those the output did not take are
// dropped and counted, a line cut short among them.
void flush_gathered() {
  PrintState& s = g_print;
  u64 n = s.gathered;
  s.gathered = 0;
  if (n == 0) return;
  if (s.dropped > 0 && !report_dropped()) {
    s.dropped += lines_in(s.block, n);
    return;
  }
  u64 w = write_now(s.block, n);
  if (w == n) return;
  s.dropped += lines_in(s.block + w, n - w);
  if (w > 0 && s.block[w - 1] != '\n') s.unended = true;
}

// One part of a line; ends is true when it holds the line's newline.
void emit(const char* bytes, u64 n, bool ends) {
  PrintState& s = g_print;
  if (s.gathering && ends && !s.part_out && !s.cut) {
    if (s.gathered + n > PRINT_GATHER_MAX) flush_gathered();
    mem_copy(s.block + s.gathered, bytes, n);
    s.gathered += n;
    return;
  }
  flush_gathered();  // what was gathered goes first
  if (s.cut) {
    if (ends) s.cut = false;
    return;
  }
  if (!s.part_out && s.dropped > 0 && !report_dropped()) {
    s.dropped++;
    s.cut = !ends;
    return;
  }
  u64 w = write_now(bytes, n);
  if (w == n) {
    s.part_out = !ends;
    return;
  }
  s.dropped++;
  if (s.part_out || w > 0) s.unended = true;
  s.part_out = false;
  s.cut = !ends;
}

}  // namespace

// The bytes go to the line under way a piece at a time: up to its end, the
// next newline or the end of the bytes, whichever comes first.
void print_bytes(const void* buf, u64 len) {
  PrintState& s = g_print;
  const char* p = (const char*)buf;
  while (len > 0) {
    u64 n = PRINT_LINE_MAX - s.used;
    if (n > len) n = len;
    u64 upto = 0;
    while (upto < n && p[upto] != '\n') upto++;
    bool ends = upto < n;
    if (ends) n = upto + 1;
    mem_copy(s.line + s.used, p, n);
    s.used += n;
    p += n;
    len -= n;
    if (ends || s.used == PRINT_LINE_MAX) {
      emit(s.line, s.used, ends);
      s.used = 0;
    }
  }
}

void print_str(const char* text) { print_bytes(text, str_len(text)); }

void print_int(i64 n) {
  char buf[24];
  u64 len = text_append_int_bounded(buf, 0, sizeof buf, n);
  print_bytes(buf, len);
}

void print_newline() { print_bytes("\n", 1); }

void print_drain() {
  PrintState& s = g_print;
  if (s.dropped == 0 || s.part_out) return;
  report_dropped();
}

u64 print_dropped_count() { return g_print.dropped; }

void print_gather_begin() { g_print.gathering = true; }

void print_gather_end() {
  g_print.gathering = false;
  flush_gathered();
}
