// The multi-line text area: its element, its lines, keys and clicks.
// Painting is in text_area_paint.cpp.
#include "lib/qexapp/text_area.h"

#include "lib/base/utf8.h"
#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/text_area_parts.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// The single area of the state block. Every function here reaches text, caret and view through it,
// so they all see the same state.
TextArea& area() { return ui_state()->text_area; }

u64 text_length() {
  const u8* t = area().text;
  // Bounded by the capacity, so the scan ends there even if no NUL is found.
  u64 n = 0;
  while (n < TEXT_AREA_CAPACITY && t[n] != 0) ++n;
  return n;
}

u64 low(u64 a, u64 b) { return a < b ? a : b; }

}  // namespace

// ---- Shared with the painter ---------------------------------------------------------

u64 text_area_copy_line(u64 start, u8* line) {
  // The result leaves out the NUL. A line over 318 bytes may be cut inside a character, which
  // text_area_click allows for.
  u64 n = low(text_area_line_length(start), TEXT_AREA_LINE_BYTES);
  const u8* t = area().text;
  for (u64 i = 0; i < n; ++i) line[i] = t[start + i];
  line[n] = 0;
  return n;
}

// A temporary widget that is not added to the scene. Painter and click both measure with it, so a
// click finds the positions at which the text was drawn.
WidgetNode text_area_row_widget(double x, double y, double w) {
  WidgetNode row;
  widget_init(&row, WIDGET_TEXT_FIELD);
  widget_set_rect(&row, x, y, w, (double)ui_scaled(TEXT_AREA_ROW));
  return row;
}

// ---- The element and its text ---------------------------------------------------------

i64 text_area_create(i64 parent, ElementId id, i64 width, i64 height) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  // On failure the area keeps its previous node.
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, WIDGET_TEXT_FIELD);
  scene_set_fixed_size(scene, node, (double)width, (double)height);
  element_paint_callback_set(scene, node, 0, text_area_paint);
  scene_set_id(scene, node, (u32)id);
  // Clicks are tested against this node, so the element created last is the one that reacts.
  area().node = (i64)node;
  return (i64)node;
}

void text_area_set_text(const char* text) {
  TextArea& a = area();
  u64 n = 0;
  if (text)
    while (n < TEXT_AREA_CAPACITY && text[n] != 0) ++n;
  // A text cut at the capacity ends before the character the cut fell into.
  if (text && text[n] != 0)
    while (n > 0 && utf8_is_continuation((u8)text[n])) --n;
  // Null text copies nothing and so empties the area.
  for (u64 i = 0; i < n; ++i) a.text[i] = (u8)text[i];
  // Clearing the whole rest of the buffer supplies the closing NUL and leaves no bytes of a longer
  // earlier text.
  for (u64 i = n; i < UI_TEXT_AREA_BYTES; ++i) a.text[i] = 0;
  a.caret = 0;
  a.first_line = 0;
  ui_request_repaint();
}

// Points into the live buffer, so later edits show through it.
const char* text_area_text() { return (const char*)area().text; }

// ---- Lines ------------------------------------------------------------------------------

i64 text_area_line_height() { return ui_scaled(TEXT_AREA_ROW); }

// Never 0: empty text is one line, and "a" followed by a line feed is two, the second empty.
// text_area_click relies on this when it takes count - 1.
u64 text_area_line_count() {
  const u8* t = area().text;
  u64 lines = 1;
  for (u64 i = 0; i < TEXT_AREA_CAPACITY && t[i] != 0; ++i)
    if (t[i] == '\n') ++lines;
  return lines;
}

u64 text_area_line_start(u64 n) {
  const u8* t = area().text;
  u64 i = 0;
  for (u64 seen = 0; seen < n; ++i) {
    if (i >= TEXT_AREA_CAPACITY || t[i] == 0) return i;
    if (t[i] == '\n') ++seen;
  }
  return i;
}

u64 text_area_line_length(u64 offset) {
  const u8* t = area().text;
  u64 n = 0;
  while (offset + n < TEXT_AREA_CAPACITY && t[offset + n] != 0 && t[offset + n] != '\n') ++n;
  return n;
}

u64 text_area_caret_line() {
  const u8* t = area().text;
  // A caret beyond the text is limited for the count only; the stored value stays as it is.
  u64 caret = low(area().caret, text_length());
  u64 line = 0;
  for (u64 i = 0; i < caret; ++i)
    if (t[i] == '\n') ++line;
  return line;
}

