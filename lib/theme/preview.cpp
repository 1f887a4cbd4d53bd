/*
 * Tries out a look by loading it into the live theme state, measuring it and then reloading the
 * saved theme. theme_preview resets palette and shape, reads the scheme and shape files, applies
 * the overrides, rebuilds, and copies colours, metrics and contrast figures into
 * g_preview_snapshot and g_contrast_audit. Those two globals outlive the closing reload, so the
 * getters at the end report the latest preview. The copying has to come before the reload, which
 * refills the tables it reads from.
 */
#include "lib/theme/preview.h"

#include "lib/base/text.h"
#include "lib/theme/colour.h"
#include "lib/theme/palette.h"
#include "lib/theme/theme_file.h"
#include "lib/theme/theme_load.h"

namespace {

// Foreground first, background second. The row number is what theme_preview_worst_pair returns, so
// reordering rows changes the meaning of that result.
constexpr u64 AUDIT_PAIRS[THEME_AUDIT_PAIRS][2] = {
    {TOKEN_TEXT_PRIMARY, TOKEN_SURFACE},         {TOKEN_TEXT_PRIMARY, TOKEN_SURFACE_RAISED},
    {TOKEN_TEXT_PRIMARY, TOKEN_SURFACE_SUNKEN},  {TOKEN_TEXT_PRIMARY, TOKEN_SURFACE_HOVER},
    {TOKEN_TEXT_PRIMARY, TOKEN_SURFACE_PRESSED}, {TOKEN_TEXT_PRIMARY, TOKEN_OVERLAY},
    {TOKEN_TEXT_SECONDARY, TOKEN_SURFACE},       {TOKEN_TEXT_SECONDARY, TOKEN_SURFACE_RAISED},
    {TOKEN_TEXT_SECONDARY, TOKEN_SURFACE_SUNKEN}, {TOKEN_TEXT_SECONDARY, TOKEN_SURFACE_HOVER},
    {TOKEN_ON_ACCENT, TOKEN_ACCENT},             {TOKEN_ON_ACCENT, TOKEN_ACCENT_HOVER},
    {TOKEN_ON_ACCENT, TOKEN_ACCENT_PRESSED},     {TOKEN_ON_SELECTION, TOKEN_SELECTION},
    {TOKEN_DANGER, TOKEN_SURFACE},               {TOKEN_WARNING, TOKEN_SURFACE},
    {TOKEN_SUCCESS, TOKEN_SURFACE},              {TOKEN_TEXT_PRIMARY, TOKEN_CONTROL},
    {TOKEN_TEXT_PRIMARY, TOKEN_CONTROL_HOVER},   {TOKEN_TEXT_PRIMARY, TOKEN_CONTROL_PRESSED},
    {TOKEN_TEXT_PRIMARY, TOKEN_FIELD},
};

bool has_slash(const char* name) {
  for (; *name; name++)
    if (*name == '/') return true;
  return false;
}

// Reads a scheme or shape by name; a name with '/' is not looked up.
u64 read_named(const char* dir, const char* name, u64 type) {
  // An empty name would leave the path equal to dir, and a slash could lead into another
  // directory. Both give 0, the same answer as a file without a recognised line.
  if (name[0] == 0 || has_slash(name)) return 0;
  char path[THEME_PATH_CAP];
  theme_path_join(dir, name, path, THEME_PATH_CAP);
  return theme_read_file(path, type);
}

}  // namespace

// accent_fits starts at 1, so its getter answers true until a preview has run.
ContrastAudit g_contrast_audit = {{}, {}, 0, {}, 0, 0, 0, 1, 0, 0};
PreviewSnapshot g_preview_snapshot;

void theme_audit_pairs_init() {
  if (g_contrast_audit.pairs_ready) return;
  for (u64 k = 0; k < THEME_AUDIT_PAIRS; k++) {
    g_contrast_audit.fg[k] = AUDIT_PAIRS[k][0];
    g_contrast_audit.bg[k] = AUDIT_PAIRS[k][1];
  }
  g_contrast_audit.pairs_ready = 1;
}

