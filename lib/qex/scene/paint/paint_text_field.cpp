// Text field painting.
#include "lib/qex/scene/paint/paint_text_field.h"

#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qex/text/layout/bidi_text.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/text_style.h"

namespace {

// 1023 bytes hold exactly 341 bullets of three bytes, so a full buffer ends on a whole bullet.
constexpr u64 MASK_CAPACITY = PAINT_FIELD_MASK_BYTES - 1;

// Either mark is enough, so the measuring and drawing functions give the bullet form even when
// called before paint_sync_secret has made the two agree.
bool is_secret(const WidgetNode* w, const EditBuffer* b) { return widget_is_secret(w) || editbuf_is_secret(b); }

// The right limit: the right edge less the same padding as on the left.
double right_limit(const PaintContext* pc, const WidgetNode* w) {
  // For a field at x 100 that is 200 wide with a padding of 8, the text starts at 108 and the
  // limit is 300 - 8 = 292.
  double tx = paint_text_x(pc, w);
  return w->x + w->width - (tx - w->x);
}

}  // namespace

// ---- Measuring and geometry ----------------------------------------------

void paint_measurer_init(TextMeasurer* m, PaintContext* pc, const WidgetNode* w) {
  m->ctx = pc;
  m->widget = w;
  // Only the widget is known here; paint_prefix_width replaces this value with one that also takes
  // the buffer into account.
  m->secret = widget_is_secret(w);
}

double paint_measure_prefix(void* env, const u8* text, u64 n) {
  const TextMeasurer* m = static_cast<const TextMeasurer*>(env);
  DrawContext* dc = m->ctx->draw;
  // Without a draw context every prefix has width 0, so positions computed from it fall on the
  // text's left edge, less the scroll.
  if (!dc || n == 0) return 0;
  TextStyle ts;
  paint_text_style(&ts, m->ctx, m->widget, paint_font_size(m->ctx, m->widget));
  if (!m->secret) return text_measure(dc, &ts, reinterpret_cast<const char*>(text), n);
  char bullets[PAINT_FIELD_MASK_BYTES];
  // The prefix is masked afresh on each call, so widths count characters and not bytes: three
  // characters of two bytes each (n = 6) are measured as three bullets, 9 bytes. Past 341
  // characters the width stops growing.
  u64 k = text_mask_bullets(reinterpret_cast<const char*>(text), n, bullets, MASK_CAPACITY);
  return text_measure(dc, &ts, bullets, k);
}

double paint_text_x(const PaintContext* pc, const WidgetNode* w) { return w->x + paint_padding_x(pc, w); }

double paint_text_line(PaintContext* pc, const WidgetNode* w, double* top, double* height) {
  double size = paint_font_size(pc, w);
  DrawContext* dc = pc->draw;
  double baseline = text_baseline_centred(dc, w->y, w->height, size);
  // The top drops its fraction and the height is rounded to the nearest pixel. A baseline of 20.6
  // with ascent 11.2 and descent 3.1 gives a top of 9 and a height of 14; the returned baseline
  // keeps its fraction.
  double a = text_ascent(dc, size), d = text_descent(dc, size);
  *top = double(i64(baseline - a));
  *height = double(i64(a + d + 0.5));
  return baseline;
}

double paint_prefix_width(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, u64 n) {
  TextMeasurer m;
  paint_measurer_init(&m, pc, w);
  // This must follow the init, which would otherwise leave a secret buffer measured as plain text
  // when the widget is not marked.
  m.secret = is_secret(w, b);
  return editbuf_prefix_width(b, n, paint_measure_prefix, &m);
}

double paint_caret_x(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, double scroll) {
  return paint_text_x(pc, w) + paint_prefix_width(pc, w, b, editbuf_cursor(b)) - scroll;
}

double paint_caret_scroll(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, double scroll) {
  double at = paint_prefix_width(pc, w, b, editbuf_cursor(b));
  double room = right_limit(pc, w) - paint_text_x(pc, w);
  // With room for 184 pixels and the caret at 250, a scroll of 0 becomes 66, which puts the caret
  // on the right limit.
  if (at - scroll > room) scroll = at - room;
  // This test comes second so that the left edge wins when padding leaves no room: at 10 with room
  // -4, the line above gives 14 and this one brings it back to 10.
  if (at - scroll < 0) scroll = at;
  return scroll > 0 ? scroll : 0;
}

bool paint_composition_rect(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, double* x, double* y,
                            double* width, double* height, double scroll) {
  // The output values are left untouched on false, so the caller must test the result before
  // reading them.
  if (!editbuf_has_composition(b)) return false;
  double tx = paint_text_x(pc, w);
  // Both ends may lie outside the visible text area; paint_text_field cuts the rectangle before
  // filling it.
  double x0 = tx + paint_prefix_width(pc, w, b, editbuf_composition_start(b)) - scroll;
  double x1 = tx + paint_prefix_width(pc, w, b, editbuf_composition_end(b)) - scroll;
  double top, line;
  double baseline = paint_text_line(pc, w, &top, &line);
  // The underline takes the theme's border thickness but is raised to one pixel below, so it does
  // not vanish at small scales.
  double t = paint_scale(pc, paint_metric(pc, UI_BORDER_WIDTH));
  *x = x0;
  *y = baseline + paint_scale(pc, 2);
  *width = x1 - x0;
  *height = t < 1 ? 1 : t;
  return true;
}

// ---- Pieces of the field -------------------------------------------------

