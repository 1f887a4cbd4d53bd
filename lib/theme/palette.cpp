/*
 * Derives the colours of the look from a scheme palette, the user's accent and the dark setting. A
 * rebuild expands the accent, danger, warning and success colours into ramps from light to dark,
 * fills the surface, text, border and control tokens from the neutrals, then searches the ramps
 * for steps that contrast enough with the surface. The results live in shared globals that each
 * stage reads from the one before, so the stages must run in that order. The small getters at the
 * end report the last rebuild and compute nothing.
 */
#include "lib/theme/palette.h"

#include "lib/theme/colour.h"
#include "lib/theme/roles.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"

const char THEME_TOKEN_NAMES[] =
    "surface\0surface-raised\0surface-sunken\0surface-hover\0surface-pressed\0"
    "text-primary\0text-secondary\0text-disabled\0border\0border-strong\0border-focus\0"
    "accent\0accent-hover\0accent-pressed\0accent-disabled\0on-accent\0selection\0"
    "on-selection\0overlay\0danger\0warning\0success\0shadow\0control\0control-hover\0"
    "control-pressed\0field";

namespace {

constexpr SchemePalette BUILT_IN_PALETTE = {
    {0xFFFFFF, 0xF8FAFC, 0xF1F5F9, 0xE2E8F0, 0xCBD5E1, 0x94A3B8, 0x64748B, 0x475569, 0x334155, 0x1E293B,
     0x0F172A, 0x020617, 0x000000},
    0x2563EB,
    0xDC2626,
    0xB45309,
    0x15803D,
    1,
    0,
    {},
};

// Ramp steps: per cent toward white for steps 0..4, toward black for 6..8.
constexpr u64 RAMP_TO_WHITE[5] = {88, 76, 60, 38, 18};
constexpr u64 RAMP_TO_BLACK[3] = {16, 33, 50};

// Contrast ratios times 100, so 450 asks for 4.5:1. The second pair replaces the first in high
// contrast.
constexpr u64 TEXT_THRESHOLD = 450, SURFACE_THRESHOLD = 300;
constexpr u64 TEXT_THRESHOLD_HC = 700, SURFACE_THRESHOLD_HC = 450;
// Step 5 is the base colour itself; step 3 is 38 per cent toward white, so a dark look starts its
// search from a lighter shade.
constexpr u64 START_LIGHT = 5, START_DARK = 3;

bool g_dark_look = false;

u64 nk(u64 i) { return g_scheme_palette.neutral[i]; }

u64 min_u64(u64 a, u64 b) { return a < b ? a : b; }

// The step of a ramp with the highest contrast against a colour; the lowest
// step wins ties.
u64 ramp_best_against(u64 ramp, u64 against) {
  u64 best = 0, best_c = 0;
  for (u64 s = 0; s < THEME_RAMP_STEPS; s++) {
    u64 c = theme_contrast(g_tonal_ramps.step[ramp][s], against);
    if (s == 0 || c > best_c) {
      best = s;
      best_c = c;
    }
  }
  return best;
}

}  // namespace

SchemePalette g_scheme_palette = BUILT_IN_PALETTE;
TonalRamps g_tonal_ramps;
TokenTable g_token_table;
AccentFit g_accent_fit = {1, 1, 0, 0, 0, 0, 0, 0};

// Replaces the palette only; ramps and tokens keep their old colours until theme_rebuild runs.
void theme_palette_defaults() { g_scheme_palette = BUILT_IN_PALETTE; }

// Each step is mixed from the base, not from its neighbour, so truncation does not build up. For
// 0x2563EB, step 4 is 0x4C7FEE and step 6 is 0x1F53C5.
void theme_ramp_build(u64 ramp, u64 base) {
  u64* s = g_tonal_ramps.step[ramp];
  for (u64 i = 0; i < 5; i++) s[i] = theme_mix(base, THEME_WHITE, RAMP_TO_WHITE[i]);
  s[5] = base & 0xFFFFFF;
  for (u64 i = 0; i < 3; i++) s[6 + i] = theme_mix(base, THEME_BLACK, RAMP_TO_BLACK[i]);
}

// Neither index is checked, so callers must keep both in range.
u64 theme_ramp_step(u64 ramp, u64 step) { return g_tonal_ramps.step[ramp][step]; }

