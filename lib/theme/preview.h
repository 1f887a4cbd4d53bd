// Preview of a look that is not the current one, and its contrast audit.
//
// theme_preview loads a given scheme, mode, shape and accent, rebuilds, keeps
// the role colours and shape slots in a snapshot, measures 21 fixed pairs of
// foreground and background tokens, and loads the real theme again, so the
// live look is the same after the call as before it.
#pragma once
#include "lib/base/types.h"
#include "lib/theme/roles.h"
#include "lib/theme/shape.h"

constexpr u64 THEME_AUDIT_PAIRS = 21;

struct ContrastAudit {
  u64 fg[THEME_AUDIT_PAIRS];  // tokens
  u64 bg[THEME_AUDIT_PAIRS];
  u64 pairs_ready;
  u64 ratio[THEME_AUDIT_PAIRS];  // contrast x100
  u64 text_ratio;                // text-primary on surface
  u64 min_ratio;
  u64 worst;                     // first pair with the smallest ratio
  u64 accent_fits;
  u64 accent_shift;
  u64 high_contrast;
};

struct PreviewSnapshot {
  u64 role_colour[THEME_ROLES];   // token colours through the role map, no overrides
  u64 metric[THEME_SHAPE_SLOTS];  // slots as stored, unscaled
};

extern ContrastAudit g_contrast_audit;
extern PreviewSnapshot g_preview_snapshot;

// Accent: 0 none, 0x1000000 black (any value with low 24 bits 0 counts as
// black), else 0xRRGGBB. The lines recognised in the scheme file.
u64 theme_preview(const char* scheme, u64 mode, const char* shape, u64 accent);
u64 theme_preview_role_colour(u64 role);  // 0 above 40
u64 theme_preview_metric(u64 slot);       // 0 above 35
u64 theme_preview_text_contrast();
u64 theme_preview_min_contrast();
u64 theme_preview_worst_pair();
bool theme_preview_accent_fits();
u64 theme_preview_accent_shift();
bool theme_preview_high_contrast();
void theme_audit_pairs_init();
