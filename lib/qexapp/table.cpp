// Table slots, constructors, accessors, derived values and cell texts.
#include "lib/qexapp/table.h"

#include "lib/base/utf8.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qexapp/element_node.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// Binds the table nodes of the current tree to slots in the state block and answers questions
// about their geometry and texts. A rebuild makes a new node, but the slot found by the element id
// carries selection, scroll position and widths over. Geometry is worked out on demand from the
// node's rectangle and the slot, with fallback values when there is no node. Cell texts come from
// a provider or a tab-separated text and go through one shared buffer.
UiTableState* tables() { return &ui_state()->tables; }
i64 s() { return (i64)ui_scale(); }

// Text tables pass this to table_create. table_cell_text calls it only when text_source is null,
// since a non-null source is read directly.
const char* empty_cell(i64, i64) { return ""; }

// At least 1 because set_auto_widths divides by the count, at most UI_TABLE_COLUMNS because it
// bounds the walk over widths.
u64 clamp_columns(u64 columns) {
  if (columns < 1) return 1;
  return columns > UI_TABLE_COLUMNS ? UI_TABLE_COLUMNS : columns;
}

// Sets only these fields; the others, widths and node among them, keep what the block already
// holds.
void slot_start(TableSlot* t, ElementId id) {
  t->id = id;
  t->first = 0;
  t->selected = 0;
  t->row_height = (u64)(TABLE_ROW_HEIGHT * s());
  t->two_line = 0;
  t->icons = nullptr;
}

// The slot of an id, a new one when there is room, UI_NONE when all are taken.
i64 slot_for(ElementId id) {
  i64 found = table_index(id);
  if (found != UI_NONE) return found;
  UiTableState* ts = tables();
  if (ts->count >= UI_TABLES) return UI_NONE;
  slot_start(&ts->slots[ts->count], id);
  // Slots are only appended, so an index stays valid for its id; the count before the increment is
  // the new index.
  return (i64)ts->count++;
}

void set_auto_widths(TableSlot* t, i64 width, u64 columns) {
  if (width <= 2) return;
  // An even share of the scaled width less 2 pixels: width 302 at scale 2 in 3 columns gives (604
  // - 2) / 3 = 200.
  u64 w = (u64)(width * s() - 2) / columns;
  for (u64 j = 0; j < UI_TABLE_COLUMNS; ++j) t->widths[j] = w;
}

void table_paint_callback(u64, PaintContext* pc, WidgetNode* w) { table_paint(pc, w); }

// The start of line n of a text and its end (the line feed or the text's end).
bool find_line(const char* text, u64 n, const char** start, const char** end) {
  const char* p = text;
  for (u64 i = 0; i < n; ++i) {
    while (*p && *p != '\n') ++p;
    if (!*p) return false;
    ++p;
  }
  const char* q = p;
  while (*q && *q != '\n') ++q;
  *start = p;
  *end = q;
  return true;
}

// Copies up to TABLE_CELL_MAX of the n bytes into the cell buffer, never
// ending inside a character.
const char* copy_cell(const char* p, u64 n) {
  char* out = tables()->cell;
  if (n > TABLE_CELL_MAX) {
    // p[n] may be read because the text is longer than n. If it continues a character, n steps
    // back to that character's first byte, so the whole character is left out.
    n = TABLE_CELL_MAX;
    while (n > 0 && utf8_is_continuation((u8)p[n])) --n;
  }
  for (u64 i = 0; i < n; ++i) out[i] = p[i];
  out[n] = 0;
  return out;
}

// Cell `column` of the line start..end.
const char* cut_cell(const char* start, const char* end, u64 column) {
  const char* p = start;
  for (u64 c = 0; c < column; ++c) {
    while (p < end && *p != '\t') ++p;
    // Too few tabs on this line: the cell is empty instead of running on into the next line.
    if (p >= end) return copy_cell(p, 0);
    ++p;
  }
  const char* q = p;
  while (q < end && *q != '\t') ++q;
  return copy_cell(p, (u64)(q - p));
}

}  // namespace

// ---- Constructors and accessors ---------------------------------------------------

