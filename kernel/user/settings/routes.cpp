/*
 * Holds the constant tables that tie element ids to page actions, and the searches over them. An
 * id from the main loop first goes through route_translate; the dispatch then hands the result
 * with its kind to route_run, which finds a row by id range and current page and calls its action.
 * Drawn elements take a path of their own, from a kind number to a painter. The searches go from
 * top to bottom and stop at the first match, so the order of rows matters wherever ranges of one
 * kind overlap. An id without a row is no error: it is reported as not routed, or returned
 * unchanged.
 */
#include "kernel/user/settings/routes.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/pages/accounts/accounts_page.h"
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "kernel/user/settings/pages/apps/apps_page.h"
#include "kernel/user/settings/pages/bridge_page.h"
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
#include "kernel/user/settings/pages/presets/presets_page.h"
#include "kernel/user/settings/pages/protocol_page.h"
#include "kernel/user/settings/pages/rights_page.h"
#include "kernel/user/settings/pages/system_page.h"
#include "kernel/user/settings/pages/time_page.h"
#include "kernel/user/settings/pages/update_page.h"

namespace {

// In the order the ids are tested; the first match acts.
constexpr ClickRoute ROUTES[] = {
    // A menu choice, once stored and traced: the dropdowns that act at once.
    {ROUTE_CHOICE, ID_TIME_REGION, ID_TIME_REGION, PAGE_ANY, time_region_chosen},
    {ROUTE_CHOICE, ID_TASKBAR_EDGE, ID_TASKBAR_EDGE, PAGE_ANY, taskbar_edge_chosen},
    {ROUTE_CHOICE, ID_TRANSPARENCY, ID_TRANSPARENCY, PAGE_ANY, transparency_chosen},
    {ROUTE_CHOICE, ID_LID_BATTERY, ID_PROFILE_MAINS, PAGE_ANY, power_dropdown_changed},

    // Sliders: the new position is in the element layer's value table.
    {ROUTE_SLIDER, ID_SCREEN_OFF_BATTERY, ID_STANDBY_BATTERY, PAGE_ANY, power_slider_changed},
    {ROUTE_SLIDER, ID_STANDBY_MAINS, ID_STANDBY_MAINS, PAGE_ANY, power_slider_changed},
    {ROUTE_SLIDER, ID_MOUSE_SPEED, ID_MOUSE_ACCEL, PAGE_ANY, mouse_slider_changed},
    {ROUTE_SLIDER, ID_RADIUS_SLIDER, ID_BLUR_SLIDER, PAGE_ANY, appearance_slider_changed},

    {ROUTE_PRESET_TILE, ID_PRESET_TILE_FIRST, ID_PRESET_TILE_LAST, PAGE_ANY, preset_tile_chosen},
    {ROUTE_PACKAGE_FIELD, ID_PACKAGE_FIELD_FIRST, ID_PACKAGE_FIELD_LAST, PAGE_ANY, package_field_apply_id},

    // Clicks.
    {ROUTE_CLICK, ID_MOUSE_NATURAL, ID_MOUSE_NATURAL, PAGE_ANY, mouse_natural_changed},
    {ROUTE_CLICK, ID_MOUSE_GESTURES, ID_MOUSE_GESTURES, PAGE_ANY, mouse_gestures_changed},
    {ROUTE_CLICK, ID_MOUSE_FPS, ID_MOUSE_FPS, PAGE_ANY, mouse_fps_changed},
    {ROUTE_CLICK, ID_PRESET_USE, ID_PRESET_USE, PAGE_ANY, presets_use},
    {ROUTE_CLICK, ID_PRESET_SAVE, ID_PRESET_SAVE, PAGE_ANY, presets_save},
    {ROUTE_CLICK, ID_PRESET_EXPORT, ID_PRESET_EXPORT, PAGE_ANY, presets_export},
    {ROUTE_CLICK, ID_PRESET_IMPORT, ID_PRESET_IMPORT, PAGE_ANY, presets_import},
    {ROUTE_CLICK, ID_PRESET_LINK, ID_PRESET_LINK, PAGE_ANY, presets_link},
    {ROUTE_CLICK, ID_PRESET_RESTORE, ID_PRESET_RESTORE, PAGE_ANY, presets_restore},
    {ROUTE_CLICK, ID_BRIDGE_OFF, ID_BRIDGE_OFF, PAGE_ANY, bridge_switch_off_pressed},
    {ROUTE_CLICK, ID_APPLY_LOOK, ID_APPLY_LOOK, PAGE_ANY, appearance_apply},
    {ROUTE_CLICK, ID_DISPLAY_APPLY, ID_DISPLAY_APPLY, PAGE_ANY, display_apply},
    {ROUTE_CLICK, ID_CUSTOM_SET, ID_CUSTOM_CHECK, PAGE_ANY, display_custom_mode},
    {ROUTE_CLICK, ID_DISPLAY_KEEP, ID_DISPLAY_KEEP, PAGE_ANY, display_keep},
    {ROUTE_CLICK, ID_DISPLAY_REVERT, ID_DISPLAY_REVERT, PAGE_ANY, display_revert},
    {ROUTE_CLICK, ID_TIME_APPLY, ID_TIME_APPLY, PAGE_ANY, time_apply},
    {ROUTE_CLICK, ID_ADDRESS_CONFIRM, ID_ADDRESS_CONFIRM, PAGE_ANY, address_confirm},
    {ROUTE_CLICK, ID_ADDRESS_APPLY, ID_ADDRESS_APPLY, PAGE_ANY, address_apply},
    {ROUTE_CLICK, ID_SYSTEM_SET, ID_SYSTEM_UNDO, PAGE_ANY, system_button},
    {ROUTE_CLICK, ID_UPDATE_CHECK, ID_UPDATE_CONFIRM, PAGE_ANY, update_button},
    {ROUTE_CLICK, ID_UPDATE_SYSTEM_CHECK, ID_UPDATE_SYSTEM_INSTALL, PAGE_ANY, update_button},
    {ROUTE_CLICK, ID_APP_FIRST, ID_APPS_LAST, PAGE_APPS, apps_click},
    {ROUTE_CLICK, ID_INFO_EXPORT, ID_INFO_EXPORT, PAGE_ANY, info_export},
    {ROUTE_CLICK, ID_PROTOCOL_REFRESH, ID_PROTOCOL_REFRESH, PAGE_ANY, protocol_refresh},
    {ROUTE_CLICK, ID_RIGHTS_REVOKE, ID_RIGHTS_GRANT, PAGE_ANY, rights_button},
    {ROUTE_CLICK, ID_RIGHTS_BLOCK, ID_RIGHTS_BLOCK, PAGE_ANY, rights_button},
    {ROUTE_CLICK, ID_LOCK_APPLY, ID_LOCK_APPLY, PAGE_ANY, lock_apply},
    {ROUTE_CLICK, ID_PASSWORD_SET, ID_PASSWORD_SET, PAGE_ANY, password_set},
    {ROUTE_CLICK, ID_PIN_SET, ID_PIN_REMOVE, PAGE_ANY, pin_action},
    {ROUTE_CLICK, ID_NETVIEW_APPLY, ID_NETVIEW_APPLY, PAGE_ANY, netview_apply},
    {ROUTE_CLICK, ID_NETVIEW_FALLBACK_APPLY, ID_NETVIEW_FALLBACK_APPLY, PAGE_ANY, netview_fallback_apply},
    {ROUTE_CLICK, ID_ACCOUNT_ADD, ID_ACCOUNT_ADD, PAGE_ANY, accounts_add},
    // 97 is the appearance page's shadow switch too, which has no action.
    {ROUTE_CLICK, ID_ACCOUNT_DEVICE_LOGIN, ID_ACCOUNT_DEVICE_LOGIN, PAGE_ACCOUNTS, accounts_device_login},
    {ROUTE_CLICK, ID_ACCOUNT_BOOKING, ID_ACCOUNT_BOOKING, PAGE_ANY, accounts_device_login},
    {ROUTE_CLICK, ID_ACCOUNT_SIGN_OUT, ID_ACCOUNT_SIGN_OUT, PAGE_ANY, accounts_sign_out},
    {ROUTE_CLICK, ID_LANGUAGE_APPLY, ID_LANGUAGE_APPLY, PAGE_ANY, language_apply},
};

// Ranges include both ends, and the first that holds the id decides. The functions here may act
// themselves, so translating an id is not a mere lookup and must happen once per activation.
constexpr IdTranslation TRANSLATIONS[] = {
    {ID_MODE_OPTION_FIRST, ID_MODE_OPTION_LAST, appearance_mode_option},
    {ID_ACCENT_SWATCH_FIRST, ID_ACCENT_SWATCH_LAST, appearance_accent_swatch},
    {ID_BACK, ID_BACK, nav_back_pressed},
    {ID_SEARCH, ID_SEARCH, search_enter_pressed},
    {ID_WALLPAPER_TILE, ID_WALLPAPER_TILE, appearance_wallpaper_tile},
};

// Kinds are matched exactly and need not be consecutive: 2 has no row. A button value of 770 is 3
// * 256 + 2, so kind 3 finds accent_swatch_paint, which is to get index 2.
constexpr DrawnKind DRAWN_KINDS[] = {
    {DRAWN_NAV_ROW, nav_row_paint},
    {DRAWN_ACCENT_SWATCH, accent_swatch_paint},
    {DRAWN_WALLPAPER_TILE, wallpaper_tile_paint},
};

}  // namespace

