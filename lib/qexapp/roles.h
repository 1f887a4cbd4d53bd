// Colour roles and drawing functions of the element layer (the small set its
// own painters and the application's painters draw with), and the elements
// whose face the application paints itself: drawn areas, drawn buttons and
// cards.
//
// Role numbers 1..9 name palette entries of the toolkit theme; they are not
// the appearance engine's 41 colour roles. Explicit colours are 0xRRGGBB in
// the appearance engine's order; the functions exchange red and blue before
// drawing, as the drawing bridge does when it fills the palette. Everything
// draws into the application window's draw context in canvas pixels,
// unscaled.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

// ---- Roles ---------------------------------------------------------------------
enum UiRole : i64 {
  UI_ROLE_INPUT = 0,  // also every number without a row of its own
  UI_ROLE_BORDER = 1,
  UI_ROLE_ACCENT = 2,
  UI_ROLE_SUCCESS = 3,
  UI_ROLE_TEXT = 4,
  UI_ROLE_MUTED = 5,
  UI_ROLE_PANEL = 6,
  UI_ROLE_INPUT_ALT = 7,  // the segmented painter's selected caption
  UI_ROLE_WARNING = 8,
  UI_ROLE_DANGER = 9,
};

// Palette entry of a role.
u32 ui_role_palette_entry(i64 role);
// ui_role_colour (ui_parts.h): that entry made opaque.
// 0xRRGGBB of the appearance engine as a draw colour: red and blue exchanged,
// the alpha byte set.
Colour ui_rgb_colour(u32 rgb, u32 alpha);

// ---- Shapes and text -------------------------------------------------------------
void ui_fill_rect(double x, double y, double w, double h, i64 role);
void ui_fill_rrect(double x, double y, double w, double h, double radius, i64 role);
void ui_stroke_rrect(double x, double y, double w, double h, double radius, i64 role);  // 1 pixel wide
void ui_fill_rrect_rgb(double x, double y, double w, double h, double radius, u32 rgb);
void ui_fill_rrect_rgba(double x, double y, double w, double h, double radius, u32 rgb, u32 alpha);
void ui_stroke_rrect_rgb(double x, double y, double w, double h, double radius, double line_width, u32 rgb);
void ui_draw_text_rgb(i64 x, i64 baseline, i64 width, const char* text, u64 size, bool bold, u32 rgb);

// ---- Application-drawn elements ----------------------------------------------------
// Builders (parent in, node or -1 out). A thirteenth drawn area of one build
// is an ordinary empty element.
i64 drawn_area_create(i64 parent, ElementId id, i64 width, i64 height, UiAreaPaint paint);
// Every drawn button paints with the callback given last.
i64 drawn_button_create(i64 parent, ElementId id, i64 width, i64 height, UiButtonPaint paint);
// Painted by the framed panel painter, or by the closure panel painter while
// the panel slot is on (nothing turns it on).
i64 card_create(i64 parent);
// A card's padding on either side, design units (compact or not).
i64 card_padding_x();

// Scene paint callbacks.
void drawn_area_paint(u64 value, PaintContext* pc, WidgetNode* w);
void drawn_button_paint(u64 id, PaintContext* pc, WidgetNode* w);
void framed_panel_paint(u64 value, PaintContext* pc, WidgetNode* w);
void closure_panel_paint(u64 value, PaintContext* pc, WidgetNode* w);
// Icon glyph (the widget's value) and label text entry value - 2.
void icon_label_paint(u64 value, PaintContext* pc, WidgetNode* w);
