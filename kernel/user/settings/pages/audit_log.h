// The audit log page's data: the settings service's last 40 audit entries as
// a six-column table (time, client, verb, action, decision, result), the
// newest first, and a summary of the entries shown and the log's rotations.
#pragma once
#include "lib/base/types.h"

constexpr u64 AUDIT_LOG_TEXT = 6144;
constexpr u64 AUDIT_SUMMARY = 120;
constexpr u64 AUDIT_LINE = 320;   // an answer line, read into this
constexpr u64 AUDIT_FIELD = 48;   // client, verb, action, decision, result
constexpr u64 AUDIT_NUMBER = 24;  // time and count
constexpr u64 AUDIT_WORD_KEY = 64;
constexpr const char* AUDIT_REQUEST = "audit 40";

struct ProtocolPage {
  char log_text[AUDIT_LOG_TEXT];  // table 41: the titles, then a row per entry
  char summary[AUDIT_SUMMARY];
  u64 rows;  // entries in the table; 0 when it holds a message row
};
extern ProtocolPage protocol;

// The entries afresh (page entry and the refresh button).
void protocol_page_load();
// The row of one entry line appended from pos; the new position.
u64 audit_row_append(const char* line, u64 pos);
// The value after the first field of that name (with its "=", at the start
// of the line or after a blank) up to the next blank; false, and an empty
// buffer, when there is no such field.
bool audit_field_value(const char* line, const char* name, char* buf, u64 cap);
// The word as the catalogue translates it ("settings.log.w." and the word),
// or as it came; the new position.
u64 audit_word_append(u64 pos, const char* word);
