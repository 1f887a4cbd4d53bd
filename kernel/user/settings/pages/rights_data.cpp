/*
 * Turns the answer to a "rights" request into the texts and row memory that the page shows, and
 * sends the commands that change those rights. rights_page_load sorts the answer lines by their
 * first two letters into the rules table, the clients table or the note. The row functions append
 * a line to a table and remember the rule id or client name under the same index as the row.
 * Revoke and block look up that memory by the selected row, so a load has to come before them.
 * Their outcome, like the grant's, goes to the status through rights_answer_show.
 */
#include "kernel/user/settings/pages/rights_data.h"

#include "kernel/user/settings/text_line.h"
#include "lib/base/msg.h"
#include "lib/base/trace.h"

RightsPage rights;

namespace {

constexpr u64 RULE_FROM = 5;     // after "rule "
constexpr u64 CLIENT_FROM = 7;   // after "client "
constexpr u64 DRY_FROM = 9;      // after "dryfirst "
constexpr u64 LEFT_FROM = 5;     // after "left="

// The next word of a rule line: up to a blank or the end, at most 46 bytes;
// the rest of a longer word is the next word. One blank after a word is
// passed over; past the end every word is empty.
void next_word(const char** at, char out[RIGHTS_WORD]) {
  // With "7 deny x" the first call gives "7" and leaves the position at "deny x". Two blanks in a
  // row give an empty word, because one blank is passed over per call.
  const char* p = *at;
  u64 n = 0;
  while (*p && *p != ' ' && n < RIGHTS_WORD - 1) out[n++] = *p++;
  out[n] = 0;
  if (*p == ' ') p++;
  *at = p;
}

// Lines are matched by two letters only, so one may be shorter than its keyword. "rule 7" has 6
// bytes and gives "7" at index 5; "rule" gives an empty text instead of a pointer past its end.
const char* from(const char* line, u64 index) { return str_len(line) > index ? line + index : ""; }

// The first letter decides: "p" is permanent, "l" is a "left=" word, so "left=3600" shows 3600 and
// then the catalogue text. Everything else counts as the session, an empty word included.
void duration_append(TextLine& l, const char* word) {
  if (word[0] == 'p') {
    l.key("settings.rights.permanent");
  } else if (word[0] == 'l') {
    l.text(from(word, LEFT_FROM)).key("settings.rights.left");
  } else {
    l.key("settings.rights.session");
  }
}

}  // namespace

void rights_page_load() {
  RightsPage& r = rights;
  TextLine rules = text_line(r.rules_text, RIGHTS_TEXT);
  rules.key("settings.rights.head").text("\n");
  TextLine clients = text_line(r.clients_text, RIGHTS_TEXT);
  clients.key("settings.rights.chead").text("\n");
  TextLine note = text_line(r.note, STATUS_LINE_CAP);
  note.key("settings.rights.note");
  // The counts are cleared before the request, so after a failed one no old row can still be
  // revoked or blocked.
  r.rule_count = 0;
  r.client_count = 0;
  u64 dry_first = 0;
  bus_begin("rights");
  BusResult result = bus_call(BUS_CALL_TIMEOUT);
  if (result != BUS_OK) {
    rules.key(result == BUS_TIMEOUT ? "settings.bus.slow" : "settings.bus.nobus").text("\n");
  } else {
    char line[RIGHTS_LINE];
    for (u64 i = 1; bus_answer_line(i, line, sizeof line); i++) {
      if (str_starts_with(line, "ru")) {
        // The row function writes into the same buffer from the position given, so its result must
        // be stored back or the next row would overwrite this one.
        rules.pos = rights_rule_row(line, rules.pos);
      } else if (str_starts_with(line, "cl")) {
        clients.pos = rights_client_row(line, clients.pos);
      } else if (str_starts_with(line, "dr")) {
        // The first such client brings the label with it and later ones a comma, so without any
        // the note stays as it was.
        if (dry_first == 0) {
          note.text(" ").key("settings.rights.dryfirst").text(" ");
        } else {
          note.text(", ");
        }
        note.text(from(line, DRY_FROM));
        dry_first++;
      }
    }
    // Said only after a good answer: a failed request has put its own message in the table.
    if (r.rule_count == 0) rules.key("settings.rights.none").text("\n");
  }
  trace_pair("settings: rights rules=", (i64)r.rule_count);
  trace_pair(" clients=", (i64)r.client_count);
  trace_pair(" dryfirst=", (i64)dry_first);
  trace_pair(" rc=", (i64)result);
  trace_newline();
}