// Fills 15 tokens from the neutrals alone, one branch for each mix of dark and high contrast. The
// other 12 come from theme_accent_fit, so a token added here needs a value in all four branches.
void theme_tokens_build(bool dark) {
  u64* t = g_token_table.colour;
  bool hc = g_scheme_palette.high_contrast != 0;
  if (!dark && !hc) {
    t[TOKEN_SURFACE] = nk(N50);
    t[TOKEN_SURFACE_RAISED] = nk(N0);
    t[TOKEN_SURFACE_SUNKEN] = nk(N200);
    t[TOKEN_SURFACE_HOVER] = nk(N100);
    t[TOKEN_SURFACE_PRESSED] = nk(N200);
    t[TOKEN_TEXT_PRIMARY] = nk(N900);
    t[TOKEN_TEXT_SECONDARY] = nk(N600);
    t[TOKEN_TEXT_DISABLED] = nk(N400);
    t[TOKEN_BORDER] = nk(N300);
    t[TOKEN_BORDER_STRONG] = nk(N500);
    t[TOKEN_SHADOW] = nk(N950);
    t[TOKEN_CONTROL] = nk(N200);
    // A slight mix gives a hover shade between two neutrals, which the palette itself does not
    // hold.
    t[TOKEN_CONTROL_HOVER] = theme_mix(nk(N200), nk(N900), 6);
    t[TOKEN_CONTROL_PRESSED] = nk(N400);
    t[TOKEN_FIELD] = nk(N100);
  } else if (dark && !hc) {
    t[TOKEN_SURFACE] = nk(N900);
    t[TOKEN_SURFACE_RAISED] = nk(N800);
    t[TOKEN_SURFACE_SUNKEN] = nk(N1000);
    t[TOKEN_SURFACE_HOVER] = theme_mix(nk(N800), nk(N0), 8);
    t[TOKEN_SURFACE_PRESSED] = nk(N600);
    t[TOKEN_TEXT_PRIMARY] = nk(N50);
    t[TOKEN_TEXT_SECONDARY] = nk(N300);
    t[TOKEN_TEXT_DISABLED] = nk(N600);
    t[TOKEN_BORDER] = nk(N700);
    t[TOKEN_BORDER_STRONG] = nk(N500);
    t[TOKEN_SHADOW] = nk(N1000);
    t[TOKEN_CONTROL] = nk(N700);
    t[TOKEN_CONTROL_HOVER] = theme_mix(nk(N700), nk(N0), 8);
    t[TOKEN_CONTROL_PRESSED] = nk(N500);
    t[TOKEN_FIELD] = nk(N950);
  } else if (!dark) {
    // In high contrast the three resting surfaces share one neutral, so borders, drawn in the
    // neutral of the text, have to separate them.
    t[TOKEN_SURFACE] = nk(N0);
    t[TOKEN_SURFACE_RAISED] = nk(N0);
    t[TOKEN_SURFACE_SUNKEN] = nk(N0);
    t[TOKEN_SURFACE_HOVER] = nk(N100);
    t[TOKEN_SURFACE_PRESSED] = nk(N200);
    t[TOKEN_TEXT_PRIMARY] = nk(N1000);
    t[TOKEN_TEXT_SECONDARY] = nk(N1000);
    t[TOKEN_TEXT_DISABLED] = nk(N500);
    t[TOKEN_BORDER] = nk(N1000);
    t[TOKEN_BORDER_STRONG] = nk(N1000);
    t[TOKEN_SHADOW] = nk(N1000);
    t[TOKEN_CONTROL] = nk(N100);
    t[TOKEN_CONTROL_HOVER] = nk(N200);
    t[TOKEN_CONTROL_PRESSED] = nk(N300);
    t[TOKEN_FIELD] = nk(N100);
  } else {
    t[TOKEN_SURFACE] = nk(N1000);
    t[TOKEN_SURFACE_RAISED] = nk(N1000);
    t[TOKEN_SURFACE_SUNKEN] = nk(N1000);
    t[TOKEN_SURFACE_HOVER] = nk(N800);
    t[TOKEN_SURFACE_PRESSED] = nk(N700);
    t[TOKEN_TEXT_PRIMARY] = nk(N0);
    t[TOKEN_TEXT_SECONDARY] = nk(N0);
    t[TOKEN_TEXT_DISABLED] = nk(N400);
    t[TOKEN_BORDER] = nk(N0);
    t[TOKEN_BORDER_STRONG] = nk(N0);
    t[TOKEN_SHADOW] = nk(N1000);
    t[TOKEN_CONTROL] = nk(N800);
    t[TOKEN_CONTROL_HOVER] = nk(N700);
    t[TOKEN_CONTROL_PRESSED] = nk(N600);
    t[TOKEN_FIELD] = nk(N800);
  }
}