i64 table_create(i64 parent, ElementId id, i64 width, i64 height, u64 columns, bool header, u64 rows,
                 TableProviderFn provider) {
  SceneTree* scene = ui_scene();
  u64 node = scene_add(scene, parent < 0 ? SCENE_NONE : (u64)parent, SCENE_WIDGET);
  if (node == SCENE_NONE) return -1;
  scene_set_widget_type(scene, node, WIDGET_TABLE_FRAME);
  scene_set_fixed_size(scene, node, (double)width, (double)height);
  element_paint_callback_set(scene, node, 0, table_paint_callback);
  scene_set_id(scene, node, (u32)id);
  columns = clamp_columns(columns);
  // Must be read before slot_for, which takes the slot and so makes the id known.
  bool fresh = table_index(id) == UI_NONE;
  i64 slot = slot_for(id);
  if (slot == UI_NONE) return (i64)node;
  TableSlot* t = &tables()->slots[slot];
  // Existing widths are kept on a rebuild, so a column drag survives it. The test for 0 covers an
  // id that was registered before its first table.
  if (fresh || t->widths[0] == 0) set_auto_widths(t, width, columns);
  t->node = (i64)node;
  t->rows = rows;
  t->columns = columns;
  t->header = header ? 1 : 0;
  t->provider = provider;
  // Clears the source of an earlier text table with this id; create_from_source sets it again
  // after this call.
  t->text_source = nullptr;
  t->plain_lines = 0;
  // Selection 9 with 5 rows becomes 4. With no rows it is left alone here.
  if (rows != 0 && t->selected != UI_NONE && (u64)t->selected >= rows) t->selected = (i64)rows - 1;
  return (i64)node;
}

namespace {

// A table over a text source; a selection past the rows is clamped by
// table_create (to the last row) or, without rows, set to 0.
i64 create_from_source(i64 parent, ElementId id, i64 width, i64 height, u64 columns, const char* text, bool header) {
  u64 rows = table_text_rows(text, header);
  i64 node = table_create(parent, id, width, height, columns, header, rows, empty_cell);
  i64 slot = table_index(id);
  if (node < 0 || slot == UI_NONE) return node;
  TableSlot* t = &tables()->slots[slot];
  t->text_source = text;
  t->plain_lines = header ? 0 : 1;
  t->rows = rows;
  if (t->selected != UI_NONE && (u64)t->selected >= rows) t->selected = header || rows == 0 ? 0 : (i64)rows - 1;
  return node;
}

}  // namespace

i64 table_create_from_text(i64 parent, ElementId id, i64 width, i64 height, u64 columns, const char* text) {
  return create_from_source(parent, id, width, height, columns, text, true);
}

i64 table_create_from_lines(i64 parent, ElementId id, i64 width, i64 height, u64 columns, const char* text) {
  return create_from_source(parent, id, width, height, columns, text, false);
}

void table_register(ElementId id) { slot_for(id); }

i64 table_selected_row(ElementId id) {
  i64 slot = table_index(id);
  return slot == UI_NONE ? 0 : tables()->slots[slot].selected;
}

i64 table_select_row(ElementId id, i64 row) {
  i64 slot = table_index(id);
  if (slot == UI_NONE) return -1;
  TableSlot* t = &tables()->slots[slot];
  // Not checked against the row count, since the rows may not be known before the first build;
  // table_create clamps it later.
  t->selected = row < 0 ? UI_NONE : row;
  if (t->node != UI_NONE && t->selected != UI_NONE) table_reveal((u64)slot);
  ui_request_repaint();
  return 0;
}

void table_set_column_width(ElementId id, u64 column, i64 width) {
  i64 slot = table_index(id);
  if (slot == UI_NONE || column >= UI_TABLE_COLUMNS) return;
  // A stored 0 means no width of its own: table_column_width then gives the column an even share
  // of the node.
  tables()->slots[slot].widths[column] = (u64)(width < 0 ? 0 : width * s());
  ui_request_repaint();
}

i64 table_set_row_height(ElementId id, i64 height) {
  i64 slot = table_index(id);
  if (slot == UI_NONE) return -1;
  TableSlot* t = &tables()->slots[slot];
  if (t->two_line) return 0;
  t->row_height = (u64)(height < 0 ? 0 : height * s());
  ui_request_repaint();
  return 0;
}

u64 table_row_height(ElementId id) {
  i64 slot = table_index(id);
  return slot == UI_NONE ? 0 : tables()->slots[slot].row_height;
}

i64 table_index(ElementId id) {
  UiTableState* ts = tables();
  for (u64 i = 0; i < ts->count; ++i)
    if (ts->slots[i].id == id) return (i64)i;
  return UI_NONE;
}

i64 table_index_of_node(i64 node) {
  if (node < 0) return UI_NONE;
  UiTableState* ts = tables();
  for (u64 i = 0; i < ts->count; ++i)
    if (ts->slots[i].node == node) return (i64)i;
  return UI_NONE;
}

// Points into the state block, so after a window switch the same pointer shows the other window's
// slot.
TableSlot* table_slot(u64 slot) { return slot < tables()->count ? &tables()->slots[slot] : nullptr; }

// ---- Derived values ------------------------------------------------------------------

