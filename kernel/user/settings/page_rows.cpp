/*
 * Holds the constant table that connects the shell to the pages, and the walks that call one
 * column of it across the rows. Rows are found by position, so their order must follow
 * SettingsPage and the package row must stay last. Start-up goes through pages_start,
 * pages_load_first and pages_load_rest, in that order; after that the main loop uses pages_watch
 * and, on a theme change, pages_trace_theme. Columns a row does not name stay empty, so a walk
 * tests the pointer before calling, except where a row is known to have it.
 */
#include "kernel/user/settings/page_rows.h"

#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/accounts/accounts_page.h"
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "kernel/user/settings/pages/apps/apps_data.h"
#include "kernel/user/settings/pages/apps/apps_page.h"
#include "kernel/user/settings/pages/bridge_page.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/pages/display/display_page.h"
#include "kernel/user/settings/pages/info_page.h"
#include "kernel/user/settings/pages/language_page.h"
#include "kernel/user/settings/pages/lock_page.h"
#include "kernel/user/settings/pages/mouse_page.h"
#include "kernel/user/settings/pages/netview_page.h"
#include "kernel/user/settings/pages/network/network_page.h"
#include "kernel/user/settings/pages/package/package_page.h"
#include "kernel/user/settings/pages/password_page.h"
#include "kernel/user/settings/pages/power_page.h"
#include "kernel/user/settings/pages/presets/presets_data.h"
#include "kernel/user/settings/pages/presets/presets_page.h"
#include "kernel/user/settings/pages/protocol_page.h"
#include "kernel/user/settings/pages/rights_page.h"
#include "kernel/user/settings/pages/sync_page.h"
#include "kernel/user/settings/pages/system_page.h"
#include "kernel/user/settings/pages/time_page.h"
#include "kernel/user/settings/pages/update_page.h"

// A function because the column holds a pointer that the shell calls; apps and package pages put
// their own test there, as their answer can vary.
bool two_columns_always() { return true; }

namespace {

// Indexed by SettingsPage; the last row serves every package page.
constexpr PageRow ROWS[PAGE_BUILTIN_COUNT + 1] = {
    /* PAGE_APPEARANCE */ {.start = appearance_start,
                           .load = appearance_load,
                           .watch = appearance_watch,
                           .build = appearance_page_build,
                           .two_columns = two_columns_always,
                           .trace_theme = trace_glass,
                           .first_frame = appearance_first_frame,
                           .scroll_below = APPEARANCE_SCROLL_BELOW},
    /* PAGE_DISPLAY */ {.load = display_load,
                        .tick = display_countdown_poll,
                        .build = display_page_build,
                        .two_columns = two_columns_always,
                        .trace_names = DISPLAY_TRACE_NAMES},
    /* PAGE_TIME */ {.load = time_load, .tick = time_clock_tick, .build = time_page_build},
    /* PAGE_NETWORK */ {.load = network_load,
                        .tick = network_timers,
                        .watch = network_watch,
                        .build = network_page_build,
                        .two_columns = two_columns_always,
                        .trace_names = NETWORK_TRACE_NAMES,
                        .first_frame = network_first_frame},
    /* PAGE_PASSWORD */ {.load = password_load, .enter = lock_section_enter, .build = password_page_build},
    /* PAGE_NETVIEW */ {.load = netview_load, .build = netview_page_build},
    /* PAGE_LANGUAGE */ {.load = language_load, .build = language_page_build},
    /* PAGE_PRESETS */ {.start = presets_start,
                        .build = presets_page_build,
                        .two_columns = two_columns_always,
                        .first_frame_head = presets_first_frame_head},
    /* PAGE_ACCOUNTS */ {.load = accounts_load,
                         .build = acct_bind,
                         .two_columns = two_columns_always,
                         .trace_names = ACCOUNTS_TRACE_NAMES,
                         .trace_state = accounts_trace_state},
    /* PAGE_SYNC */ {.load = sync_load, .build = sync_page_build},
    /* PAGE_BRIDGE */ {.load = bridge_load, .build = bridge_page_build},
    /* PAGE_SYSTEM */ {.enter = system_page_enter,
                       .tick = system_page_tick,
                       .build = system_page_build,
                       .trace_names = SYSTEM_TRACE_NAMES,
                       .trace_more = system_trace_row_height},
    /* PAGE_RIGHTS */ {.enter = rights_page_enter, .build = rights_page_build, .trace_names = RIGHTS_TRACE_NAMES},
    /* PAGE_PROTOCOL */ {.enter = protocol_page_enter, .build = protocol_page_build},
    /* PAGE_UPDATE */ {.enter = update_page_enter, .build = update_page_build, .trace_names = UPDATE_TRACE_NAMES},
    /* PAGE_MOUSE */ {.enter = mouse_page_enter,
                      .tick = mouse_page_tick,
                      .build = mouse_page_build,
                      .trace_names = MOUSE_TRACE_NAMES},
    /* PAGE_POWER */ {.load = power_conf_load,
                      .enter = power_page_enter,
                      .tick = power_page_tick,
                      .build = power_page_build,
                      .trace_names = POWER_TRACE_NAMES},
    /* PAGE_INFO */ {.build = info_page_build, .trace_names = INFO_TRACE_NAMES},
    // The apps list is read by the package pages' discovery (once).
    /* PAGE_APPS */ {.load = package_pages_load,
                     .enter = apps_page_enter,
                     .tick = apps_page_tick,
                     .build = apps_page_build,
                     .two_columns = apps_page_two_columns,
                     .trace_more = trace_apps_page},
    /* package pages */ {.load = package_pages_load,
                         .enter = package_page_enter_row,
                         .build = package_page_build_current,
                         .two_columns = package_page_two_columns,
                         .trace_more = package_page_trace_fields,
                         .trace_state = package_page_trace_state,
                         .scroll_below = PACKAGE_SCROLL_BELOW},
};

}  // namespace

