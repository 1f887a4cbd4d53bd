#include "kernel/user/settings/pages/accounts/accounts_data.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/file.h"
#include "lib/base/line_compose.h"
#include "lib/base/msg.h"
#include "lib/base/proc_capture.h"
#include "lib/base/text.h"

AccountsState accounts;

namespace {

constexpr const char* ANSWER_PREFIX = "konto: ";
constexpr u64 ANSWER_PREFIX_LEN = 7;
constexpr const char* PROVIDER_KEY = "anbieter_name";

// The line of text that begins at pos: its end (a line feed or the end).
u64 line_end(const char* text, u64 length, u64 pos) {
  while (pos < length && text[pos] != '\n') pos++;
  return pos;
}

bool bytes_at(const char* text, u64 end, u64 pos, const char* word) {
  for (u64 i = 0; word[i] != 0; i++)
    if (pos + i >= end || text[pos + i] != word[i]) return false;
  return true;
}

// Where the value of an answer line for key begins: after "konto: ", the key
// and three more bytes (" = "; the third is not looked at); 0 when the line
// is no answer for key or ends before its value could begin.
u64 answer_value_at(const char* text, u64 start, u64 end, const char* key) {
  if (!bytes_at(text, end, start, ANSWER_PREFIX)) return 0;
  u64 k = start + ANSWER_PREFIX_LEN;
  if (!bytes_at(text, end, k, key)) return 0;
  u64 after = k + str_len(key);
  if (after + 1 >= end || text[after] != ' ' || text[after + 1] != '=') return 0;
  return after + 3 <= end ? after + 3 : 0;
}

u64 copy_span(char* buf, u64 cap, const char* text, u64 from, u64 to) {
  u64 n = 0;
  for (u64 i = from; i < to && n + 1 < cap; i++) buf[n++] = text[i];
  buf[n] = 0;
  return n;
}

// Field f (from 1) of a TAB-separated line: its start and end.
void tab_field(const char* line, u64 length, u64 f, u64* from, u64* to) {
  u64 pos = 0;
  for (u64 i = 1; i < f && pos <= length; i++) {
    while (pos < length && line[pos] != '\t') pos++;
    pos++;
  }
  if (pos > length) pos = length;
  u64 end = pos;
  while (end < length && line[end] != '\t') end++;
  *from = pos;
  *to = end;
}

// The whole lines of /etc/konten in text (KONTEN_READ bytes): their length.
// A line the read cut at its end is left out.
u64 konten_read(char* text) {
  ReadStatus status = READ_FAILED;
  u64 length = read_small_file_status(KONTEN, text, KONTEN_READ, &status);
  if (status == READ_TRUNCATED)
    while (length > 0 && text[length - 1] != '\n') length--;
  return length;
}

// The row of one line of /etc/konten appended whole with its line feed, the
// list holding at most ACCOUNT_LIST_CAP - 2 bytes; false, nothing appended,
// when it does not fit.
bool row_append(u64* pos, const char* line, u64 n) {
  u64 a0, a1, b0, b1;
  tab_field(line, n, 2, &a0, &a1);
  tab_field(line, n, 5, &b0, &b1);
  u64 need = (a1 - a0) + 2 + (b1 - b0) + 1;
  if (*pos + need > ACCOUNT_LIST_CAP - 2) return false;
  char* out = accounts.account_list + *pos;
  u64 k = 0;
  for (u64 i = a0; i < a1; i++) out[k++] = line[i];
  out[k++] = ' ';
  out[k++] = ' ';
  for (u64 i = b0; i < b1; i++) out[k++] = line[i];
  out[k++] = '\n';
  *pos += k;
  return true;
}

}  // namespace

i64 run_tool_captured(const char* path, const char* const* argv, u64 argc, const char* stdin_text) {
  ProcOutput out{accounts.tool_output, ACCOUNT_TOOL_OUTPUT, 0};
  i64 code = proc_run_captured(path, argv, argc, stdin_text, KONTO_CAPTURE, &out);
  accounts.tool_output_length = out.length;
  return code;
}

