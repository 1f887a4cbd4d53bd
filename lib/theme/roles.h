// Colour roles: the 41 named colours that painters ask for.
//
// Each role is bound to one semantic token; the role-override file can give a
// role a literal colour. Every rebuild writes the role colours into the
// inactive one of two banks and flips them; a paint pass pins the bank that
// was newest when it began, so one frame is painted with one set of colours
// even when the theme is rebuilt meanwhile.
#pragma once
#include <string_view>

#include "lib/base/types.h"

constexpr u64 THEME_ROLES = 41;
constexpr u64 THEME_ROLE_ALIASES = 18;  // roles 0..17 have a short alias
constexpr u64 THEME_ROLE_UNKNOWN = 41;

enum ColourRole : u64 {
  ROLE_WINDOW_BG = 0,
  ROLE_WINDOW_TEXT,
  ROLE_TEXT_MUTED,
  ROLE_PANEL_BG,
  ROLE_BUTTON_FACE,
  ROLE_BUTTON_HOVER,
  ROLE_BUTTON_PRESSED,
  ROLE_BORDER,
  ROLE_SELECT_BG,
  ROLE_SELECT_TEXT,
  ROLE_FOCUS_RING,
  ROLE_INPUT_BG,
  ROLE_HEADER_BG,
  ROLE_SCROLL_TRACK,
  ROLE_SCROLL_THUMB,
  ROLE_ACCENT,
  ROLE_DIALOG_BG,
  ROLE_MENU_BG,
  ROLE_TITLEBAR_BG,
  ROLE_TITLEBAR_TEXT,
  ROLE_TITLEBAR_OFF_BG,
  ROLE_TITLEBAR_OFF_TEXT,
  ROLE_WINDOW_FRAME,
  ROLE_TASKBAR_BG,
  ROLE_TASKBAR_TEXT,
  ROLE_TASKBAR_ACTIVE,
  ROLE_DESKTOP_TOP,
  ROLE_DESKTOP_BOTTOM,
  ROLE_BUTTON_TEXT,
  ROLE_BUTTON_DISABLED_TEXT,
  ROLE_INPUT_TEXT,
  ROLE_INPUT_BORDER,
  ROLE_LIST_BG,
  ROLE_MENU_TEXT,
  ROLE_SHADOW,
  ROLE_DANGER,
  ROLE_WARNING,
  ROLE_SUCCESS,
  ROLE_ON_ACCENT,
  ROLE_ACCENT_HOVER,
  ROLE_ACCENT_PRESSED,
};

// Role names and aliases, packed and NUL-separated, in role order.
extern const char THEME_ROLE_NAMES[];
extern const char THEME_ROLE_ALIAS_NAMES[];

struct RoleTable {
  u64 map[THEME_ROLES];  // token of each role
  u64 bank[2][THEME_ROLES];
  u64 override_value[THEME_ROLES];
  u64 override_set[THEME_ROLES];
  u64 override_count;     // override lines accepted since the last clearing
  u64 active;             // the newest bank
  u64 generation;         // commits since start
  u64 published;          // the bank theme_role_colour reads
  u64 frozen_generation;  // generation when the paint pass began
  u64 frozen;             // 1 during a paint pass
};

extern RoleTable g_role_table;

// Published colour of a role (the pinned bank during a paint pass); 0 above 40.
u64 theme_role_colour(u64 role);
// Newest colour of a role, whatever is pinned; 0 above 40.
u64 theme_role_colour_latest(u64 role);
// Text colour for selected rows and menu items.
u64 theme_selection_text_colour();

// Paint pass: freeze pins the newest bank and returns the generation;
// unfreeze answers whether a commit happened during the pass.
u64 theme_freeze();
bool theme_unfreeze();

// Role 0..40 of an exact role name or alias; 41 when unknown.
u64 theme_role_index(const char* text, u64 len);
void theme_role_map_init();
// Writes the inactive bank from tokens and overrides, flips and publishes.
void theme_roles_commit();
// Clears every role override.
void theme_role_overrides_clear();
void theme_names_init();
void theme_names_split(const char* packed, const char** table, u64 count);
