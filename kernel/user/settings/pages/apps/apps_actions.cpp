// The apps page's actions through the sibling programs: a change of rights
// and a stop through /bin/apprights, a removal through /bin/tuq. Each writes
// its diagnostic line to standard output, always, and leaves its result in
// the apps status line.
#include "kernel/user/settings/pages/apps/apps_data.h"

#include "lib/base/line_compose.h"
#include "lib/base/rights.h"
#include "lib/base/text.h"

namespace {

constexpr u64 DIAG_SLOT = 160;
constexpr u64 STOP_COUNT_AT = 16;  // "apprights: stop " is followed by the count
char diag[DIAG_SLOT];
constexpr LineBuf DIAG{diag, DIAG_SLOT, DIAG_SLOT - 1, DIAG_SLOT - 1, LINE_WHOLE_CHARS};

u64 diag_start(const char* what, const char* name) { return line_append(DIAG, line_append(DIAG, 0, what), name); }

u64 diag_number(u64 p, const char* key, i64 value) { return line_append_int(DIAG, line_append(DIAG, p, key), value); }

}  // namespace

void apps_diag_named(const char* what, const char* name) { line_write(DIAG, diag_start(what, name)); }

void apps_rights_set(u64 i, u64 mask) {
  // The name is copied first: the table is rebuilt by the refresh.
  char name[APPS_NAME_SLOT];
  str_copy_bounded(name, apps_table.apps[i].name, sizeof name);
  const char* argv[APPS_SET_ARGS_MAX];
  u64 argc = 0;
  argv[argc++] = APPS_TOOL;
  argv[argc++] = "set";
  argv[argc++] = name;
  for (u64 b = 0; b < RIGHT_COUNT; b++)
    if ((mask >> b & 1) != 0) argv[argc++] = right_name_at(b);
  i64 rc = apps_tool_run(APPS_TOOL, argv, argc);
  apps_output_read();
  bool not_saved = apps_output_contains("not saved");
  apps_refresh();
  // Success is judged by the rights the tool lists afterwards, not by its
  // exit code.
  u64 found = apps_find(name);
  u64 result = found == APPS_NONE ? 0 : apps_table.apps[found].granted;
  u64 p = diag_start("settings: apps set ", name);
  p = diag_number(p, " mask=", (i64)result);
  p = diag_number(p, " rc=", rc);
  p = diag_number(p, " saved=", not_saved ? 0 : 1);
  line_write(DIAG, p);
  if (result != mask) {
    apps_status_set("settings.apps.fail");
  } else {
    apps_status_set(not_saved ? "settings.apps.nosave" : "settings.apps.ok");
  }
}

void apps_stop(u64 i) {
  char name[APPS_NAME_SLOT];
  str_copy_bounded(name, apps_table.apps[i].name, sizeof name);
  const char* argv[] = {APPS_TOOL, "stop", name};
  i64 rc = apps_tool_run(APPS_TOOL, argv, 3);
  u64 n = apps_output_read();
  u64 killed = 0;  // a count past 64 bits is refused: 0
  if (n > STOP_COUNT_AT) text_decimal_fits(apps_table.tool_output + STOP_COUNT_AT, n - STOP_COUNT_AT, &killed, nullptr);
  u64 p = diag_start("settings: apps stop ", name);
  p = diag_number(p, " rc=", rc);
  p = diag_number(p, " killed=", (i64)killed);
  line_write(DIAG, p);
  apps_status_set(rc != 0 ? "settings.apps.fail" : "settings.apps.ok");
  apps_refresh();
}

void apps_uninstall(u64 i) {
  char name[APPS_NAME_SLOT];
  str_copy_bounded(name, apps_table.apps[i].name, sizeof name);
  const char* argv[] = {APPS_REMOVER, "remove", name};
  i64 rc = apps_tool_run(APPS_REMOVER, argv, 3);
  line_write(DIAG, diag_number(diag_start("settings: apps uninstall ", name), " rc=", rc));
  // Whatever the result, the page returns to the list.
  apps_table.selected = APPS_NONE;
  apps_table.uninstall_armed = 0;
  apps_refresh();
  apps_status_set(rc != 0 ? "settings.apps.fail" : "settings.apps.ok");
}