u64 text_area_visible_lines(i64 h) {
  i64 margins = ui_scaled(TEXT_AREA_MARGINS), row = ui_scaled(TEXT_AREA_ROW);
  // At least one row, however low the node. At scale 1 a height of 100 gives (100 - 12) / 22 = 4
  // rows.
  if (h < margins + row) return 1;
  return (u64)((h - margins) / row);
}

// ---- Caret, keys and clicks ---------------------------------------------------------------

void text_area_reveal_caret(i64 h) {
  TextArea& a = area();
  u64 line = text_area_caret_line(), rows = text_area_visible_lines(h);
  if (line < a.first_line) a.first_line = line;
  if (line >= a.first_line + rows) a.first_line = line - rows + 1;
}

void text_area_caret_to_line(u64 n, u64 column) {
  const u8* t = area().text;
  u64 start = text_area_line_start(n), len = text_area_line_length(start);
  // The column counts bytes. At the line's end no step back is needed, since a line feed or the
  // end of the text follows.
  u64 i = low(column, len);
  while (i > 0 && i < len && utf8_is_continuation(t[start + i])) --i;
  area().caret = start + i;
}

void text_area_key(i64 key, i64 h) {
  TextArea& a = area();
  u64 len = text_length();
  // Limited before the column is worked out, so that the subtraction and the shifting loop below
  // stay within the text.
  if (a.caret > len) a.caret = len;
  u64 line = text_area_caret_line();
  u64 start = text_area_line_start(line);
  u64 column = a.caret - start;
  switch (key) {
    case UKEY_ENTER:
      // A full buffer ignores Enter, as the line feed and the closing NUL must both fit.
      if (len + 1 < UI_TEXT_AREA_BYTES) {
        // Runs from the end backwards so that each byte is moved before it is overwritten.
        for (u64 i = len; i > a.caret; --i) a.text[i] = a.text[i - 1];
        a.text[a.caret] = '\n';
        a.text[len + 1] = 0;
        ++a.caret;
      }
      break;
    case UKEY_UP:
      // The column is taken afresh from the caret on each key, so passing through a shorter line
      // shortens it for the following moves.
      if (line > 0) text_area_caret_to_line(line - 1, column);
      break;
    case UKEY_DOWN:
      if (line + 1 < text_area_line_count()) text_area_caret_to_line(line + 1, column);
      break;
    case UKEY_HOME: a.caret = start; break;
    case UKEY_END: a.caret = start + text_area_line_length(start); break;
    // The capacity passed leaves out the NUL, for which the buffer has one more byte.
    default: text_edit_key(a.text, TEXT_AREA_CAPACITY, &a.caret, key, false); break;
  }
  // Runs after the edit, because the key may have moved the caret to a line outside the view.
  text_area_reveal_caret(h);
  text_caret_restart();
}

void text_area_click(i64 px, i64 py) {
  TextArea& a = area();
  SceneTree* scene = ui_scene();
  if (!element_node_live(scene, a.node)) return;
  i64 x = element_x(a.node), y = element_y(a.node);
  if (px < x || px >= x + element_width(a.node) || py < y || py >= y + element_height(a.node)) return;
  i64 top = y + ui_scaled(TEXT_AREA_TOP);
  // A press in the top margin counts as the first visible row.
  u64 row = py > top ? (u64)((py - top) / ui_scaled(TEXT_AREA_ROW)) : 0;
  u64 line = a.first_line + row, count = text_area_line_count();
  // A press below the text goes to the last line.
  if (line >= count) line = count - 1;
  u64 start = text_area_line_start(line);
  u8 buffer[TEXT_AREA_LINE_BYTES + 2];
  u64 n = text_area_copy_line(start, buffer);
  WidgetNode probe = text_area_row_widget((double)x, (double)y, (double)element_width(a.node));
  PaintContext* pc = ui_paint_context();
  TextMeasurer m;
  paint_measurer_init(&m, pc, &probe);
  // The distance of the press from the text's left edge, negative when it falls before the text.
  double d = (double)px - paint_text_x(pc, &probe);
  u64 best = 0;
  // Starts with the place before the first character, which also serves an empty line.
  double best_distance = d < 0 ? -d : d;
  for (u64 i = 1; i <= n; ++i) {
    // Only character starts (the line's end reads as one): a long line cut
    // inside a character does not offer the cut as a caret place.
    if (utf8_is_continuation(a.text[start + i])) continue;
    double distance = paint_measure_prefix(&m, buffer, i) - d;
    if (distance < 0) distance = -distance;
    // Strictly smaller, so a press midway between two places keeps the left one.
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  a.caret = start + best;
  text_caret_restart();
}