u64 rights_rule_row(const char* line, u64 pos) {
  RightsPage& r = rights;
  TextLine l{r.rules_text, RIGHTS_TEXT, pos};
  const char* at = from(line, RULE_FROM);
  char word[RIGHTS_WORD];
  next_word(&at, word);
  // The id is parsed before the buffer is reused for the next word; revoking needs it as a number.
  u64 id = text_decimal_prefix(word, str_len(word), nullptr);
  l.text(word).text("\t");
  next_word(&at, word);
  bool no_access = word[0] == 'd';  // deny and dialog rules name no access
  l.text(word).text("\t");
  next_word(&at, word);
  l.text(word).text("\t");
  next_word(&at, word);
  l.text(word).text("\t");
  next_word(&at, word);
  // A rule without access has its duration as the fifth word, already read here. The dash keeps
  // the six columns aligned; otherwise the fifth word is the access and the duration is read after
  // it.
  if (no_access) {
    l.text("-\t");
  } else {
    l.text(word).text("\t");
    next_word(&at, word);
  }
  duration_append(l, word);
  l.text("\n");
  // Rules past the 32nd are still listed, but their ids are not kept, so revoking them is answered
  // like a missing selection.
  if (r.rule_count < RIGHTS_ROWS) r.rule_ids[r.rule_count++] = id;
  return l.pos;
}

u64 rights_client_row(const char* line, u64 pos) {
  RightsPage& r = rights;
  TextLine l{r.clients_text, RIGHTS_TEXT, pos};
  const char* p = from(line, CLIENT_FROM);
  u64 n = 0;
  while (p[n] && p[n] != ' ') n++;
  l.pos = text_append_bytes_bounded(l.buf, l.pos, l.cap, p, n);
  if (r.client_count < RIGHTS_ROWS) {
    text_append_bytes_bounded(r.client_names[r.client_count], 0, RIGHTS_NAME_SLOT, p, n);
    r.client_too_long[r.client_count] = n >= RIGHTS_NAME_SLOT;
  }
  // One column for every "=": the digits right after it.
  for (p += n; *p; p++) {
    // After the name, "a=3 b=12" gives the columns 3 and 12. An "=" without digits gives an empty
    // column, so later values keep their place.
    if (*p != '=') continue;
    l.text("\t");
    u64 digits = 0;
    while (p[1 + digits] >= '0' && p[1 + digits] <= '9') digits++;
    l.pos = text_append_bytes_bounded(l.buf, l.pos, l.cap, p + 1, digits);
    // This stops on the last digit; the loop's own step then moves past it.
    p += digits;
  }
  l.text("\n");
  // Raised last, since the name and its length flag above are stored under the old count.
  if (r.client_count < RIGHTS_ROWS) r.client_count++;
  return l.pos;
}

void rights_answer_show(BusResult result) {
  RightsPage& r = rights;
  char line[RIGHTS_ANSWER_LINE];
  bus_answer_line(0, line, sizeof line);
  if (result == BUS_OK) {
    char done[RIGHTS_ANSWER_LINE];
    bus_answer_line(1, done, sizeof done);
    status_line_set(r.status, "settings.rights.done", done);
  } else if (result == BUS_NO_BUS) {
    status_line_set(r.status, "settings.bus.nobus", nullptr);
  } else if (result == BUS_TIMEOUT) {
    status_line_set(r.status, "settings.bus.slow", nullptr);
  } else {
    // A confirmation is not offered here: it reads as a refusal.
    status_line_set(r.status, "settings.bus.refused", line);
  }
  trace_pair("settings: rights answer rc=", (i64)result);
  trace_text(" line=[");
  trace_text(line);
  trace_text("]");
  trace_newline();
}

void rights_revoke_row(i64 row) {
  RightsPage& r = rights;
  // Compared unsigned: no selection (a negative row) is past the end too.
  if ((u64)row >= r.rule_count) {
    status_line_set(r.status, "settings.bus.pick", nullptr);
    return;
  }
  char command[RIGHTS_COMMAND];
  u64 n = text_append_bounded(command, 0, sizeof command, "revoke ");
  // This append takes no capacity: 7 bytes of "revoke " and at most 20 digits of a u64 fit the 48.
  text_append_decimal(command, n, r.rule_ids[row]);
  bus_begin(command);
  rights_answer_show(bus_call(BUS_CALL_TIMEOUT));
}

void rights_block_row(i64 row) {
  RightsPage& r = rights;
  if ((u64)row >= r.client_count) {
    status_line_set(r.status, "settings.bus.pick", nullptr);
    return;
  }
  // Tested after the range check, because the row indexes this array.
  if (r.client_too_long[row]) {
    status_line_set(r.status, "settings.rights.toolong", r.client_names[row]);
    return;
  }
  char command[RIGHTS_COMMAND];
  u64 n = text_append_bounded(command, 0, sizeof command, "block ");
  n = text_append_bounded(command, n, sizeof command, r.client_names[row]);
  text_append_bounded(command, n, sizeof command, " *");
  bus_begin(command);
  rights_answer_show(bus_call(BUS_CALL_TIMEOUT));
}

void rights_grant_display() {
  bus_begin(RIGHTS_GRANT_COMMAND);
  rights_answer_show(bus_call(BUS_CALL_TIMEOUT));
}
