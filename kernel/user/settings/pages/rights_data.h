// The rights page's data: the settings service's rules and clients as two
// table texts, the dry-first clients in the note line, and the requests that
// revoke a rule, block a client or grant the assistant client the display
// settings for an hour. The outcome of each shows in the page's own status.
#pragma once
#include "lib/base/bus_client.h"
#include "lib/base/text.h"
#include "lib/base/types.h"

constexpr u64 RIGHTS_TEXT = 2048;
constexpr u64 RIGHTS_ROWS = 32;
constexpr u64 RIGHTS_NAME_SLOT = 24;    // a client name of at most 23 bytes and its NUL
constexpr u64 RIGHTS_LINE = 200;        // an answer line, read into this
constexpr u64 RIGHTS_WORD = 47;         // a word of a rule line: at most 46 bytes and its NUL
constexpr u64 RIGHTS_ANSWER_LINE = 160;
constexpr u64 RIGHTS_COMMAND = 48;      // "block ", a name and " *"
constexpr const char* RIGHTS_GRANT_COMMAND = "grant quillo settings.display.* write 3600";

struct RightsPage {
  char rules_text[RIGHTS_TEXT];  // table 36: the titles, then a row per rule
  u64 rule_ids[RIGHTS_ROWS];
  u64 rule_count;
  char clients_text[RIGHTS_TEXT];  // table 39: the titles, then a row per client
  char client_names[RIGHTS_ROWS][RIGHTS_NAME_SLOT];
  // The name is longer than its slot: the client is listed, but blocking it
  // sends nothing (a cut name would block another client).
  bool client_too_long[RIGHTS_ROWS];
  u64 client_count;
  char status[STATUS_LINE_CAP];
  char note[STATUS_LINE_CAP];
};
extern RightsPage rights;

// The rules and clients afresh; the status is left as it is, so an action's
// outcome stays visible after the reload that follows it.
void rights_page_load();
// One row of each table from an answer line; the new position.
u64 rights_rule_row(const char* line, u64 pos);
u64 rights_client_row(const char* line, u64 pos);
// The status for an action's answer.
void rights_answer_show(BusResult result);
// The actions on the row selected in a table (no selection, or a row past
// the remembered ones, says so and sends nothing).
void rights_revoke_row(i64 row);
void rights_block_row(i64 row);
void rights_grant_display();
