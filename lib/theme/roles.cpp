/*
 * Turns semantic tokens into the colours that painters read by role, and resolves role names to
 * indices. theme_role_map_init binds roles to tokens and has to run before theme_roles_commit,
 * which fills one bank from the overrides and token colours and then makes it active. Painters
 * read the published bank, which follows the active one except between theme_freeze and
 * theme_unfreeze. The state lives in g_role_table, which the override parser and the preview also
 * use.
 */
#include "lib/theme/roles.h"

#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/theme_file.h"

const char THEME_ROLE_NAMES[] =
    "window-bg\0window-text\0text-muted\0panel-bg\0button-face\0button-hover\0button-pressed\0"
    "border\0select-bg\0select-text\0focus-ring\0input-bg\0header-bg\0scroll-track\0scroll-thumb\0"
    "accent\0dialog-bg\0menu-bg\0titlebar-bg\0titlebar-text\0titlebar-off-bg\0titlebar-off-text\0"
    "window-frame\0taskbar-bg\0taskbar-text\0taskbar-active\0desktop-top\0desktop-bottom\0"
    "button-text\0button-disabled-text\0input-text\0input-border\0list-bg\0menu-text\0shadow\0"
    "danger\0warning\0success\0on-accent\0accent-hover\0accent-pressed";

const char THEME_ROLE_ALIAS_NAMES[] =
    "bg\0fg\0dim\0panel\0btn\0btnhi\0btndn\0line\0sel\0selfg\0focus\0entry\0head\0scroll\0thumb\0"
    "accent\0dlg\0menu";

namespace {

// Indexed by ColourRole, so the entries must keep the enum's order. Roles may share a token:
// dialog-bg and menu-bg both take TOKEN_OVERLAY.
constexpr u64 ROLE_TOKEN[THEME_ROLES] = {
    TOKEN_SURFACE,         TOKEN_TEXT_PRIMARY,    TOKEN_TEXT_SECONDARY,  TOKEN_SURFACE_RAISED,
    TOKEN_CONTROL,         TOKEN_CONTROL_HOVER,   TOKEN_CONTROL_PRESSED, TOKEN_BORDER,
    TOKEN_SELECTION,       TOKEN_ON_SELECTION,    TOKEN_BORDER_FOCUS,    TOKEN_FIELD,
    TOKEN_SURFACE_HOVER,   TOKEN_SURFACE_SUNKEN,  TOKEN_BORDER_STRONG,   TOKEN_ACCENT,
    TOKEN_OVERLAY,         TOKEN_OVERLAY,         TOKEN_ACCENT,          TOKEN_ON_ACCENT,
    TOKEN_SURFACE_RAISED,  TOKEN_TEXT_SECONDARY,  TOKEN_BORDER_STRONG,   TOKEN_SURFACE_RAISED,
    TOKEN_TEXT_PRIMARY,    TOKEN_ACCENT,          TOKEN_SURFACE_SUNKEN,  TOKEN_SURFACE,
    TOKEN_TEXT_PRIMARY,    TOKEN_TEXT_DISABLED,   TOKEN_TEXT_PRIMARY,    TOKEN_BORDER_STRONG,
    TOKEN_FIELD,           TOKEN_TEXT_PRIMARY,    TOKEN_SHADOW,          TOKEN_DANGER,
    TOKEN_WARNING,         TOKEN_SUCCESS,         TOKEN_ON_ACCENT,       TOKEN_ACCENT_HOVER,
    TOKEN_ACCENT_PRESSED,
};

constexpr u64 SELECTION_MIN_CONTRAST = 450;

bool g_names_ready = false;
const char* g_role_names[THEME_ROLES];
const char* g_token_names[THEME_TOKENS];
const char* g_alias_names[THEME_ROLE_ALIASES];

}  // namespace

RoleTable g_role_table;

u64 theme_role_colour(u64 role) {
  return role < THEME_ROLES ? g_role_table.bank[g_role_table.published][role] : 0;
}

u64 theme_role_colour_latest(u64 role) {
  return role < THEME_ROLES ? g_role_table.bank[g_role_table.active][role] : 0;
}

u64 theme_selection_text_colour() {
  u64 fg = theme_role_colour(ROLE_SELECT_TEXT);
  u64 bg = theme_role_colour(ROLE_SELECT_BG);
  // Contrast is held times 100, so 450 means 4.5 to 1. Below that the scheme's own text colour is
  // dropped for white or black, whichever stands out more; a tie goes to white.
  if (theme_contrast(fg, bg) >= SELECTION_MIN_CONTRAST) return fg;
  return theme_contrast(THEME_WHITE, bg) >= theme_contrast(THEME_BLACK, bg) ? THEME_WHITE : THEME_BLACK;
}

u64 theme_freeze() {
  // A flag and not a count, so passes do not nest: an inner theme_unfreeze would end the outer
  // pass too.
  g_role_table.frozen = 1;
  g_role_table.published = g_role_table.active;
  g_role_table.frozen_generation = g_role_table.generation;
  return g_role_table.generation;
}

bool theme_unfreeze() {
  g_role_table.frozen = 0;
  g_role_table.published = g_role_table.active;
  // With the pass begun at generation 7, one commit makes it 8 and the answer is true, telling the
  // caller that what it painted is out of date.
  return g_role_table.frozen_generation != g_role_table.generation;
}

void theme_names_split(const char* packed, const char** table, u64 count) {
  const char* p = packed;
  for (u64 i = 0; i < count; i++) {
    // The table points into packed and copies nothing, so packed must outlive it and hold at least
    // count names. The step after the inner loop skips the NUL.
    table[i] = p;
    while (*p) p++;
    p++;
  }
}

void theme_names_init() {
  if (g_names_ready) return;
  theme_names_split(THEME_ROLE_NAMES, g_role_names, THEME_ROLES);
  theme_names_split(THEME_TOKEN_NAMES, g_token_names, THEME_TOKENS);
  theme_names_split(THEME_ROLE_ALIAS_NAMES, g_alias_names, THEME_ROLE_ALIASES);
  g_names_ready = true;
}

u64 theme_role_index(const char* text, u64 len) {
  theme_names_init();
  for (u64 i = 0; i < THEME_ROLES; i++)
    if (theme_key_equals(text, len, g_role_names[i])) return i;
  // Alias i stands for role i, so "btn" at position 4 gives ROLE_BUTTON_FACE. The unknown result
  // equals THEME_ROLES, which lets callers test for it with a range check.
  for (u64 i = 0; i < THEME_ROLE_ALIASES; i++)
    if (theme_key_equals(text, len, g_alias_names[i])) return i;
  return THEME_ROLE_UNKNOWN;
}

void theme_role_map_init() {
  for (u64 i = 0; i < THEME_ROLES; i++) g_role_table.map[i] = ROLE_TOKEN[i];
}

void theme_role_overrides_clear() {
  // Clearing the flag is enough, since a commit reads override_value just for roles whose flag is
  // set.
  for (u64 i = 0; i < THEME_ROLES; i++) g_role_table.override_set[i] = 0;
  g_role_table.override_count = 0;
}

void theme_roles_commit() {
  RoleTable& t = g_role_table;
  // The bank is filled completely before active moves to it, so a reader of the newest colours
  // does not meet a half-written set.
  u64 target = t.active == 0 ? 1 : 0;
  for (u64 i = 0; i < THEME_ROLES; i++)
    t.bank[target][i] = t.override_set[i] ? t.override_value[i] : theme_token_colour(t.map[i]);
  t.active = target;
  t.generation++;
  if (!t.frozen) t.published = t.active;
}
