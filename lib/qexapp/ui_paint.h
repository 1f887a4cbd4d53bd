// One frame of the application window: the scene, then the overlays (slider
// value labels, focus frames of primary buttons, the popup menu, the dialog,
// the tooltip), the keep-opaque marks and the present. Also the drawing
// helpers overlays and element painters share; they paint temporary widgets
// with the toolkit's generic painter, so they look like scene widgets.
#pragma once
#include "lib/base/types.h"

void ui_paint_frame();
// Styles and lays out the tree as the next frame will show it (nothing when
// its layout is current), so that it can be hit-tested before it is painted.
void ui_layout_frame();
// Palette entry of the toolkit theme, opaque, as the draw calls take it.
u32 ui_palette_colour(u32 index);
void ui_focus_frames_paint();
void ui_keep_opaque_marks();

void ui_draw_label(i64 x, i64 y, i64 w, const char* text);  // 24 high, not scaled
void ui_draw_label_coloured(i64 x, i64 y, i64 w, const char* text, u64 palette);
void ui_draw_button(i64 x, i64 y, i64 w, i64 h, const char* text, bool focused);
void ui_draw_button_primary(i64 x, i64 y, i64 w, i64 h, const char* text, bool focused);
// An icon-font glyph; nothing when the icon font is missing.
void ui_draw_icon(u32 code_point, i64 x, i64 y, u64 size, u32 colour);
// The shadowed panel of popup menus, tooltips and the dialog.
void ui_popup_panel(i64 x, i64 y, i64 w, i64 h);
// UTF-8 text from x at a baseline, character by character while the pen stays
// below the width; bold draws with the bold font role. Colour 0xAARRGGBB.
void ui_draw_text_clipped(i64 x, i64 baseline, i64 width, const char* text, u64 size, bool bold, u32 colour);
