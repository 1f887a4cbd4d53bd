/*
 * Asks for the audit entries over the bus and lays them out as tab-separated rows in one text
 * buffer, with a summary beside it. protocol_page_load walks the answer backwards and hands each
 * entry to audit_row_append, which picks the fields out by name. The write position is passed into
 * each call and taken back from it, so the rows follow one another. When the call fails, a message
 * takes the rows' place and the summary counts zero.
 */
#include "kernel/user/settings/pages/audit_log.h"

#include <initializer_list>

#include "kernel/user/settings/text_line.h"
#include "lib/base/bus_client.h"
#include "lib/base/msg.h"
#include "lib/base/text.h"
#include "lib/base/trace.h"

ProtocolPage protocol;

namespace {

constexpr u64 ROTATIONS_FROM = 10;  // after "rotations="
constexpr u64 HUNDREDTHS = 100;     // the time field counts hundredths of a second

TextLine log_line(u64 pos) { return TextLine{protocol.log_text, AUDIT_LOG_TEXT, pos}; }

}  // namespace

void protocol_page_load() {
  ProtocolPage& p = protocol;
  TextLine l = text_line(p.log_text, AUDIT_LOG_TEXT);
  l.key("settings.log.head").text("\n");
  u64 rows = 0, rotated = 0;
  bus_begin(AUDIT_REQUEST);
  BusResult result = bus_call(BUS_CALL_TIMEOUT);
  if (result != BUS_OK) {
    l.key(result == BUS_TIMEOUT ? "settings.bus.slow" : "settings.bus.nobus").text("\n");
  } else {
    char line[AUDIT_LINE];
    u64 count = 0;
    while (bus_answer_line(count + 1, line, sizeof line)) count++;
    // The newest entry is the answer's last line: it becomes the first row.
    for (u64 i = count; i >= 1; i--) {
      bus_answer_line(i, line, sizeof line);
      if (str_starts_with(line, "t=")) {
        l.pos = audit_row_append(line, l.pos);
        rows++;
      } else if (str_starts_with(line, "ro")) {
        // For "rotations=3" n is 11 and the number is read from byte 10; with nothing after the
        // "=" the count stays 0.
        u64 n = str_len(line);
        rotated = n > ROTATIONS_FROM ? text_decimal_prefix(line + ROTATIONS_FROM, n - ROTATIONS_FROM, nullptr) : 0;
      }
    }
    if (rows == 0) l.key("settings.log.none").text("\n");
  }
  p.rows = rows;
  text_line(p.summary, AUDIT_SUMMARY).number(rows).text(" ").key("settings.log.rotated").number(rotated);
  trace_pair("settings: protocol rows=", (i64)rows);
  trace_pair(" rc=", (i64)result);
  trace_newline();
}

// A field's name counts at the start of a word only: "t=" must not be found
// inside "client=".
bool audit_field_value(const char* line, const char* name, char* buf, u64 cap) {
  // Emptied first, so a missing field leaves an empty string that audit_row_append can print
  // without checking the result.
  buf[0] = 0;
  const char* p = line;
  i64 at = str_find(p, name);
  while (at > 0 && p[at - 1] != ' ') {
    // In "client=a t=5" the first hit for "t=" is at 5, after an "n"; the search resumes at 6 and
    // finds the one after the blank, which gives "5".
    p += at + 1;
    at = str_find(p, name);
  }
  if (at < 0) return false;
  const char* v = p + at + str_len(name);
  u64 n = 0;
  while (v[n] && v[n] != ' ') n++;
  text_append_bytes_bounded(buf, 0, cap, v, n);
  return true;
}

u64 audit_word_append(u64 pos, const char* word) {
  char key[AUDIT_WORD_KEY];
  u64 k = text_append_bounded(key, 0, sizeof key, "settings.log.w.");
  text_append_bounded(key, k, sizeof key, word);
  const char* text = msg_text(key);
  // This compares pointers, not text: getting the key's own buffer back means there is no
  // translation, and the word is shown as it came.
  return log_line(pos).text(text == key ? word : text).pos;
}

u64 audit_row_append(const char* line, u64 pos) {
  TextLine l = log_line(pos);
  char number[AUDIT_NUMBER];
  if (audit_field_value(line, "t=", number, sizeof number)) {
    // The division drops the fraction: t=1234 shows as "12 s".
    l.number(text_decimal_prefix(number, str_len(number), nullptr) / HUNDREDTHS).text(" s");
  }
  l.text("\t");
  char field[AUDIT_FIELD];
  for (const char* name : {"client=", "verb=", "action="}) {
    audit_field_value(line, name, field, sizeof field);
    l.text(field).text("\t");
  }
  audit_field_value(line, "decision=", field, sizeof field);
  l.pos = audit_word_append(l.pos, field);
  l.text("\t");
  audit_field_value(line, "result=", field, sizeof field);
  l.pos = audit_word_append(l.pos, field);
  // The count joins the result's cell, with no tab before it, so the row keeps its six columns.
  if (audit_field_value(line, "count=", number, sizeof number)) l.text(" x").text(number);
  l.text("\n");
  return l.pos;
}
