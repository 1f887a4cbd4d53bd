// The update page's data: the state of the application updates and of the
// system update as the settings service reports them, as the page's lines,
// and the two update settings the page flips.
#pragma once
#include "lib/base/bus_client.h"
#include "lib/base/text.h"
#include "lib/base/types.h"

constexpr u64 UPDATE_LINE = 200;
constexpr u64 UPDATE_WORD = 16;       // channel and automatic updates as reported
constexpr u64 UPDATE_NOTES = 1000;
constexpr u64 UPDATE_ANSWER_LINE = 120;
constexpr u64 UPDATE_PHASE_KEY = 48;

struct UpdatePage {
  char version_line[UPDATE_LINE];  // version, channel, automatic updates
  char check_line[UPDATE_LINE];    // last check, the server's version
  char phase_line[UPDATE_LINE];    // phase of the update run, busy
  char channel_text[UPDATE_WORD];
  char auto_text[UPDATE_WORD];
  u64 busy;
  char sys_version_line[UPDATE_LINE];  // system version or build, channel
  char sys_phase_line[UPDATE_LINE];    // phase, and the build and commit on offer
  char sys_notes[UPDATE_NOTES];        // the service's notes, one per line (list 121)
};
extern UpdatePage update_page;

// Asks the service for the application and the system update status at once
// (the page waits once) and sets the page's lines from the answers.
void update_statuses_load();
// The page's lines from the answer to a status request now read (bus_answer)
// or, failing that, from what became of it.
void update_status_take(BusResult r);
void system_update_status_take(BusResult r);
// The rest of the line after the prefix into the buffer (at most cap - 1
// bytes); false, and the buffer untouched, when the line does not begin so.
bool update_line_value(const char* line, const char* prefix, char* buf, u64 cap);
// Flips the channel (0) or automatic updates (1) through the service; the
// service's answer.
constexpr u64 UPDATE_TOGGLE_CHANNEL = 0;
constexpr u64 UPDATE_TOGGLE_AUTO = 1;
BusResult update_setting_toggle(u64 which);
