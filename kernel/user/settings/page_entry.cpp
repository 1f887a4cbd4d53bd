#include "kernel/user/settings/page_entry.h"

#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages/power_page.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/ui_tree.h"

// The pages that load fresh data on entry; the loaders of the apps, mouse,
// update, protocol, system and rights pages join here with those pages.
void page_enter(SettingsPage page) {
  if (page == PAGE_POWER) power_conf_load();
}

void page_switch(SettingsPage page) {
  if (page != page_table.current) scroll_area_reset(0);
  page_table.current = page;
  // A package page loads its field values on entry, with the package pages.
  ui_request_rebuild();
  trace_pending = 1;
}

void page_choose(SettingsPage page) {
  if (layout_is_narrow()) page_view_shown = 1;
  page_enter(page);
  page_switch(page);
  trace_state();
}