// With 19 built-in pages, page 18 gets its own row, while 19 and 25 both get row 19, the package
// row. The reference is to static constant storage and stays valid for the whole run.
const PageRow& page_row(SettingsPage page) { return ROWS[page < PAGE_BUILTIN_COUNT ? page : PAGE_BUILTIN_COUNT]; }

// A view of the table itself, with nothing copied; the package row counts as one entry however
// many package pages there are.
std::span<const PageRow> page_rows() { return ROWS; }

// Runs in table order, so the appearance start comes before the presets start. No page is current
// for this walk; a start function must not count on being the start page.
void pages_start() {
  for (const PageRow& r : ROWS)
    if (r.start) r.start();
}

// A package page is one of the pages the package row finds: starting on one
// finds them all.
void pages_load_first(SettingsPage start) {
  // Pages whose data comes only from their enter hook, such as the system and rights pages, have
  // no load and are passed over here.
  const PageRow& r = page_row(start);
  if (r.load) r.load();
}

// The package pages are found first: their discovery runs the apps tool, the
// first of the sibling programs these loads run. It runs once, so a package
// start page found them already.
void pages_load_rest(SettingsPage start) {
  // Called without a test, so the package row must keep its load function. The apps row names the
  // same function, so the loop below usually calls it again; this relies on the discovery running
  // only once.
  ROWS[PAGE_BUILTIN_COUNT].load();
  // The start page is left out because pages_load_first has already run its load. Starting on page
  // 2 runs the loads of 0, 1 and 3 to 18; starting on a package page, 19 or above, matches no
  // index here, so the built-in loads all run.
  for (u64 p = 0; p < PAGE_BUILTIN_COUNT; p++)
    if (p != start && ROWS[p].load) ROWS[p].load();
}

// Runs on each main-loop pass for the rows with a watcher, at present appearance and network,
// whichever page is shown. A watcher should therefore be cheap and must not assume its page is
// current.
void pages_watch() {
  for (const PageRow& r : ROWS)
    if (r.watch) r.watch();
}

// The main loop calls this in the pass that notices a new theme, after requesting the rebuild but
// before it has been carried out, so these lines come ahead of the redrawn tree.
void pages_trace_theme() {
  for (const PageRow& r : ROWS)
    if (r.trace_theme) r.trace_theme();
}

namespace {

// After a language switch: what each page composed earlier (at start, on
// entry, after an action), composed again in the new language from the
// state the page holds.
constexpr void (*RETEXT[])() = {
    appearance_retext,
    display_retext,
    net_refresh_texts,
    presets_retext,
    booking_state_text,
    sync_texts,
    bridge_texts,
    bus_status_retext,
    apps_retext,
};

}  // namespace

// RETEXT is a separate list, not a column of the rows, and nothing ties the two together: a page
// that starts to keep composed texts needs its own entry there, or they stay in the old language
// after a switch. Entries are called without a test, so none may be null.
void pages_retext() {
  for (void (*retext)() : RETEXT) retext();
}
