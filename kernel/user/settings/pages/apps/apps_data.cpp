/*
 * Builds the apps list by running a command-line tool, capturing its output and parsing each "app
 * " line into a slot of one shared table, from which the row, detail and status texts are
 * composed. Each tool run replaces the captured output, so a caller must read it before the next
 * run. A refresh refills the slots from the start, so an index holds only until then and an app is
 * found again by name. Two file watches tell when the list no longer matches the disk.
 */
#include "kernel/user/settings/pages/apps/apps_data.h"

#include <initializer_list>

#include "lib/base/file.h"
#include "lib/base/file_watch.h"
#include "lib/base/line_compose.h"
#include "lib/base/msg.h"
#include "lib/base/proc_capture.h"
#include "lib/base/rights.h"
#include "lib/base/text.h"

AppsTable apps_table;

namespace {

constexpr u64 NAME_READ_MAX = 255;  // a longer name in the list is no app's
// The 16 extra bytes cover "/apps/", the longer suffix ".prog" and the terminator, 12 in all.
constexpr u64 APP_PATH_SLOT = NAME_READ_MAX + 16;
constexpr u64 DATA_PREFIX = 5;  // a column beginning with "d" carries its number after "data="

// What may change the list: the apps folder's entries and the rights file.
struct AppsWatches {
  bool started;
  FileWatch folder;
  FileWatch rights;
};
AppsWatches watches;

// Neither a slash nor a space passes, so a name stays one path component and one column of the
// tool's line.
bool name_byte_ok(u8 c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'; }

// The decimal digits from position p of the line into *value (0 without a
// digit there); false for a number past 64 bits, which is refused.
bool digits_at(const char* line, u64 length, u64 p, u64* value) {
  *value = 0;
  return p >= length || text_decimal_fits(line + p, length - p, value, nullptr);
}

}  // namespace

// ---- Running a tool and reading its output ---------------------------------------------

i64 apps_tool_run(const char* path, const char* const* argv, u64 argc) {
  AppsTable& t = apps_table;
  ProcOutput out{t.tool_output, APPS_OUTPUT_KEEP + 1, 0};
  i64 code = proc_run_captured(path, argv, argc, nullptr, APPS_CAPTURE, &out, CAPTURE_KEEP);
  t.output_length = out.length;
  return code;
}

// Reads nothing itself: it returns the length that the last apps_tool_run stored.
u64 apps_output_read() { return apps_table.output_length; }

bool apps_output_contains(const char* text) { return str_find(apps_table.tool_output, text) >= 0; }

// ---- The list ----------------------------------------------------------------------------

bool apps_name_ok(const char* name, u64 length) {
  // A leading "-" could be taken for an option when the name is passed to a tool.
  if (length == 0 || name[0] == '-') return false;
  for (u64 i = 0; i < length; i++) {
    if (!name_byte_ok((u8)name[i])) return false;
    if (name[i] == '.' && i + 1 < length && name[i + 1] == '.') return false;
  }
  return true;
}

void apps_table_set(u64 slot, u64 column, u64 value) {
  AppEntry& a = apps_table.apps[slot];
  switch (column) {
    case APPS_COL_GRANTED: a.granted = value; break;
    case APPS_COL_DECLARED:
      // Values from APPS_NO_MANIFEST up mean there is no manifest. The declared mask is then 0,
      // and has_manifest tells this apart from a manifest that declares nothing.
      a.has_manifest = value < APPS_NO_MANIFEST ? 1 : 0;
      a.declared = a.has_manifest ? value : 0;
      break;
    case APPS_COL_CPU: a.cpu = value; break;
    case APPS_COL_WAKE: a.wake = value; break;
    case APPS_COL_SENT: a.sent = value; break;
    case APPS_COL_RECEIVED: a.received = value; break;
    case APPS_COL_DATA: a.data = value; break;
    default: break;
  }
}

// Takes the line after its "app " prefix. Only APPS_ROW_LISTED makes the caller advance its count,
// so a slot left half filled by a refused line is reused by the next one.
AppsRow apps_row_parse(const char* line, u64 length, u64 slot) {
  // A line with fewer columns shows 0 for the missing ones, never what an
  // earlier line left in the slot.
  AppEntry& a = apps_table.apps[slot];
  a = AppEntry{};
  u64 p = 0;
  while (p < length && line[p] != ' ') p++;
  // Being installed is checked before the length limit below, so only real apps are reported as
  // having too long a name.
  if (p > NAME_READ_MAX || !apps_name_ok(line, p) || !apps_installed(line, p)) return APPS_ROW_SKIPPED;
  if (p > APPS_NAME_MAX) return APPS_ROW_TOO_LONG;
  for (u64 i = 0; i < p; i++) a.name[i] = line[i];
  a.name[p] = 0;
  for (u64 column = 0; column < APPS_COLUMNS && p < length; column++) {
    while (p < length && line[p] == ' ') p++;
    u64 value = 0;
    // For "data=12" the number is read five bytes on, at "12". One number that does not fit 64
    // bits drops the whole row.
    if (!digits_at(line, length, p < length && line[p] == 'd' ? p + DATA_PREFIX : p, &value)) return APPS_ROW_SKIPPED;
    apps_table_set(slot, column, value);
    while (p < length && line[p] != ' ') p++;
  }
  return APPS_ROW_LISTED;
}

// For "calc" it looks for the folder /apps/calc.ivp, then writes the second suffix over the first
// and looks for /apps/calc.prog. The name need not be terminated, and the length check keeps it
// inside the path buffer.
bool apps_installed(const char* name, u64 length) {
  char path[APP_PATH_SLOT];
  if (length > NAME_READ_MAX) return false;
  u64 base = text_append_bounded(path, 0, sizeof path, "/apps/");
  for (u64 i = 0; i < length; i++) path[base++] = name[i];
  path[base] = 0;
  text_append_bounded(path, base, sizeof path, ".ivp");
  if (dir_exists(path)) return true;
  text_append_bounded(path, base, sizeof path, ".prog");
  return dir_exists(path);
}

// True also when nothing has been listed successfully, or when a watch is not active, since
// changes could then go unnoticed.
bool apps_list_stale() {
  if (apps_table.listed == 0 || !watches.started) return true;
  for (const FileWatch* w : {&watches.folder, &watches.rights})
    if (!file_watch_active(w) || file_watch_pending(w)) return true;
  return false;
}

// Narrower than apps_list_stale: only a change that a watch has seen counts, not a failed run or
// an inactive watch.
bool apps_list_changed() {
  return watches.started && (file_watch_pending(&watches.folder) || file_watch_pending(&watches.rights));
}

// The order matters. The watches start before the first run, and pending changes are taken before
// the tool runs, so a change made during the run stays pending and the next look refreshes again.
// Taking them afterwards would lose it.
void apps_refresh() {
  AppsTable& t = apps_table;
  if (!watches.started) {
    watches.started = true;
    file_watch_start(&watches.folder, APPS_FOLDER);
    file_watch_start(&watches.rights, APPS_RIGHTS_FILE);
  }
  // Changes seen until now are in the list this run reads.
  file_watch_changed(&watches.folder);
  file_watch_changed(&watches.rights);
  t.refresh_due = 0;
  t.count = 0;
  t.cpu_sum = 0;
  t.names_too_long = 0;
  const char* argv[] = {APPS_TOOL, "list"};
  // A failed run is tried again at the next look.
  t.listed = apps_tool_run(APPS_TOOL, argv, 2) == 0 ? 1 : 0;
  u64 length = apps_output_read();
  const char* out = t.tool_output;
  // Stops once the table is full; later lines are not looked at, not even to count names that are
  // too long.
  for (u64 p = 0; p < length && t.count < APPS_MAX;) {
    u64 end = p;
    while (end < length && out[end] != '\n') end++;
    u64 n = end - p;
    if (n > 4 && out[p] == 'a' && out[p + 1] == 'p' && out[p + 2] == 'p' && out[p + 3] == ' ') {
      AppsRow row = apps_row_parse(out + p + 4, n - 4, t.count);
      if (row == APPS_ROW_LISTED) {
        t.cpu_sum += t.apps[t.count].cpu;
        t.count++;
      } else if (row == APPS_ROW_TOO_LONG) {
        t.names_too_long++;
      }
    }
    p = end + 1;
  }
  // The row texts wait until all lines are parsed, because each percentage needs the complete
  // cpu_sum.
  for (u64 i = 0; i < t.count; i++) apps_row_text(i);
  if (t.selected == APPS_NONE) return;
  // The selected app may have moved to another slot, so it is looked up by name. If it is gone,
  // the armed removal is dropped with the selection.
  t.selected = apps_find(t.selected_name);
  if (t.selected == APPS_NONE) t.uninstall_armed = 0;
}

// The search runs to the end, so the last of several equal names wins.
u64 apps_find(const char* name) {
  u64 found = APPS_NONE;
  for (u64 i = 0; i < apps_table.count; i++)
    if (str_equal(apps_table.apps[i].name, name)) found = i;
  return found;
}

const char* apps_name_slot(u64 i) { return i < APPS_MAX ? apps_table.apps[i].name : ""; }

u64 apps_cpu_percent(u64 i) {
  u64 sum = apps_table.cpu_sum;
  // Rounded down: 30 of a sum of 120 gives 25, and three equal apps show 33 each. The zero test
  // avoids a division by zero when no listed app used the processor.
  return sum == 0 ? 0 : apps_table.apps[i].cpu * 100 / sum;
}

// A shift by 64 or more is undefined, hence the bound on the bit.
bool apps_right_granted(u64 i, u64 bit) { return bit < 64 && (apps_table.apps[i].granted >> bit & 1) != 0; }

// ---- Texts ---------------------------------------------------------------------------------

void apps_row_text(u64 i) {
  // Gives the name, " - ", the processor label with a share such as "25%", " - ", then the network
  // label with sent/received.
  const AppEntry& a = apps_table.apps[i];
  LineBuf l = line_text_buf(apps_table.row_texts[i], APPS_ROW_TEXT_SLOT);
  u64 p = line_append(l, line_append(l, 0, a.name), " - ");
  p = line_append(l, line_append(l, p, msg_text("settings.apps.lcpu")), " ");
  p = line_append(l, line_append_decimal(l, p, apps_cpu_percent(i)), "%");
  p = line_append(l, line_append(l, p, " - "), msg_text("settings.apps.lnet"));
  p = line_append_decimal(l, line_append(l, p, " "), a.sent);
  line_append_decimal(l, line_append(l, p, "/"), a.received);
}

// The labels are stored inside the row texts, so they must be composed again when the message
// language changes; the tool is not run for this.
void apps_retext() {
  for (u64 i = 0; i < apps_table.count; i++) apps_row_text(i);
}

// The detail buffers are shared by all apps and hold the texts of the app composed last.
void apps_detail_texts(u64 i) {
  const AppEntry& a = apps_table.apps[i];
  LineBuf d[APPS_DETAIL_LINES];
  for (u64 k = 0; k < APPS_DETAIL_LINES; k++) d[k] = line_text_buf(apps_table.detail[k], APPS_DETAIL_SLOT);
  line_append(d[0], 0, a.name);
  // The battery line shows the app's share of the processor.
  u64 p = line_append(d[1], line_append(d[1], 0, msg_text("settings.apps.lbat")), " ");
  line_append(d[1], line_append_decimal(d[1], p, apps_cpu_percent(i)), "%");
  p = line_append(d[2], line_append(d[2], 0, msg_text("settings.apps.lwake")), " ");
  line_append_decimal(d[2], p, a.wake);
  p = line_append(d[3], line_append(d[3], 0, msg_text("settings.apps.lsent")), " ");
  line_append_decimal(d[3], line_append(d[3], line_append_decimal(d[3], p, a.sent), " / "), a.received);
  line_append(d[4], 0, msg_text(a.data != 0 ? "settings.apps.data1" : "settings.apps.data0"));

  LineBuf note = line_text_buf(apps_table.rights_note, APPS_RIGHTS_NOTE_SLOT);
  if (a.has_manifest == 0) {
    line_append(note, 0, msg_text("settings.apps.noman"));
    return;
  }
  p = line_append(note, 0, msg_text("settings.apps.nodecl"));
  // notify is left out: the page always shows its switch, disabled when the
  // manifest does not declare it.
  for (u64 b = 0; b < RIGHT_COUNT; b++) {
    // With a declared mask of 5, bits 0 and 2 are skipped and the name of bit 1 is added, unless
    // that is the notify right.
    if (b == APPS_RIGHT_NOTIFY || (a.declared >> b & 1) != 0) continue;
    p = line_append(note, line_append(note, p, " "), right_name_at(b));
  }
}

// The message is looked up now and stored as text, so apps_retext does not translate a status
// already shown.
void apps_status_set(const char* key) {
  line_append(line_text_buf(apps_table.status, APPS_STATUS_SLOT), 0, msg_text(key));
}
