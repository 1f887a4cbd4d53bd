/*
 * Opens pages in a fixed order: the enter hook runs while the old page is still current, then the
 * switch requests the rebuild, and the state trace comes last so that it names the new page.
 */
#include "kernel/user/settings/page_entry.h"

#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/shell_traces.h"
#include "lib/qexapp/scroll_area.h"
#include "lib/qexapp/ui_tree.h"

// A package page's values load here too, with its index, before it becomes
// current.
void page_enter(SettingsPage page) {
  const PageRow& r = page_row(page);
  if (r.enter) r.enter(page);
}

void page_switch(SettingsPage page) {
  // Choosing the current page again keeps its scroll position.
  if (page != page_table.current) scroll_area_reset(0);
  page_table.current = page;
  ui_request_rebuild();
  trace_pending = 1;
}

void page_choose(SettingsPage page) {
  if (layout_is_narrow()) page_view_shown = 1;
  page_enter(page);
  page_switch(page);
  trace_state();
}