i64 konto_run(const char* const* argv, u64 argc, const char* stdin_text) {
  return run_tool_captured(KONTO_PATH, argv, argc, stdin_text);
}

bool konto_arg_build(char* buf, u64 cap, const char* prefix, const char* value) {
  if (value == nullptr || value[0] == 0 || cap == 0) return false;
  buf[0] = 0;
  u64 p = text_append_bounded(buf, 0, cap, prefix);
  text_append_bounded(buf, p, cap, value);
  return true;
}

bool konto_answer_value(const char* key, char* buf, u64 cap) {
  if (cap > 0) buf[0] = 0;
  const char* t = accounts.tool_output;
  u64 length = accounts.tool_output_length;
  for (u64 start = 0; start < length;) {
    u64 end = line_end(t, length, start);
    u64 at = answer_value_at(t, start, end, key);
    if (at != 0) {
      if (cap > 0) copy_span(buf, cap, t, at, end);
      return true;
    }
    start = end + 1;
  }
  return false;
}

void konto_providers_load() {
  const char* argv[] = {KONTO_PATH, "anbieter"};
  // A tool that had to be stopped is why no provider can be chosen: the page says so.
  if (konto_run(argv, 2, nullptr) == PROC_STOPPED) accounts_status_set("konto.ui.status.stopped", nullptr);
  accounts.providers[0] = 0;
  accounts.provider_count = 0;
  const char* t = accounts.tool_output;
  u64 length = accounts.tool_output_length;
  u64 key = str_len(PROVIDER_KEY), pos = 0;
  for (u64 start = 0; start < length;) {
    u64 end = line_end(t, length, start);
    if (bytes_at(t, end, start, ANSWER_PREFIX) && bytes_at(t, end, start + ANSWER_PREFIX_LEN, PROVIDER_KEY)) {
      u64 from = start + ANSWER_PREFIX_LEN + key + 3;
      if (accounts.provider_count > 0 && pos < ACCOUNT_PROVIDERS_CAP - 2) accounts.providers[pos++] = '\n';
      for (u64 i = from; i < end && pos < ACCOUNT_PROVIDERS_CAP - 2; i++) accounts.providers[pos++] = t[i];
      accounts.providers[pos] = 0;
      accounts.provider_count++;
    }
    start = end + 1;
  }
}

void konten_list_load() {
  accounts.account_count = 0;
  accounts.account_list[0] = 0;
  char text[KONTEN_READ];
  u64 length = konten_read(text);
  u64 pos = 0;
  // The rows stop at the first that does not fit: row n stays the account of
  // line n, which konten_id_at counts.
  for (u64 start = 0; start < length;) {
    u64 end = line_end(text, length, start);
    if (end > start) {
      if (!row_append(&pos, text + start, end - start)) break;
      accounts.account_count++;
    }
    start = end + 1;
  }
  accounts.account_list[pos] = 0;
}

bool konten_id_at(u64 n, char* buf, u64 cap) {
  if (cap > 0) buf[0] = 0;
  char text[KONTEN_READ];
  u64 length = konten_read(text);
  u64 row = 0;
  for (u64 start = 0; start < length;) {
    u64 end = line_end(text, length, start);
    if (end > start) {
      if (row == n) {
        u64 stop = start;
        while (stop < end && text[stop] != '\t') stop++;
        // An id cut to the buffer would name another account, or none.
        if (stop == start || stop - start >= cap) return false;
        copy_span(buf, cap, text, start, stop);
        return true;
      }
      row++;
    }
    start = end + 1;
  }
  return false;
}

