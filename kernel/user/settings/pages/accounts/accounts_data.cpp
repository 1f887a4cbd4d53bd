#include "kernel/user/settings/pages/accounts/accounts_data.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/file.h"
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

// Row bytes stay below ACCOUNT_ROW_END so that the row's line feed always fits
// within the list's 1022 bytes.
constexpr u64 ACCOUNT_ROW_END = ACCOUNT_LIST_CAP - 3;
u64 list_append(u64 pos, const char* bytes, u64 n) {
  for (u64 i = 0; i < n && pos < ACCOUNT_ROW_END; i++) accounts.account_list[pos++] = bytes[i];
  return pos;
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
  konto_run(argv, 2, nullptr);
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
  u64 length = read_small_file(KONTEN, text, sizeof text);
  u64 pos = 0;
  for (u64 start = 0; start < length;) {
    u64 end = line_end(text, length, start);
    if (end > start) {
      const char* line = text + start;
      u64 n = end - start, a0, a1, b0, b1;
      tab_field(line, n, 2, &a0, &a1);
      tab_field(line, n, 5, &b0, &b1);
      pos = list_append(pos, line + a0, a1 - a0);
      if (pos + 2 <= ACCOUNT_ROW_END) pos = list_append(pos, "  ", 2);
      pos = list_append(pos, line + b0, b1 - b0);
      accounts.account_list[pos++] = '\n';
      accounts.account_count++;
    }
    start = end + 1;
  }
  accounts.account_list[pos] = 0;
}

bool konten_id_at(u64 n, char* buf, u64 cap) {
  if (cap > 0) buf[0] = 0;
  char text[KONTEN_READ];
  u64 length = read_small_file(KONTEN, text, sizeof text);
  u64 row = 0;
  for (u64 start = 0; start < length;) {
    u64 end = line_end(text, length, start);
    if (end > start) {
      if (row == n) {
        u64 stop = start;
        while (stop < end && text[stop] != '\t') stop++;
        return cap > 0 && copy_span(buf, cap, text, start, stop) > 0;
      }
      row++;
    }
    start = end + 1;
  }
  return false;
}

bool accounts_conf_write(const char* id, const char* target, const char* name) {
  if (target == nullptr || target[0] == 0) return false;
  char old[KONTEN_READ];
  u64 length = read_small_file(KONTEN_CONF, old, sizeof old);
  char text[KONTEN_CONF_WRITE];
  text[0] = 0;
  u64 pos = 0, id_len = str_len(id);
  for (u64 start = 0; start < length;) {
    u64 end = line_end(old, length, start);
    bool same_id = end > start + id_len && bytes_at(old, end, start, id) &&
                   (old[start + id_len] == ' ' || old[start + id_len] == '\t');
    if (end > start && !same_id) {
      pos = text_append_bytes_bounded(text, pos, KONTEN_CONF_WRITE, old + start, end - start);
      pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, "\n");
    }
    start = end + 1;
  }
  pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, id);
  pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, " ziel=");
  pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, target);
  if (name != nullptr && name[0] != 0) {
    pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, " name=");
    pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, name);
  }
  pos = text_append_bounded(text, pos, KONTEN_CONF_WRITE, "\n");
  return write_file(KONTEN_CONF, text, pos) == 1;
}

namespace {
bool g_booking_on = false;  // what the booking agent last said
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
  g_booking_on = on;
  booking_state_text();
}

void booking_state_text() {
  text_line(accounts.booking_line, BOOKING_LINE)
      .key("konto.ui.book.state")
      .key(g_booking_on ? "konto.ui.book.on" : "konto.ui.book.off");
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
  if (detail != nullptr) l.text(detail);
  accounts.status_traced = l.pos;
}

void accounts_status_code(const char* code, const char* url) {
  TextLine l = text_line(accounts.status_line, ACCOUNTS_STATUS_LINE).key("konto.ui.status.code");
  accounts.status_traced = l.pos;
  l.text(code).text(" ").text(url);
}