u64 theme_preview(const char* scheme, u64 mode, const char* shape, u64 accent) {
  ThemeSettings& s = g_theme_settings;
  ContrastAudit& a = g_contrast_audit;
  // A scheme file's "shadow" line sets the live window-shadow switch; the
  // previewed scheme must not leave its value behind.
  u64 live_shadow = s.shadow;

  theme_audit_pairs_init();
  theme_role_map_init();
  theme_rejected_lines_reset();
  // Defaults go in before the files are read, because a file changes just the keys it names;
  // without this step the preview would inherit values from the live look.
  theme_palette_defaults();
  theme_shape_defaults();

  theme_copy_name(s.scheme, scheme, str_len(scheme), THEME_NAME_CAP);
  u64 n = read_named(THEME_SCHEMES_DIR, s.scheme, THEME_FILE_SCHEME);

  if (shape[0] != 0) {
    theme_copy_name(s.shape, shape, str_len(shape), THEME_NAME_CAP);
    if (read_named(THEME_SHAPES_DIR, s.shape, THEME_FILE_SHAPE) == 0) {
      theme_shape_defaults();
    } else {
      // Decided before theme_apply_overrides, so a radius set in theme.conf does not count as the
      // shape's own.
      g_shape_metrics.distinct =
          g_shape_metrics.slot[METRIC_RADIUS_BUTTON] != 0 || g_shape_metrics.slot[METRIC_SHADOW] != 0;
    }
  }
  theme_apply_overrides();
  s.accent = (accent != 0 && (accent & 0xFFFFFF) == 0) ? THEME_ACCENT_BLACK : accent;
  s.mode = mode;
  theme_rebuild();

  for (u64 i = 0; i < THEME_ROLES; i++) g_preview_snapshot.role_colour[i] = theme_token_colour(g_role_table.map[i]);
  for (u64 i = 0; i < THEME_SHAPE_SLOTS; i++) g_preview_snapshot.metric[i] = g_shape_metrics.slot[i];

  a.high_contrast = g_scheme_palette.high_contrast;
  a.accent_fits = g_accent_fit.fits;
  a.accent_shift = g_accent_fit.shift;
  a.text_ratio = theme_contrast(theme_token_colour(TOKEN_TEXT_PRIMARY), theme_token_colour(TOKEN_SURFACE));
  for (u64 k = 0; k < THEME_AUDIT_PAIRS; k++) {
    a.ratio[k] = theme_contrast(theme_token_colour(a.fg[k]), theme_token_colour(a.bg[k]));
    // The first pair seeds the minimum and so replaces the figure of an earlier preview. The
    // strict comparison keeps the earlier pair on a tie: ratios 700, 450, 450 give min_ratio 450
    // and worst 1.
    if (k == 0 || a.ratio[k] < a.min_ratio) {
      a.min_ratio = a.ratio[k];
      a.worst = k;
    }
  }

  s.shadow = live_shadow;
  theme_reload(false);
  return n;
}

u64 theme_preview_role_colour(u64 role) { return role < THEME_ROLES ? g_preview_snapshot.role_colour[role] : 0; }
u64 theme_preview_metric(u64 slot) { return slot < THEME_SHAPE_SLOTS ? g_preview_snapshot.metric[slot] : 0; }
u64 theme_preview_text_contrast() { return g_contrast_audit.text_ratio; }
u64 theme_preview_min_contrast() { return g_contrast_audit.min_ratio; }
u64 theme_preview_worst_pair() { return g_contrast_audit.worst; }
bool theme_preview_accent_fits() { return g_contrast_audit.accent_fits != 0; }
u64 theme_preview_accent_shift() { return g_contrast_audit.accent_shift; }
bool theme_preview_high_contrast() { return g_contrast_audit.high_contrast != 0; }
