// The content steps of the generic widget painter: a widget's icon, its text
// label, the text style built from its Style, and the size a widget would
// like to have. Lengths are pixels; Style and theme lengths are design units.
// Secret texts are never drawn or measured as themselves: every character
// start becomes one U+2022 bullet, built in a buffer of PAINT_SECRET_CAPACITY.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/colour_ref.h"
#include "lib/qex/scene/paint/paint_ctx.h"

struct TextStyle;
struct TransformStack;
struct Font;

constexpr u64 PAINT_SECRET_CAPACITY = 96;  // 32 bullets of three bytes
constexpr u32 PAINT_ALIGN_LEFT = 0;
constexpr u32 PAINT_ALIGN_CENTRE = 1;
constexpr u32 PAINT_ALIGN_RIGHT = 2;

struct PaintIconLayout {
  double icon_x, icon_y, icon_w, icon_h;
  double text_x, text_w;
};

// The text colour of the widget's visual state; palette 10 when the Style
// sets none, palette 12 for a disabled widget.
ColourRef paint_text_colour_ref(const WidgetNode* w);

// Icons.
i64 paint_icon_size_default(const PaintContext* pc);
i64 paint_icon_gap_default(const PaintContext* pc);
void paint_icon_size(const PaintContext* pc, const WidgetNode* w, double* width, double* height);
PaintIconLayout paint_icon_layout(const PaintContext* pc, const WidgetNode* w, double cx, double cy, double cw,
                                  double ch);
// 0 for none.
Colour paint_icon_tint(const PaintContext* pc, const WidgetNode* w);
void paint_icon_picture(PaintContext* pc, const WidgetNode* w, double x, double y, double width, double height);
void paint_icon(PaintContext* pc, const WidgetNode* w);
void paint_icon_picture_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf, double x, double y,
                              double width, double height);
void paint_icon_xform(PaintContext* pc, const WidgetNode* w, const TransformStack* xf);

// Fonts and text style.
// The current font before the call; switches to the Style's font slot.
Font* paint_select_font(PaintContext* pc, const WidgetNode* w);
void paint_restore_font(PaintContext* pc, Font* font);
TextStyle* paint_text_style(TextStyle* out, const PaintContext* pc, const WidgetNode* w, double size);
u32 paint_text_direction(const WidgetNode* w);
bool paint_is_rtl(const WidgetNode* w);
u32 paint_text_align(const WidgetNode* w);
bool paint_type_centres_text(u32 type);
double paint_font_size(const PaintContext* pc, const WidgetNode* w);
double paint_padding_x(const PaintContext* pc, const WidgetNode* w);
double paint_padding_y(const PaintContext* pc, const WidgetNode* w);
double paint_line_height(PaintContext* pc, const WidgetNode* w);

// Bytes written: a bullet per character start, cut where three more bytes
// no longer fit.
u64 paint_secret_text(const u8* text, u64 length, u8* buffer, u64 capacity);

// Labels.
void paint_label(PaintContext* pc, const WidgetNode* w);
// The widget's text is already in display form.
void paint_label_text(PaintContext* pc, const WidgetNode* w);

// Measuring, in pixels.
void paint_measure(PaintContext* pc, const WidgetNode* w, double* width, double* height);
void paint_measure_content(PaintContext* pc, const WidgetNode* w, double* width, double* height);
// Lines (at least 1) of the text wrapped at the width, at most max_lines,
// and the height they need.
u64 paint_measure_wrapped(PaintContext* pc, const WidgetNode* w, u64 max_lines, double* height, double width);
