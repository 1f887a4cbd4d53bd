/*
 * Fetches two status answers from the settings service, reads their key=value lines and composes
 * from them the texts the update page shows. Everything ends up in the shared update_page, which
 * the layout only reads. An answer that did not come still goes through the same two functions,
 * which then show the bus message and clear the other lines instead of leaving old state. The raw
 * channel and automatic-update words are kept as well, because the toggle works out the opposite
 * value from them.
 */
#include "kernel/user/settings/pages/update_data.h"

#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/msg.h"
#include "lib/base/trace.h"

UpdatePage update_page;

namespace {

constexpr u64 SHORT_FIELD = 24;
constexpr u64 TIME_FIELD = 40;
constexpr u64 BUSY_FIELD = 8;
constexpr u64 LONG_FIELD = 100;
constexpr const char* STATUS_COMMAND = "call settings.update.status";
constexpr const char* SYSTEM_STATUS_COMMAND = "call settings.update.sysstatus";

// Accepts two spellings of on; any other text, the empty one included, counts as off.
bool switched_on(const char* text) { return str_equal(text, "true") || str_equal(text, "ja"); }

// The catalogue text of a phase key, or the composed key itself.
void phase_append(TextLine& l, const char* prefix, const char* phase) {
  char key[UPDATE_PHASE_KEY];
  u64 n = text_append_bounded(key, 0, sizeof key, prefix);
  text_append_bounded(key, n, sizeof key, phase);
  l.key(key);
}

const char* unanswered_key(BusResult r) { return r == BUS_TIMEOUT ? "settings.bus.slow" : "settings.bus.nobus"; }

}  // namespace

// The match is at the start of the line, so "there=5" is not taken for "here=". With the prefix
// "channel=", the line "channel=test" leaves "test" in the buffer.
bool update_line_value(const char* line, const char* prefix, char* buf, u64 cap) {
  if (!str_starts_with(line, prefix)) return false;
  str_copy_bounded(buf, line + str_len(prefix), cap);
  return true;
}

void update_statuses_load() {
  if (!bus_connect()) {
    update_status_take(BUS_NO_BUS);
    system_update_status_take(BUS_NO_BUS);
    return;
  }
  // Both requests go out before either answer is read: the page waits for
  // the service once.
  bus_batch_begin();
  bus_begin(STATUS_COMMAND);
  u64 status = bus_batch_send();
  bus_begin(SYSTEM_STATUS_COMMAND);
  u64 system = bus_batch_send();
  bus_batch_collect(BUS_CALL_TIMEOUT);
  // bus_answer_line is given no request number, so the first answer is parsed completely before
  // the second is taken.
  update_status_take(bus_batch_take(status));
  system_update_status_take(bus_batch_take(system));
}

void update_status_take(BusResult r) {
  UpdatePage& u = update_page;
  // These values stand for fields the answer leaves out: version "0", no time of a last check, an
  // empty phase.
  char here[SHORT_FIELD] = "0", there[SHORT_FIELD] = "0", time[TIME_FIELD] = "", phase[SHORT_FIELD] = "";
  // Cleared before the result is tested, so a failed request does not leave the words of an
  // earlier answer for the toggle.
  u.channel_text[0] = 0;
  u.auto_text[0] = 0;
  u.busy = 0;
  if (r != BUS_OK) {
    status_line_set(u.version_line, unanswered_key(r), nullptr);
    u.check_line[0] = 0;
    u.phase_line[0] = 0;
    return;
  }
  char line[UPDATE_ANSWER_LINE];
  for (u64 i = 1; bus_answer_line(i, line, sizeof line); i++) {
    update_line_value(line, "here=", here, sizeof here);
    update_line_value(line, "there=", there, sizeof there);
    update_line_value(line, "time=", time, sizeof time);
    update_line_value(line, "phase=", phase, sizeof phase);
    update_line_value(line, "channel=", u.channel_text, sizeof u.channel_text);
    update_line_value(line, "auto=", u.auto_text, sizeof u.auto_text);
    char busy[BUSY_FIELD] = "";
    if (update_line_value(line, "busy=", busy, sizeof busy)) u.busy = text_decimal_prefix(busy, str_len(busy), nullptr);
  }
  text_line(u.version_line, UPDATE_LINE)
      .key("settings.upd.ver").text(here).text(" | ")
      .key("settings.upd.chan").text(u.channel_text).text(" | ")
      .key("settings.upd.auto").key(switched_on(u.auto_text) ? "settings.upd.on" : "settings.upd.off");
  TextLine check = text_line(u.check_line, UPDATE_LINE);
  check.key("settings.upd.last");
  if (time[0] == 0) {
    check.key("settings.upd.never");
  } else {
    check.text(time);
  }
  // A server version of 0, which is also the default without a "there=" line, leaves this part
  // out.
  if (text_decimal_prefix(there, str_len(there), nullptr) != 0) check.text(" | ").key("settings.upd.srv").text(there);
  TextLine ph = text_line(u.phase_line, UPDATE_LINE);
  phase_append(ph, "settings.upd.phase.", phase);
  if (u.busy != 0) ph.text(" | ").key("settings.upd.busy");
  trace_text("settings: update page here=");
  trace_text(here);
  trace_text(" phase=");
  trace_text(phase);
  trace_text(" channel=");
  trace_text(u.channel_text);
  trace_pair(" busy=", (i64)u.busy);
  trace_newline();
}

