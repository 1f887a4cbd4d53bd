// The scheme palette, its tonal ramps and the semantic tokens.
//
// A scheme gives thirteen neutral greys and four named colours. Every rebuild
// derives from them four ramps of nine steps (light to dark) and 27 semantic
// tokens in one of four variants (light or dark, normal or high contrast); the
// accent and the status colours are fitted along their ramps until text on
// them and they on the surface are readable. The colour roles are committed
// from the tokens at the end of every rebuild.
#pragma once
#include "lib/base/types.h"

constexpr u64 THEME_NEUTRALS = 13;    // steps 0, 50, 100, 200 ... 900, 950, 1000
constexpr u64 THEME_RAMPS = 4;        // accent, danger, warning, success
constexpr u64 THEME_RAMP_STEPS = 9;
constexpr u64 THEME_RAMP_NONE = 9;    // no candidate step
constexpr u64 THEME_TOKENS = 27;
constexpr u64 THEME_NAME_CAP = 32;    // names of at most 31 bytes and a NUL
constexpr u64 THEME_ACCENT_BLACK = 0x1000000;  // an accent override of pure black

// Indices of the neutrals by step.
enum NeutralIndex : u64 {
  N0 = 0, N50, N100, N200, N300, N400, N500, N600, N700, N800, N900, N950, N1000,
};

enum TonalRamp : u64 { RAMP_ACCENT = 0, RAMP_DANGER = 1, RAMP_WARNING = 2, RAMP_SUCCESS = 3 };

enum SemanticToken : u64 {
  TOKEN_SURFACE = 0,
  TOKEN_SURFACE_RAISED,
  TOKEN_SURFACE_SUNKEN,
  TOKEN_SURFACE_HOVER,
  TOKEN_SURFACE_PRESSED,
  TOKEN_TEXT_PRIMARY,
  TOKEN_TEXT_SECONDARY,
  TOKEN_TEXT_DISABLED,
  TOKEN_BORDER,
  TOKEN_BORDER_STRONG,
  TOKEN_BORDER_FOCUS,
  TOKEN_ACCENT,
  TOKEN_ACCENT_HOVER,
  TOKEN_ACCENT_PRESSED,
  TOKEN_ACCENT_DISABLED,
  TOKEN_ON_ACCENT,
  TOKEN_SELECTION,
  TOKEN_ON_SELECTION,
  TOKEN_OVERLAY,
  TOKEN_DANGER,
  TOKEN_WARNING,
  TOKEN_SUCCESS,
  TOKEN_SHADOW,
  TOKEN_CONTROL,
  TOKEN_CONTROL_HOVER,
  TOKEN_CONTROL_PRESSED,
  TOKEN_FIELD,
};

// The token names, packed and NUL-separated, in token order.
extern const char THEME_TOKEN_NAMES[];

struct SchemePalette {
  u64 neutral[THEME_NEUTRALS];  // 0xRRGGBB
  u64 accent;
  u64 danger;
  u64 warning;
  u64 success;
  u64 dark;           // the scheme's own mode: 1 dark
  u64 high_contrast;  // 1 for a high-contrast scheme
  char label[THEME_NAME_CAP];
};

struct TonalRamps {
  u64 step[THEME_RAMPS][THEME_RAMP_STEPS];
};

struct TokenTable {
  u64 colour[THEME_TOKENS];
};

// Results of the last accent fit.
struct AccentFit {
  u64 fits;
  u64 unchanged;
  u64 shift;             // ramp steps between the accent in use and the start step
  u64 text_contrast;     // x100, on-accent on the accent
  u64 surface_contrast;  // x100, the accent on the surface
  // Working colours of the last candidate examined.
  u64 on_accent;
  u64 hover;
  u64 pressed;
};

extern SchemePalette g_scheme_palette;
extern TonalRamps g_tonal_ramps;
extern TokenTable g_token_table;
extern AccentFit g_accent_fit;

// Recomputes ramps, tokens, accent and status colours and commits the roles.
void theme_rebuild();
void theme_palette_defaults();

void theme_ramp_build(u64 ramp, u64 base);
// No range check: callers pass valid indices.
u64 theme_ramp_step(u64 ramp, u64 step);
// Tokens 0..9 and 22..26 of the variant.
void theme_tokens_build(bool dark);
// Tokens 10..21 and the accent-fit results.
void theme_accent_fit(bool dark);
// The first step from the start, in search order, that reaches the threshold
// against the surface; else the step that contrasts most with it.
u64 theme_ramp_pick(u64 ramp, u64 start, bool light, u64 threshold);
// The candidate at distance k in the first or second direction; 9 for none.
u64 theme_search_step(u64 start, bool light, u64 k, bool second);
// Text colour for a background: N0, N1000 or N900, whichever contrasts most.
u64 theme_pick_on_colour(u64 bg);
// Sets the working on-accent, hover and pressed colours of a candidate.
void theme_accent_states(u64 accent);
u64 theme_on_colour(u64 bg);

// Getters of the last rebuild.
u64 theme_token_colour(u64 token);  // 0 above 26
bool theme_is_dark();
bool theme_accent_fits();
bool theme_accent_unchanged();
u64 theme_accent_shift();
u64 theme_accent_text_contrast();
u64 theme_accent_surface_contrast();
