/*
 * Runs the rights tool, parses its captured output line by line and keeps the names and numbers of
 * the apps that have a folder under /apps. apps_refresh drives the work: the tool run fills
 * tool_output, each app line is parsed into the slot at count, and the slot counts only once the
 * folder check has passed. Everything lives in one global table, which a refresh overwrites in
 * place.
 */
#include "kernel/user/settings/pages/apps_table.h"

#include "lib/base/file.h"
#include "lib/base/proc_capture.h"
#include "lib/base/text.h"

AppsTable apps_table;

namespace {

constexpr u64 APP_PATH = 64;

// A declared value of 8191 is kept with has_manifest 1; 8192 and above is stored as 0 with
// has_manifest 0, so a later test of its bits finds no declared right.
void column_set(u64 i, u64 c, u64 value) {
  if (c == APPS_DECLARED) {
    apps_table.has_manifest[i] = value < APPS_NO_MANIFEST ? 1 : 0;
    if (value >= APPS_NO_MANIFEST) value = 0;
  }
  apps_table.columns[i][c] = value;
}

}  // namespace

i64 apps_tool_run(const char* path, const char* const* argv, u64 argc) {
  ProcOutput out{apps_table.tool_output, APPS_OUTPUT_CAP, 0};
  i64 code = proc_run_captured(path, argv, argc, nullptr, APPS_CAPTURE, &out);
  apps_table.tool_output_length = out.length;
  return code;
}

bool apps_name_ok(const char* name, u64 length) {
  if (length == 0 || name[0] == '-') return false;
  for (u64 i = 0; i < length; i++) {
    char c = name[i];
    bool fits = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!fits || (c == '.' && i + 1 < length && name[i + 1] == '.')) return false;
  }
  return true;
}

bool apps_row_parse(const char* line, u64 length, u64 slot) {
  u64 pos = 0;
  while (pos < length && line[pos] != ' ') pos++;
  if (!apps_name_ok(line, pos)) return false;
  u64 keep = pos < APPS_NAME_KEEP ? pos : APPS_NAME_KEEP;
  for (u64 i = 0; i < keep; i++) apps_table.names[slot][i] = line[i];
  apps_table.names[slot][keep] = 0;
  for (u64 c = 0; c < APPS_COLUMNS && pos < length; c++) {
    while (pos < length && line[pos] == ' ') pos++;
    // A column starting with 'd' has its digits five bytes in; if that lies past the line's end,
    // the value stays 0.
    u64 at = pos < length && line[pos] == 'd' ? pos + 5 : pos;
    u64 value = 0;
    while (at < length && line[at] >= '0' && line[at] <= '9') value = value * 10 + (u64)(line[at++] - '0');
    column_set(slot, c, value);
    while (pos < length && line[pos] != ' ') pos++;
  }
  return true;
}

bool apps_installed(const char* name) {
  if (!apps_name_ok(name, str_len(name))) return false;
  char path[APP_PATH];
  u64 p = text_append_bounded(path, 0, sizeof path, "/apps/");
  p = text_append_bounded(path, p, sizeof path, name);
  // The end of the name is kept so that the second suffix overwrites the first: /apps/x.ivp, then
  // /apps/x.prog.
  u64 stem = p;
  text_append_bounded(path, stem, sizeof path, ".ivp");
  if (dir_exists(path)) return true;
  text_append_bounded(path, stem, sizeof path, ".prog");
  return dir_exists(path);
}

void apps_refresh() {
  apps_table.count = 0;
  apps_table.cpu_sum = 0;
  const char* argv[] = {APPS_TOOL, "list"};
  apps_tool_run(APPS_TOOL, argv, 2);
  const char* t = apps_table.tool_output;
  u64 length = apps_table.tool_output_length;
  for (u64 start = 0; start < length && apps_table.count < APPS_MAX;) {
    u64 end = start;
    while (end < length && t[end] != '\n') end++;
    if (end - start > 4 && t[start] == 'a' && t[start + 1] == 'p' && t[start + 2] == 'p' && t[start + 3] == ' ') {
      // A refused line leaves count alone, so the next line reuses its slot; the loop's bound on
      // count keeps i below APPS_MAX.
      u64 i = apps_table.count;
      if (apps_row_parse(t + start + 4, end - start - 4, i) && apps_installed(apps_table.names[i])) {
        apps_table.cpu_sum += apps_table.columns[i][APPS_CPU];
        apps_table.count++;
      }
    }
    start = end + 1;
  }
}

const char* apps_name_slot(u64 i) { return i < APPS_MAX ? apps_table.names[i] : ""; }
