// Colour roles and the drawing functions over the application window's draw
// context.
#include "lib/qexapp/roles.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_parts.h"

namespace {

// Role number -> palette entry; numbers past the table read as the input
// background.
constexpr u32 ROLE_PALETTE[10] = {
    UI_INPUT_BG, UI_BORDER, UI_ACCENT, UI_SUCCESS, UI_TEXT, UI_TEXT_MUTED, UI_PANEL_BG, UI_INPUT_BG, UI_WARNING, UI_DANGER,
};

// Looked up for every call and not kept, so drawing goes to the context that the paint context
// holds at that moment.
DrawContext* app_draw() { return paint_ctx_draw(ui_paint_context()); }

}  // namespace

// The role is signed, so both ends are tested before it indexes the table; a negative role also
// gives the input background.
u32 ui_role_palette_entry(i64 role) { return role >= 0 && role < 10 ? ROLE_PALETTE[role] : UI_INPUT_BG; }

u32 ui_role_colour(i64 role) {
  return ui_palette_colour((u32)ui_role_palette_entry(role));
}

Colour ui_rgb_colour(u32 rgb, u32 alpha) {
  // Green stays in place while the outer bytes change sides: 0x336699 with alpha 0xFF becomes
  // 0xFF996633. Bits of rgb above the low 24 are dropped, and so are bits of alpha above the low
  // 8.
  return ((alpha & 0xFFu) << 24) | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

void ui_fill_rect(double x, double y, double w, double h, i64 role) {
  draw_fill_rect(app_draw(), ui_role_colour(role), x, y, w, h);
}

void ui_fill_rrect(double x, double y, double w, double h, double radius, i64 role) {
  draw_fill_rrect(app_draw(), ui_role_colour(role), x, y, w, h, radius);
}

void ui_stroke_rrect(double x, double y, double w, double h, double radius, i64 role) {
  draw_stroke_rrect(app_draw(), ui_role_colour(role), x, y, w, h, radius, 1);
}

void ui_fill_rrect_rgb(double x, double y, double w, double h, double radius, u32 rgb) {
  // The alpha is fixed at 0xFF; ui_fill_rrect_rgba() is the variant for see-through fills.
  draw_fill_rrect(app_draw(), ui_rgb_colour(rgb, 0xFF), x, y, w, h, radius);
}

void ui_fill_rrect_rgba(double x, double y, double w, double h, double radius, u32 rgb, u32 alpha) {
  // The draw context reads alpha 0 as opaque; a fully transparent fill is none.
  if ((alpha & 0xFF) == 0) return;
  // The test above masks alpha as ui_rgb_colour() does, so 0x100, which would be packed as 0, is
  // skipped too.
  draw_fill_rrect(app_draw(), ui_rgb_colour(rgb, alpha), x, y, w, h, radius);
}

void ui_stroke_rrect_rgb(double x, double y, double w, double h, double radius, double line_width, u32 rgb) {
  // The caller sets the line width here, unlike in ui_stroke_rrect(), where it is 1.
  draw_stroke_rrect(app_draw(), ui_rgb_colour(rgb, 0xFF), x, y, w, h, radius, line_width);
}

void ui_draw_text_rgb(i64 x, i64 baseline, i64 width, const char* text, u64 size, bool bold, u32 rgb) {
  // The y value is the text's baseline, not its top, and width is the room the text is clipped to.
  ui_draw_text_clipped(x, baseline, width, text, size, bold, ui_rgb_colour(rgb, 0xFF));
}