void system_update_status_take(BusResult r) {
  UpdatePage& u = update_page;
  // Unlike the application's versions these start empty, since they are shown as text and not
  // tested as numbers.
  char ver[LONG_FIELD] = "", here[SHORT_FIELD] = "", there[SHORT_FIELD] = "", commit[SHORT_FIELD] = "";
  char phase[SHORT_FIELD] = "", channel[SHORT_FIELD] = "", note[LONG_FIELD] = "";
  u.sys_notes[0] = 0;
  if (r != BUS_OK) {
    status_line_set(u.sys_version_line, unanswered_key(r), nullptr);
    u.sys_phase_line[0] = 0;
    return;
  }
  // One writer stays open over the whole loop, so notes are appended in the order of the answer;
  // its line break makes each a row of the page's list.
  TextLine notes = text_line(u.sys_notes, UPDATE_NOTES);
  char line[UPDATE_ANSWER_LINE];
  for (u64 i = 1; bus_answer_line(i, line, sizeof line); i++) {
    update_line_value(line, "ver=", ver, sizeof ver);
    update_line_value(line, "here=", here, sizeof here);
    update_line_value(line, "there=", there, sizeof there);
    update_line_value(line, "commit=", commit, sizeof commit);
    update_line_value(line, "phase=", phase, sizeof phase);
    update_line_value(line, "channel=", channel, sizeof channel);
    if (update_line_value(line, "note=", note, sizeof note)) notes.text(note).text("\n");
  }
  // Nothing written means that no note came; the list then shows one row saying so.
  if (notes.pos == 0) notes.key("settings.upd.sys.none").text("\n");
  TextLine v = text_line(u.sys_version_line, UPDATE_LINE);
  v.key("settings.upd.sys.ver");
  // A version name is preferred; the build number stands in when the answer has none.
  if (ver[0] != 0) {
    v.text(ver);
  } else {
    v.key("settings.upd.sys.build").text(here);
  }
  v.text(" | ").key("settings.upd.sys.chan").text(channel);
  TextLine ph = text_line(u.sys_phase_line, UPDATE_LINE);
  phase_append(ph, "settings.upd.sys.phase.", phase);
  // Only the first letter is tested: a phase beginning with 'a' also shows the build and commit on
  // offer.
  if (phase[0] == 'a') ph.text(" | ").key("settings.upd.sys.build").text(there).text(" | ").text(commit);
  trace_text("settings: system update here=");
  trace_text(here);
  trace_text(" phase=");
  trace_text(phase);
  trace_text(" there=");
  trace_text(there);
  trace_pair(" notes=", (i64)str_len(u.sys_notes));
  trace_newline();
}

// Flips against the words last read and leaves update_page as it is, so the page shows the change
// after the next load of the statuses. A channel other than "test", even an empty one, becomes
// "test".
BusResult update_setting_toggle(u64 which) {
  const UpdatePage& u = update_page;
  BusResult r;
  if (which == UPDATE_TOGGLE_CHANNEL) {
    r = bus_set_key("update.channel", str_equal(u.channel_text, "test") ? "stable" : "test");
  } else {
    r = bus_set_key("update.auto", switched_on(u.auto_text) ? "false" : "true");
  }
  // These keys have no file of their own to fall back on: the page says
  // that the service could not be reached.
  if (r == BUS_NO_BUS) bus_status_set("settings.bus.nobus", nullptr);
  return r;
}
