// Painting of a single-line text field from its widget and the edit buffer
// that holds its text: the box, the selection and one highlighted range as
// filled rectangles, the text in up to three runs (the selected or
// highlighted part in the selection colours), the composition underline, the
// caret and the focus ring. The field scrolls horizontally by an offset in
// pixels that the caller chooses; the text is drawn shifted left by it.
//
// A secret field is measured, drawn, selected and underlined as bullets (one
// U+2022 per character start, at most PAINT_FIELD_MASK_BULLETS of them), and
// painting it marks its buffer secret, so the buffer refuses copy and cut.
// Offsets handed in are capped at the text's length and snapped to character
// boundaries. The draw context's current font is used, never the Style's
// font slot.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/scene/paint/paint_ctx.h"

struct EditBuffer;
struct TextStyle;

constexpr u64 PAINT_FIELD_MASK_BYTES = 1024;  // bullet buffer; 1023 used
constexpr u64 PAINT_FIELD_MASK_BULLETS = (PAINT_FIELD_MASK_BYTES - 1) / 3;

// The environment of the measuring callback (EditMeasureFn).
struct TextMeasurer {
  PaintContext* ctx;
  const WidgetNode* widget;  // its Style gives the text style
  bool secret;               // measure the bullet form
};

// Measuring and geometry.
void paint_measurer_init(TextMeasurer* m, PaintContext* pc, const WidgetNode* w);
// Width of the first n bytes in the widget's text style; env is a TextMeasurer.
double paint_measure_prefix(void* env, const u8* text, u64 n);
// The text's left edge: x plus the horizontal padding.
double paint_text_x(const PaintContext* pc, const WidgetNode* w);
// The baseline of one centred line; the line box's top and height, whole pixels.
double paint_text_line(PaintContext* pc, const WidgetNode* w, double* top, double* height);
// Secret when the widget or the buffer is.
double paint_prefix_width(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, u64 n);
double paint_caret_x(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, double scroll);
// The scroll offset nearest to `scroll` (never below 0) that keeps the caret
// between the text's left edge and the right limit.
double paint_caret_scroll(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, double scroll);
// False without a composition; else the underline's rectangle.
bool paint_composition_rect(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, double* x, double* y,
                            double* width, double* height, double scroll);

// Pieces of the field.
// Fills the box behind the bytes a..z, cut to left..right.
void paint_range_rect(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, u64 a, u64 z, Colour colour,
                      double scroll, double top, double height, double left, double right);
// Draws the bytes from..to in one colour, cut at the right limit; returns the x after them.
double paint_text_run(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, const TextStyle* style, u64 from,
                      u64 to, double scroll, double baseline, double right, Colour colour);
// A secret widget makes the buffer secret and a secret buffer the widget;
// neither flag is ever cleared.
void paint_sync_secret(WidgetNode* w, EditBuffer* b);

// The whole field. The caret shows only when show_caret is true and the
// widget is focused; highlight_start..highlight_end (empty for none) is drawn
// in the selected-text colours in place of the selection.
void paint_text_field(PaintContext* pc, const WidgetNode* w, EditBuffer* b, bool show_caret, u64 highlight_start,
                      u64 highlight_end, double scroll);
