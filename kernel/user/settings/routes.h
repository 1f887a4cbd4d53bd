// The routes from activated element ids to the pages' actions: the stated
// table of ids and actions as constant rows (id range, the page it acts on or
// any, the action), the ids the main loop turns into others before the
// dispatch, and the kinds of the shell's drawn elements. The dispatch, the
// main loop and the build callback read them and name no page action.
#pragma once
#include <span>

#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// A route acts on every page.
constexpr SettingsPage PAGE_ANY = 0xFFFFFFFE;

// What the dispatch routes: the classes of ids that reach a page action.
enum RouteKind : u8 {
  ROUTE_CLICK = 0,          // a button, a switch, any id of no other class
  ROUTE_SLIDER = 1,         // a slider's new position is in the value table
  ROUTE_CHOICE = 2,         // a menu choice was stored as the dropdown's selection
  ROUTE_PRESET_TILE = 3,
  ROUTE_PACKAGE_FIELD = 4,
};

struct ClickRoute {
  RouteKind kind;
  i32 first;  // the id range, both ends included
  i32 last;
  SettingsPage page;  // PAGE_ANY, or the only page the route acts on
  void (*act)(i32 id);
};

// The first route of the kind whose range holds the id and whose page is any
// or the current one; null when there is none.
const ClickRoute* route_find(RouteKind kind, i64 id, SettingsPage current);
// Every route, in the order they are tested.
std::span<const ClickRoute> routes();
// Runs that route's action; false when there is none (the id only runs the
// dispatch's bracket).
bool route_run(RouteKind kind, i64 id);

// Ids the main loop turns into others before the dispatch: the new id, or 0
// when the id was handled there.
struct IdTranslation {
  i32 first;
  i32 last;
  i64 (*translate)(i64 raw);
};
// The translated id; any other id stays as it is.
i64 route_translate(i64 raw);

// The shell's draw callback for application-drawn buttons: kind (value >> 8)
// names the painter, which gets the index (value & 255).
constexpr u64 DRAWN_NAV_ROW = 1;         // index: the page
constexpr u64 DRAWN_ACCENT_SWATCH = 3;   // index: the swatch
constexpr u64 DRAWN_WALLPAPER_TILE = 4;
constexpr u64 DRAWN_KIND_SHIFT = 8;
constexpr u64 DRAWN_INDEX_MASK = 255;
struct DrawnKind {
  u64 kind;
  void (*paint)(u64 index, i64 x, i64 y, i64 w, i64 h, u32 state);
};
// The painter of a kind; null for a kind without one.
const DrawnKind* drawn_kind(u64 kind);
