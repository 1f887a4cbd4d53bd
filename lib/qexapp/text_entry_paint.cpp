// Painting of text entries: the toolkit's text-field painter draws the field,
// the element layer its own caret (so the caret blinks without the toolkit
// knowing), bullets for secret entries and the placeholder of an empty entry.
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qex/scene/paint/paint_label.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_parts.h"

namespace {

u64 text_length(const u8* text, u64 capacity) {
  u64 n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

// The offset nearest to the last one that keeps the caret between the
// field's edges, and never more than shows the text's end at the right edge,
// so that deleting brings the text back into view.
double caret_in_view(PaintContext* pc, const WidgetNode* w, EditBuffer* b, double scroll) {
  double kept = paint_caret_scroll(pc, w, b, scroll);
  u64 cursor = b->cursor, anchor = b->anchor;
  b->cursor = b->anchor = b->length;
  double most = paint_caret_scroll(pc, w, b, 0);
  b->cursor = cursor;
  b->anchor = anchor;
  return kept < most ? kept : most;
}

}  // namespace

void text_field_draw(PaintContext* pc, WidgetNode* w, EditBuffer* buffer, bool caret_visible, double* scroll) {
  double off = caret_in_view(pc, w, buffer, scroll ? *scroll : 0);
  if (scroll) *scroll = off;
  if (editbuf_has_selection(buffer)) {
    paint_text_field(pc, w, buffer, caret_visible, 0, 0, off);
    return;
  }
  u64 cursor = buffer->cursor;
  buffer->cursor = buffer->anchor = buffer->length;
  paint_text_field(pc, w, buffer, false, 0, 0, off);
  buffer->cursor = buffer->anchor = cursor;
  if (!caret_visible || !widget_is_focused(w)) return;
  double top = 0, height = 0;
  paint_text_line(pc, w, &top, &height);
  double x = paint_text_x(pc, w) + paint_prefix_width(pc, w, buffer, cursor) - off;
  Colour c = 0xFF000000u | uitheme_palette(paint_ctx_theme(pc))[UI_TEXT];
  draw_fill_rect(paint_ctx_draw(pc), c, x, top, 1, height);
}

void text_field_draw_at(PaintContext* pc, double x, double y, double w, double h, const u8* text, u64 capacity,
                        u64 caret, bool focused, bool secret, bool caret_visible, double* scroll) {
  WidgetNode field;
  widget_init(&field, WIDGET_TEXT_FIELD);
  widget_set_rect(&field, x, y, w, h);
  widget_set_focused(&field, focused);
  u64 length = text_length(text, capacity);
  EditBuffer b{};
  if (!secret) {
    editbuf_init(&b, (u8*)text, capacity);
    editbuf_set_length(&b, length);
    editbuf_set_selection(&b, caret, caret);
    widget_set_text(&field, text, length);
    text_field_draw(pc, &field, &b, caret_visible, scroll);
    return;
  }
  u8 bullets[TEXT_ENTRY_BULLET_BYTES];
  widget_set_secret(&field, true);
  u64 n = paint_secret_text(text, length, bullets, sizeof bullets);
  // The caret stands after as many bullets as characters lie before it.
  u64 before = 0;
  for (u64 i = 0; i < caret && i < length; ++i)
    if ((text[i] & 0xC0) != 0x80) ++before;
  u64 at = before * 3 < n ? before * 3 : n;
  editbuf_init(&b, bullets, sizeof bullets);
  editbuf_set_length(&b, n);
  editbuf_set_selection(&b, at, at);
  editbuf_set_secret(&b, true);
  widget_set_text(&field, bullets, n);
  text_field_draw(pc, &field, &b, caret_visible, scroll);
}

void text_entry_paint(u64, PaintContext* pc, WidgetNode* w) {
  if (widget_x(w) < 0 || widget_y(w) < 0) return;
  i64 entry = text_field_index_of_node(element_node_result(scene_index_of_widget(ui_scene(), w)));
  if (entry < 0) return;
  TextFieldTable& t = ui_state()->text;
  u8* text = t.text[entry];
  bool caret_visible = t.caret_visible != 0;
  if (t.secret[entry]) {
    text_field_draw_at(pc, widget_x(w), widget_y(w), widget_width(w), widget_height(w), text, TEXT_ENTRY_CAPACITY,
                       t.caret[entry], widget_is_focused(w), true, caret_visible, &t.scroll[entry]);
    return;
  }
  u64 length = text_length(text, TEXT_ENTRY_CAPACITY);
  EditBuffer b{};
  editbuf_init(&b, text, UI_TEXT_BYTES);
  editbuf_set_length(&b, length);
  editbuf_set_selection(&b, t.caret[entry], t.caret[entry]);
  text_field_draw(pc, w, &b, caret_visible, &t.scroll[entry]);
  const char* placeholder = text_field_placeholder(entry);
  if (!placeholder || length != 0) return;
  i64 s = (i64)ui_scale();
  i64 x = (i64)widget_x(w), y = (i64)widget_y(w), h = (i64)widget_height(w), ww = (i64)widget_width(w);
  i64 py = h > 24 * s ? y + (h - 24 * s) / 2 : y;
  ui_draw_label_coloured(x + 14 * s, py, ww - 28 * s, placeholder, UI_TEXT_MUTED);
}