// Gives the candidate at distance k from the start, first on the preferred side, then on the
// other. A light look starting at 5 visits 5, 6, 4, 7, 3, 8, 2, 1, 0; a dark one starting at 3
// visits 3, 2, 4, 1, 5, 0, 6, 7, 8. Distance 0 has no second side, so the start is not tried
// twice.
u64 theme_search_step(u64 start, bool light, u64 k, bool second) {
  if (second && k == 0) return THEME_RAMP_NONE;
  // Light looks search toward darker steps first, dark looks toward lighter.
  bool up = light != second;
  // Signed, so that a step below 0 shows as negative instead of wrapping to a huge index.
  i64 c = up ? (i64)start + (i64)k : (i64)start - (i64)k;
  if (c < 0 || c >= (i64)THEME_RAMP_STEPS) return THEME_RAMP_NONE;
  return (u64)c;
}

u64 theme_pick_on_colour(u64 bg) {
  u64 best = nk(N0);
  // A later candidate must be strictly better, so a tie goes to N0 first and then to N1000.
  if (theme_contrast(nk(N1000), bg) > theme_contrast(best, bg)) best = nk(N1000);
  if (theme_contrast(nk(N900), bg) > theme_contrast(best, bg)) return nk(N900);
  return best;
}

u64 theme_on_colour(u64 bg) { return theme_pick_on_colour(bg); }

// Writes its results into g_accent_fit, so trying a candidate overwrites those of the one before.
void theme_accent_states(u64 accent) {
  u64 on = theme_pick_on_colour(accent);
  // Light text on a dark accent: hover and pressed go darker; else lighter.
  u64 toward = theme_luminance(on) > theme_luminance(accent) ? THEME_BLACK : THEME_WHITE;
  g_accent_fit.on_accent = on;
  g_accent_fit.hover = theme_mix(accent, toward, 12);
  g_accent_fit.pressed = theme_mix(accent, toward, 26);
}

// Returns a colour, not a step. TOKEN_SURFACE must be set already; if no step reaches the
// threshold, the one with the highest contrast is used.
u64 theme_ramp_pick(u64 ramp, u64 start, bool light, u64 threshold) {
  u64 surface = g_token_table.colour[TOKEN_SURFACE];
  for (u64 k = 0; k < THEME_RAMP_STEPS; k++) {
    for (int pass = 0; pass < 2; pass++) {
      u64 s = theme_search_step(start, light, k, pass == 1);
      if (s == THEME_RAMP_NONE) continue;
      if (theme_contrast(g_tonal_ramps.step[ramp][s], surface) >= threshold) return g_tonal_ramps.step[ramp][s];
    }
  }
  return g_tonal_ramps.step[ramp][ramp_best_against(ramp, surface)];
}