void paint_range_rect(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, u64 a, u64 z, Colour colour,
                      double scroll, double top, double height, double left, double right) {
  // Empty and reversed ranges end here, which is how a field without a selection or highlight
  // fills nothing.
  if (z <= a || !pc->draw) return;
  double tx = paint_text_x(pc, w);
  double x0 = tx + paint_prefix_width(pc, w, b, a) - scroll;
  double x1 = tx + paint_prefix_width(pc, w, b, z) - scroll;
  if (x0 < left) x0 = left;
  if (x1 > right) x1 = right;
  // A range scrolled fully out of view has its ends crossed by the cuts: with left at 108, a range
  // from 60 to 90 becomes 108 to 90 and is skipped.
  if (x1 > x0) draw_fill_rect(pc->draw, colour, x0, top, x1 - x0, height);
}

double paint_text_run(PaintContext* pc, const WidgetNode* w, const EditBuffer* b, const TextStyle* style, u64 from,
                      u64 to, double scroll, double baseline, double right, Colour colour) {
  // Offsets from outside (a highlight) never reach past the text or into a character.
  from = editbuf_snap_boundary(b, from);
  to = editbuf_snap_boundary(b, to);
  // The start is measured from the beginning of the text, not from the end of the previous run, so
  // the runs of a field line up with the caret and the selection rectangles.
  double x = paint_text_x(pc, w) + paint_prefix_width(pc, w, b, from) - scroll;
  if (from >= to || x >= right || !pc->draw) return x;
  const char* text = reinterpret_cast<const char*>(editbuf_data(b) + from);
  u64 n = to - from;
  // The last argument is the width left before the right limit; the test above ensures it is
  // positive.
  if (!is_secret(w, b)) return text_draw_line(pc->draw, style, colour, text, n, TEXT_ALIGN_LEFT, x, baseline, right - x);
  char bullets[PAINT_FIELD_MASK_BYTES];
  u64 k = text_mask_bullets(text, n, bullets, MASK_CAPACITY);
  return text_draw_line(pc->draw, style, colour, bullets, k, TEXT_ALIGN_LEFT, x, baseline, right - x);
}

void paint_sync_secret(WidgetNode* w, EditBuffer* b) {
  if (widget_is_secret(w)) editbuf_set_secret(b, true);
  if (editbuf_is_secret(b)) widget_set_secret(w, true);
}

// ---- The whole field -----------------------------------------------------

void paint_text_field(PaintContext* pc, const WidgetNode* w, EditBuffer* b, bool show_caret, u64 highlight_start,
                      u64 highlight_end, double scroll) {
  WidgetNode field = *w;
  // The secret mark is set on the local copy of the widget but on the caller's real buffer. It
  // runs before the draw context is tested, so the buffer is marked even when no text can be
  // drawn.
  paint_sync_secret(&field, b);
  paint_background(pc, &field);
  if (!pc->draw) return;
  const WidgetNode* f = &field;

  Colour text = paint_colour(pc, paint_text_colour_ref(f));
  Colour select_bg = paint_colour(pc, colour_ref_palette(UI_SELECT_BG));
  Colour select_text = paint_colour(pc, colour_ref_palette(UI_SELECT_TEXT));

  TextStyle ts;
  paint_text_style(&ts, pc, f, paint_font_size(pc, f));
  double tx = paint_text_x(pc, f);
  double right = right_limit(pc, f);
  double top, line;
  double baseline = paint_text_line(pc, f, &top, &line);

  u64 sel_a = editbuf_selection_start(b), sel_z = editbuf_selection_end(b);
  // The rectangles are filled before the text runs, which would otherwise be covered by them.
  paint_range_rect(pc, f, b, sel_a, sel_z, select_bg, scroll, top, line, tx, right);
  paint_range_rect(pc, f, b, highlight_start, highlight_end, select_bg, scroll, top, line, tx, right);

  // A character that starts left of the scroll position is not drawn at all.
  u64 length = editbuf_length(b);
  // With characters 10 pixels wide and a scroll of 25, v stops at the boundary at 30, so the
  // character spanning 20 to 30 is left out. Each step measures from the start of the text again.
  u64 v = 0;
  while (v < length && paint_prefix_width(pc, f, b, v) < scroll) v = editbuf_next_boundary(b, v);

  bool highlight = highlight_end > highlight_start;
  u64 a = highlight ? highlight_start : sel_a;
  u64 z = highlight ? highlight_end : sel_z;
  // The cuts keep v <= m0 <= m1. With v = 3, a range 1..5 and length 9, the runs are 3..3, 3..5
  // and 5..9; a range that ends before v leaves the first two empty. A highlight past the end is
  // capped inside paint_text_run.
  u64 m0 = a > v ? a : v;
  u64 m1 = z > m0 ? z : m0;
  paint_text_run(pc, f, b, &ts, v, m0, scroll, baseline, right, text);
  paint_text_run(pc, f, b, &ts, m0, m1, scroll, baseline, right, select_text);
  paint_text_run(pc, f, b, &ts, m1, length, scroll, baseline, right, text);

  double ux, uy, uw, uh;
  if (paint_composition_rect(pc, f, b, &ux, &uy, &uw, &uh, scroll)) {
    double x0 = ux > tx ? ux : tx;
    double x1 = ux + uw < right ? ux + uw : right;
    if (x1 > x0) draw_fill_rect(pc->draw, text, x0, uy, x1 - x0, uh);
  }

  if (show_caret && widget_is_focused(f)) {
    double cx = paint_caret_x(pc, f, b, scroll);
    // One pixel of slack on each side keeps a caret that paint_caret_scroll placed on a limit
    // visible despite rounding.
    if (cx >= tx - 1 && cx <= right + 1) text_caret_draw(pc->draw, text, cx, top, line, paint_scale(pc, 1));
  }
  paint_focus_ring(pc, f);
}