// Has no side effects and takes the page as an argument, so a route can be looked up for a page
// other than the one showing.
const ClickRoute* route_find(RouteKind kind, i64 id, SettingsPage current) {
  for (const ClickRoute& r : ROUTES) {
    // The kind is part of the match, so one id can have separate rows for a click and for a menu
    // choice. The id is compared in 64 bits; a value too large for i32 matches no row instead of
    // being cut into some range.
    if (r.kind != kind || id < r.first || id > r.last) continue;
    // A row bound to another page does not end the search, so a later row for the same id can
    // still match. This is how id 97 signs in on the accounts page and does nothing on the
    // appearance page.
    if (r.page == PAGE_ANY || r.page == current) return &r;
  }
  return nullptr;
}

// A view of the constant table itself, not a copy; it stays valid for the whole run of the
// program.
std::span<const ClickRoute> routes() { return ROUTES; }

// True says that an action was found and called, not that it succeeded: actions return nothing and
// report their outcome on their page.
bool route_run(RouteKind kind, i64 id) {
  // The current page is read at the moment of the call, before the action can change it.
  const ClickRoute* r = route_find(kind, id, page_table.current);
  if (r == nullptr) return false;
  // The cast loses nothing, as the id has just been found between two i32 ends. Passing it on lets
  // one function serve a whole range, as update_button does from check to confirm.
  r->act((i32)id);
  return true;
}

// Runs one translation at most: the new id is not looked up again, even if it falls in another
// range of the table.
i64 route_translate(i64 raw) {
  for (const IdTranslation& t : TRANSLATIONS) {
    if (raw >= t.first && raw <= t.last) return t.translate(raw);
  }
  return raw;
}

// The caller passes the kind already shifted down, without the index bits, and must test for null
// before it calls paint.
const DrawnKind* drawn_kind(u64 kind) {
  for (const DrawnKind& k : DRAWN_KINDS) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}