bool table_node_rect(u64 slot, i64* x, i64* y, i64* w, i64* h) {
  TableSlot* t = table_slot(slot);
  SceneTree* scene = ui_scene();
  // The slot outlives the tree, so its node index may lie past the nodes of a smaller new tree. On
  // false the outputs are not written.
  if (!t || t->node < 0 || (u64)t->node >= scene_node_count(scene)) return false;
  u64 n = (u64)t->node;
  *x = (i64)scene_x(scene, n);
  *y = (i64)scene_y(scene, n);
  *w = (i64)scene_width(scene, n);
  *h = (i64)scene_height(scene, n);
  return true;
}

i64 table_header_height(u64 slot) {
  TableSlot* t = table_slot(slot);
  return t && t->header ? TABLE_HEADER_HEIGHT * s() : 0;
}

i64 table_rows_top(u64 slot) {
  i64 x, y, w, h;
  if (!table_node_rect(slot, &x, &y, &w, &h)) return 0;
  return y + TABLE_ROWS_INSET + table_header_height(slot);
}

i64 table_row_step(u64 slot) {
  TableSlot* t = table_slot(slot);
  // A row height of 0 would divide by zero everywhere rows are counted.
  return t && t->row_height > 0 ? (i64)t->row_height : 1;
}

u64 table_visible_rows(u64 slot) {
  i64 x, y, w, h;
  if (!table_node_rect(slot, &x, &y, &w, &h)) return 0;
  i64 room = h - table_header_height(slot);
  // Whole rows only: height 300 with a 28 pixel header and 28 pixel rows gives 272 / 28 = 9.
  return room > 0 ? (u64)(room / table_row_step(slot)) : 0;
}

i64 table_column_width(u64 slot, u64 column) {
  TableSlot* t = table_slot(slot);
  if (!t || column >= UI_TABLE_COLUMNS) return 1;
  if (t->widths[column] != 0) return (i64)t->widths[column];
  i64 x, y, w, h;
  if (table_node_rect(slot, &x, &y, &w, &h) && w > 2 && t->columns > 0) return (w - 2) / (i64)t->columns;
  return 1;
}

i64 table_icon_width(u64 slot, u64 row) {
  TableSlot* t = table_slot(slot);
  if (!t || !t->icons) return 0;
  // The limit is scaled like the row: at scale 2 a row of 56 is below 88 and gets 60 pixels. Two
  // indent levels then add 64.
  i64 w = (i64)t->row_height < TABLE_TALL_ROW * s() ? TABLE_ICON_SMALL * s() : TABLE_ICON_LARGE * s();
  if (t->indents && row < UI_TABLE_MARK_ROWS) w += TABLE_INDENT * s() * t->indents[row];
  return w;
}

bool table_is_section_row(u64 slot, u64 row) {
  TableSlot* t = table_slot(slot);
  return t && t->section_rows && row < UI_TABLE_MARK_ROWS && t->section_rows[row] == 1;
}

void table_reveal(u64 slot) {
  TableSlot* t = table_slot(slot);
  u64 v = table_visible_rows(slot);
  if (!t || v == 0 || t->selected == UI_NONE) return;
  u64 sel = (u64)t->selected;
  // Scrolls no further than needed: with first 0 and 9 visible rows, selecting row 12 gives first
  // 4, so rows 4 to 12 show.
  if (sel < t->first) t->first = sel;
  else if (sel >= t->first + v) t->first = sel + 1 - v;
}

// ---- Cell texts ----------------------------------------------------------------------

u64 table_text_rows(const char* text, bool header) {
  if (!text) return 0;
  u64 lines = 0;
  for (const char* p = text; *p; ++p)
    if (*p == '\n') ++lines;
  if (!header) return lines;
  // The test keeps the unsigned count from wrapping when the text has no line feed at all.
  return lines > 0 ? lines - 1 : 0;
}

const char* table_cell_text(u64 slot, i64 row, u64 column) {
  TableSlot* t = table_slot(slot);
  char* out = tables()->cell;
  // Emptied first, so the early returns below hand back an empty text and not the previous cell.
  out[0] = 0;
  if (!t) return out;
  if (!t->text_source) {
    const char* text = t->provider ? t->provider(row, (i64)column) : nullptr;
    if (!text) return out;
    // Counts at most one byte past the limit, which is enough for copy_cell to see that it must
    // cut.
    u64 n = 0;
    while (n <= TABLE_CELL_MAX && text[n]) ++n;
    return copy_cell(text, n);
  }
  if (t->plain_lines && row < 0) return out;
  u64 line = t->plain_lines ? (u64)row : (u64)(row + 1);
  const char *start, *end;
  if (!find_line(t->text_source, line, &start, &end)) return out;
  return cut_cell(start, end, column);
}