void theme_accent_fit(bool dark) {
  bool hc = g_scheme_palette.high_contrast != 0;
  bool light = !dark;
  u64 text_t = hc ? TEXT_THRESHOLD_HC : TEXT_THRESHOLD;
  u64 surf_t = hc ? SURFACE_THRESHOLD_HC : SURFACE_THRESHOLD;
  u64 start = dark ? START_DARK : START_LIGHT;
  u64* t = g_token_table.colour;
  u64 surface = t[TOKEN_SURFACE];
  const u64* ramp = g_tonal_ramps.step[RAMP_ACCENT];

  u64 chosen = THEME_RAMP_NONE;
  for (u64 k = 0; k < THEME_RAMP_STEPS && chosen == THEME_RAMP_NONE; k++) {
    for (int pass = 0; pass < 2; pass++) {
      u64 c = theme_search_step(start, light, k, pass == 1);
      if (c == THEME_RAMP_NONE) continue;
      theme_accent_states(ramp[c]);
      // Two separate demands: text must be readable on the accent, and the accent must stand out
      // from the surface. The first step in search order that meets both wins, even if a later one
      // has more contrast.
      if (theme_contrast(g_accent_fit.on_accent, ramp[c]) >= text_t && theme_contrast(ramp[c], surface) >= surf_t) {
        chosen = c;
        break;
      }
    }
  }
  // Recorded before the fallback below, which always sets chosen and would hide the failure.
  g_accent_fit.fits = chosen != THEME_RAMP_NONE;
  if (chosen == THEME_RAMP_NONE) {
    // Nothing reaches both thresholds: the step that comes closest, scored
    // by how far each contrast gets toward its threshold (capped at 100 each).
    u64 best_score = 0;
    for (u64 s = 0; s < THEME_RAMP_STEPS; s++) {
      u64 on = theme_pick_on_colour(ramp[s]);
      // With thresholds 450 and 300, contrasts of 360 and 450 score 80 + 100 = 180. The cap stops
      // a surplus on one side from making up for a shortfall on the other.
      u64 score = min_u64(100, theme_contrast(on, ramp[s]) * 100 / text_t) +
                  min_u64(100, theme_contrast(ramp[s], surface) * 100 / surf_t);
      if (s == 0 || score > best_score) {
        chosen = s;
        best_score = score;
      }
    }
  }
  // Compares with the start step, not with the accent as given: in a dark look, unchanged means
  // step 3 of the ramp.
  g_accent_fit.unchanged = chosen == start;
  // The larger is put first because the values are unsigned; 3 - 5 would wrap.
  g_accent_fit.shift = chosen > start ? chosen - start : start - chosen;
  u64 accent = ramp[chosen];
  // Needed again: the search leaves the states of its last candidate, which after a failed search
  // need not be the chosen one.
  theme_accent_states(accent);
  g_accent_fit.text_contrast = theme_contrast(g_accent_fit.on_accent, accent);
  g_accent_fit.surface_contrast = theme_contrast(accent, surface);

  // Takes the strongest step against the surface, so the focus border can differ from the accent.
  t[TOKEN_BORDER_FOCUS] = ramp[ramp_best_against(RAMP_ACCENT, surface)];
  t[TOKEN_ACCENT] = accent;
  t[TOKEN_ACCENT_HOVER] = g_accent_fit.hover;
  t[TOKEN_ACCENT_PRESSED] = g_accent_fit.pressed;
  t[TOKEN_ACCENT_DISABLED] = theme_mix(accent, surface, 65);
  t[TOKEN_ON_ACCENT] = g_accent_fit.on_accent;
  if (hc) {
    t[TOKEN_SELECTION] = accent;
    t[TOKEN_ON_SELECTION] = g_accent_fit.on_accent;
  } else {
    // Only 22 per cent accent over the raised surface, so the primary text colour is kept; the
    // solid accent of high contrast needs its own text colour.
    t[TOKEN_SELECTION] = theme_mix(t[TOKEN_SURFACE_RAISED], accent, 22);
    t[TOKEN_ON_SELECTION] = t[TOKEN_TEXT_PRIMARY];
  }
  t[TOKEN_OVERLAY] = t[TOKEN_SURFACE_RAISED];
  // Status colours start at the same step as the accent but are held to the stricter text
  // threshold against the surface.
  t[TOKEN_DANGER] = theme_ramp_pick(RAMP_DANGER, start, light, text_t);
  t[TOKEN_WARNING] = theme_ramp_pick(RAMP_WARNING, start, light, text_t);
  t[TOKEN_SUCCESS] = theme_ramp_pick(RAMP_SUCCESS, start, light, text_t);
}

void theme_rebuild() {
  bool dark = theme_dark_now();
  g_dark_look = dark;
  u64 accent = g_theme_settings.accent;
  // An accent setting of 0 means the palette's own accent, so a chosen black needs a separate
  // marker, tested before the mask cuts the value to 24 bits.
  if (accent == THEME_ACCENT_BLACK) accent = THEME_BLACK;
  else if (accent == 0) accent = g_scheme_palette.accent;
  accent &= 0xFFFFFF;
  theme_ramp_build(RAMP_ACCENT, accent);
  theme_ramp_build(RAMP_DANGER, g_scheme_palette.danger);
  theme_ramp_build(RAMP_WARNING, g_scheme_palette.warning);
  theme_ramp_build(RAMP_SUCCESS, g_scheme_palette.success);
  theme_tokens_build(dark);
  theme_accent_fit(dark);
  // Comes last, once both token stages have written their share of the table.
  theme_roles_commit();
}

// An unknown token gives 0, which is also black.
u64 theme_token_colour(u64 token) { return token < THEME_TOKENS ? g_token_table.colour[token] : 0; }
// The look of the last rebuild, which may lag behind what theme_dark_now would answer at present.
bool theme_is_dark() { return g_dark_look; }
bool theme_accent_fits() { return g_accent_fit.fits != 0; }
bool theme_accent_unchanged() { return g_accent_fit.unchanged != 0; }
u64 theme_accent_shift() { return g_accent_fit.shift; }
u64 theme_accent_text_contrast() { return g_accent_fit.text_contrast; }
u64 theme_accent_surface_contrast() { return g_accent_fit.surface_contrast; }
