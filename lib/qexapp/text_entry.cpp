// Text entries: the store, the builder, key editing, caret placement by
// click, copy, cut and paste. Painting is in text_entry_paint.cpp.
#include "lib/qexapp/text_entry.h"

#include "lib/wlib/keyboard.h"
#include "lib/base/mem.h"
#include "lib/base/print.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// Placeholders of entries 0..7, held by reference.
const char* g_placeholders[UI_PLACEHOLDERS] = {};

TextFieldTable& table() { return ui_state()->text; }

u64 text_length(const u8* text, u64 capacity) {
  u64 n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

bool is_character(i64 key) { return key >= 32 && key <= 255 && key != UKEY_BACKSPACE_ALT; }

bool live_entry(i64 entry) { return entry >= 0 && (u64)entry < table().count; }

// The end of a cut at most `limit` bytes into the text that leaves whole
// characters.
u64 whole_characters(const u8* text, u64 limit) {
  u64 n = text_length(text, limit);
  if (n < limit || text[n] == 0) return n;
  while (n > 0 && (text[n] & 0xC0) == 0x80) --n;
  return n;
}

// Whether a typed byte may go in at the caret: a lead byte only when its
// whole character fits the room left, a continuation byte only when the
// bytes before the caret await it. So a character that does not fit is left
// out whole, never stored as its lead byte alone.
bool byte_fits(const u8* text, u64 length, u64 capacity, u64 at, u8 byte) {
  u64 room = capacity > length ? capacity - length : 0;
  if (!utf8_is_continuation(byte)) return utf8_lead_length(byte) <= room;
  u64 start = at;
  while (start > 0 && at - start < 4 && utf8_is_continuation(text[start - 1])) --start;
  if (start == 0) return false;
  u64 lead = start - 1;
  return utf8_lead_length(text[lead]) > at - lead && room > 0;
}

}  // namespace

// The caret is shown at once after an edit or a click and blinks from there.
void text_caret_restart() {
  table().caret_visible = 1;
  ui_state()->blink_ms = ui_clock_ms();
  ui_request_repaint();
}

bool is_edit_key(i64 key) {
  return key == UKEY_CTRL_A || key == UKEY_BACKSPACE || key == UKEY_BACKSPACE_ALT || key == UKEY_LEFT ||
         key == UKEY_RIGHT || key == UKEY_HOME || key == UKEY_END || key == UKEY_DELETE || is_character(key);
}

// ---- The store ----------------------------------------------------------------

i64 text_field_index(ElementId id) {
  TextFieldTable& t = table();
  for (u64 i = 0; i < t.count; ++i)
    if (t.id[i] == (i64)id) return (i64)i;
  return -1;
}

u64 text_entry_capacity(i64 entry) {
  if (!live_entry(entry)) return TEXT_ENTRY_CAPACITY;
  u64 c = table().capacity[entry];
  return c == 0 || c > TEXT_ENTRY_CAPACITY ? TEXT_ENTRY_CAPACITY : c;
}

i64 text_field_index_of_node(i64 node) {
  if (node < 0) return -1;
  TextFieldTable& t = table();
  for (u64 i = 0; i < t.count; ++i)
    if (t.node[i] == node) return (i64)i;
  return -1;
}

void text_field_set_text(ElementId id, const char* text) {
  TextFieldTable& t = table();
  i64 e = text_field_index(id);
  if (e < 0) {
    if (t.count >= UI_TEXT_ENTRIES) {
      print_str("qexapp: text field table full id=");
      print_int(id);
      print_newline();
      return;
    }
    e = (i64)t.count++;
    t.id[e] = id;
    t.node[e] = UI_NONE;
    t.secret[e] = 0;
    t.capacity[e] = 0;
    t.scroll[e] = 0;
  }
  // A text cut at the capacity ends on a whole character.
  u64 n = text_append_fit((char*)t.text[e], 0, text_entry_capacity(e) + 1, text ? text : "");
  t.caret[e] = n;
  ui_request_repaint();
}

char* text_field_text(ElementId id) {
  i64 e = text_field_index(id);
  return e < 0 ? nullptr : (char*)table().text[e];
}

void text_field_set_capacity(ElementId id, u64 bytes) {
  i64 e = text_field_index(id);
  if (e < 0) return;
  TextFieldTable& t = table();
  t.capacity[e] = bytes < 1 ? 1 : bytes > TEXT_ENTRY_CAPACITY ? TEXT_ENTRY_CAPACITY : bytes;
  u8* text = t.text[e];
  u64 n = whole_characters(text, t.capacity[e]);
  if (text[n] == 0) return;
  mem_fill(text + n, 0, UI_TEXT_BYTES - n);
  if (t.caret[e] > n) t.caret[e] = n;
  ui_request_repaint();
}

void text_field_set_secret(ElementId id, bool flag) {
  i64 e = text_field_index(id);
  if (e < 0) return;
  table().secret[e] = flag ? 1 : 0;
  ui_request_repaint();
}

void text_field_set_placeholder(ElementId id, const char* text) {
  i64 e = text_field_index(id);
  if (e >= 0 && (u64)e < UI_PLACEHOLDERS) g_placeholders[e] = text;
}

const char* text_field_placeholder(i64 entry) {
  return entry >= 0 && (u64)entry < UI_PLACEHOLDERS ? g_placeholders[entry] : nullptr;
}