KontenWrite accounts_conf_write(const char* id, const char* target, const char* name) {
  if (target == nullptr || target[0] == 0 || id[0] == 0) return KONTEN_NOTHING;
  char line[KONTEN_CONF_LINE];
  LineBuf l{line, sizeof line, sizeof line - 1, sizeof line - 1, 0};
  u64 n = line_append(l, line_append(l, line_append(l, 0, id), " ziel="), target);
  if (name != nullptr && name[0] != 0) n = line_append(l, line_append(l, n, " name="), name);
  n = line_append(l, n, "\n");
  if (n == 0 || line[n - 1] != '\n') return KONTEN_FAILED;  // the page's line never goes in cut
  // The old text and the new line in one buffer: the kept lines move down
  // over the id's own, then the new line follows them.
  static char text[KONTEN_CONF_MAX + 1 + KONTEN_CONF_LINE];
  ReadStatus status = READ_FAILED;
  u64 length = read_small_file_status(KONTEN_CONF, text, KONTEN_CONF_MAX + 1, &status);
  if (status == READ_TRUNCATED) return KONTEN_TOO_LARGE;
  if (status == READ_FAILED) return KONTEN_FAILED;
  u64 pos = 0, id_len = str_len(id);
  for (u64 start = 0; start < length;) {
    u64 end = line_end(text, length, start);
    bool own = end > start + id_len && bytes_at(text, end, start, id) &&
               (text[start + id_len] == ' ' || text[start + id_len] == '\t');
    if (!own) {
      for (u64 i = start; i < end; i++) text[pos++] = text[i];
      text[pos++] = '\n';
    }
    start = end + 1;
  }
  for (u64 i = 0; i < n; i++) text[pos++] = line[i];
  return write_file(KONTEN_CONF, text, pos) == 1 ? KONTEN_WRITTEN : KONTEN_FAILED;
}

namespace {
// What the booking agent last said; an agent that had to be stopped said
// nothing either way.
enum BookingHeard : u8 { BOOKING_OFF, BOOKING_ON, BOOKING_STOPPED };
BookingHeard g_booking = BOOKING_OFF;
}  // namespace

void booking_state_load() {
  const char* argv[] = {BOOKING_AGENT_PATH, "v1", "hello"};
  i64 code = run_tool_captured(BOOKING_AGENT_PATH, argv, 3, nullptr);
  bool on = false;
  const char* t = accounts.tool_output;
  u64 length = accounts.tool_output_length;
  if (code == 0 && length >= 8) {
    for (u64 start = 0; start < length && !on;) {
      u64 end = line_end(t, length, start);
      on = bytes_at(t, end, start, "account\t");
      start = end + 1;
    }
  }
  g_booking = code == PROC_STOPPED ? BOOKING_STOPPED : on ? BOOKING_ON : BOOKING_OFF;
  booking_state_text();
}

void booking_state_text() {
  text_line(accounts.booking_line, BOOKING_LINE)
      .key("konto.ui.book.state")
      .key(g_booking == BOOKING_STOPPED ? "konto.ui.book.stopped"
           : g_booking == BOOKING_ON    ? "konto.ui.book.on"
                                        : "konto.ui.book.off");
}

const char* booking_result_key(const char* word, const char* reason) {
  if (str_equal(word, "ok")) return "konto.ui.book.ok";
  if (str_equal(word, "offline") || str_equal(word, "keinnetz")) return "konto.ui.book.offline";
  if (str_equal(word, "denied") || str_equal(word, "abgelehnt")) {
    bool noscope = reason != nullptr && str_equal(reason, msg_text("konto.hint.noscope"));
    return noscope ? "konto.ui.book.noscope" : "konto.ui.book.refused";
  }
  return "konto.ui.book.failed";
}

void accounts_status_set(const char* key, const char* detail) {
  TextLine l = text_line(accounts.status_line, ACCOUNTS_STATUS_LINE).key(key);
  accounts.status_detail = l.pos;
  if (detail != nullptr) l.text(detail);
  accounts.status_traced = l.pos;
}

void accounts_status_code(const char* code, const char* url) {
  TextLine l = text_line(accounts.status_line, ACCOUNTS_STATUS_LINE).key("konto.ui.status.code");
  accounts.status_detail = l.pos;
  accounts.status_traced = l.pos;
  l.text(code).text(" ").text(url);
}
