// Painting of the text area: the box, the visible rows cut at the width, and
// the layer's own caret. No selection, scroll bar or placeholder; long lines
// are neither wrapped nor scrolled sideways.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qexapp/text_area.h"
#include "lib/qexapp/text_area_parts.h"
#include "lib/qexapp/ui_paint.h"

void text_area_paint(u64, PaintContext* pc, WidgetNode* w) {
  if (widget_x(w) < 0 || widget_y(w) < 0) return;
  TextArea& a = ui_state()->text_area;
  DrawContext* dc = paint_ctx_draw(pc);
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), ww = (i64)widget_width(w), h = (i64)widget_height(w);
  bool focused = widget_is_focused(w);
  double radius = ui_radius_large_f();
  draw_fill_rrect(dc, ui_palette_colour(UI_INPUT_BG), (double)x, (double)y, (double)ww, (double)h, radius);
  draw_stroke_rrect(dc, ui_palette_colour(focused ? UI_ACCENT : UI_BORDER), (double)x, (double)y, (double)ww,
                    (double)h, radius, 1);
  u64 rows = text_area_visible_lines(h), count = text_area_line_count(), caret_line = text_area_caret_line();
  Colour ink = ui_palette_colour(UI_TEXT);
  u8 line[TEXT_AREA_LINE_BYTES + 2];
  for (u64 k = 0; k < rows && a.first_line + k < count; ++k) {
    u64 start = text_area_line_start(a.first_line + k);
    u64 n = text_area_copy_line(start, line);
    WidgetNode row = text_area_row_widget((double)x,
                                          (double)(y + ui_scaled(TEXT_AREA_TOP) + (i64)k * ui_scaled(TEXT_AREA_ROW)),
                                          (double)ww);
    double size = paint_font_size(pc, &row);
    double tx = paint_text_x(pc, &row);
    double top = 0, height = 0;
    double baseline = paint_text_line(pc, &row, &top, &height);
    if (n > 0)
      text_draw(dc, ink, (const char*)line, n, TEXT_ALIGN_LEFT, tx, baseline,
                (double)ww - (tx - (double)x) - (double)TEXT_AREA_RIGHT_INSET, size);
    if (!focused || a.first_line + k != caret_line || !ui_state()->text.caret_visible) continue;
    // A caret past the drawn part of its line stands after that part.
    u64 column = a.caret - start;
    if (column > n) column = n;
    TextMeasurer m;
    paint_measurer_init(&m, pc, &row);
    double p = paint_measure_prefix(&m, line, column);
    text_caret_draw(dc, ink, tx + p, top, height, 1);
  }
}