i64 text_field_create(i64 parent, ElementId id, i64 width, const char* initial) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, element_node_arg(parent), SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, WIDGET_TEXT_FIELD);
  scene_set_fixed_size(scene, node, (double)width, (double)TEXT_ENTRY_HEIGHT);
  element_paint_callback_set(scene, node, 0, text_entry_paint);
  scene_set_id(scene, node, (u32)id);
  if (text_field_index(id) < 0) text_field_set_text(id, initial ? initial : "");
  i64 e = text_field_index(id);
  if (e >= 0) table().node[e] = (i64)node;
  return (i64)node;
}

// ---- Editing ---------------------------------------------------------------------

void text_edit_key(u8* text, u64 capacity, u64* caret, i64 key, bool secret) {
  TextFieldTable& t = table();
  u64 length = text_length(text, capacity);
  if (key == UKEY_CTRL_A) {
    t.select_all = 1;
    *caret = length;
    return;
  }
  u64 at = *caret;
  if (t.select_all) {
    t.select_all = 0;
    bool deletes = key == UKEY_BACKSPACE || key == UKEY_BACKSPACE_ALT || key == UKEY_DELETE;
    if (deletes || is_character(key)) {
      mem_fill(text, 0, capacity + 1);
      length = at = 0;
      if (deletes) {
        *caret = 0;
        return;
      }
    }
  }
  EditBuffer b{};
  editbuf_init(&b, text, capacity);
  editbuf_set_length(&b, length);
  editbuf_set_selection(&b, at, at);
  editbuf_set_secret(&b, secret);
  switch (key) {
    case UKEY_LEFT: editbuf_move_left(&b, false); break;
    case UKEY_RIGHT: editbuf_move_right(&b, false); break;
    case UKEY_HOME: editbuf_move_home(&b, false); break;
    case UKEY_END: editbuf_move_end(&b, false); break;
    case UKEY_BACKSPACE:
    case UKEY_BACKSPACE_ALT: editbuf_backspace(&b); break;
    case UKEY_DELETE: editbuf_delete_forward(&b); break;
    default:
      if (is_character(key)) {
        // One byte at a time, so the bytes of a pasted UTF-8 character pass
        // through unchanged (the buffer's insert drops a lone lead byte).
        u8 byte = (u8)key;
        if (byte_fits(text, b.length, capacity, b.cursor, byte)) editbuf_replace_range(&b, b.cursor, b.cursor, &byte, 1);
      }
      break;
  }
  text[b.length] = 0;
  *caret = b.cursor;
}

void text_entry_copy(i64 entry, bool cut) {
  TextFieldTable& t = table();
  if (!live_entry(entry) || t.secret[entry] || !t.select_all) return;
  u8* text = t.text[entry];
  wlib_clipboard_put((const char*)text, text_length(text, TEXT_ENTRY_CAPACITY));
  if (!cut) return;
  t.select_all = 0;
  mem_fill(text, 0, UI_TEXT_BYTES);
  t.caret[entry] = 0;
}

void text_entry_paste(i64 entry) {
  TextFieldTable& t = table();
  if (!live_entry(entry)) return;
  u8 buffer[TEXT_ENTRY_PASTE_BYTES];
  u64 n = wlib_clipboard_get((char*)buffer, sizeof buffer);
  if (n > sizeof buffer) return;
  u64 cap = text_entry_capacity(entry);
  for (u64 i = 0; i < n; ++i) {
    if (buffer[i] < 32 && buffer[i] != UKEY_TAB) break;
    text_edit_key(t.text[entry], cap, &t.caret[entry], buffer[i], false);
  }
}

// ---- Caret by click ------------------------------------------------------------------

void text_entry_click(i64 px, i64 py) {
  TextFieldTable& t = table();
  SceneTree* scene = ui_scene();
  for (u64 e = 0; e < t.count; ++e) {
    i64 node = t.node[e];
    if (!element_node_live(scene, node)) continue;
    double x = (double)px, y = (double)py;
    double nx = scene_x(scene, (u64)node), ny = scene_y(scene, (u64)node);
    if (x < nx || y < ny || x >= nx + scene_width(scene, (u64)node) || y >= ny + scene_height(scene, (u64)node))
      continue;
    PaintContext* pc = ui_paint_context();
    WidgetNode* w = scene_widget(scene, (u64)node);
    TextMeasurer m;
    paint_measurer_init(&m, pc, w);
    // A secret entry is drawn as bullets; measured the same way the caret
    // lands where the person clicked.
    m.secret = t.secret[e] != 0;
    const u8* text = t.text[e];
    u64 length = text_length(text, TEXT_ENTRY_CAPACITY);
    // The field shows its text shifted left by the entry's scroll.
    double d = x - paint_text_x(pc, w) + t.scroll[e];
    u64 best = 0;
    double best_distance = d < 0 ? -d : d;
    for (u64 k = 1; k <= length; ++k) {
      if (k != length && (text[k] & 0xC0) == 0x80) continue;
      double dist = paint_measure_prefix(&m, text, k) - d;
      if (dist < 0) dist = -dist;
      if (dist < best_distance) {
        best_distance = dist;
        best = k;
      }
    }
    t.caret[e] = best;
    text_caret_restart();
    return;
  }
}
