// Table input: press, keys, pointer moves with the drags they continue, hover,
// drop target, row marks and the pointer shape.
#include "lib/base/sys_abi.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/wlib/keyboard.h"
#include "lib/wlib/text.h"

namespace {

// Turns presses, pointer moves and keys into selection, scrolling, column widths and row marks. A
// press records in the state block what it began (a column drag, a scroll-bar drag or a row
// press), and later moves continue that until the primary button is no longer held. Presses and
// keys return the table's id when the caller should act on it and 0 otherwise; a move can report
// the start of a row drag. Hover, drop target and pointer shape are worked out separately from the
// same geometry and request a repaint only where something drawn has changed.
UiTableState* tables() { return &ui_state()->tables; }
i64 s() { return (i64)ui_scale(); }
i64 id_result(const TableSlot* t) { return (i64)(u32)t->id; }

u64 low(u64 a, u64 b) { return a < b ? a : b; }

// Rows 0..min(rows, 4096) of a slot's marks.
u8* marks(u64 slot) { return tables()->marks[slot]; }

// The header band of a table: y within it.
bool in_header(u64 slot, i64 ny, i64 y) {
  const TableSlot* t = table_slot(slot);
  // The unscaled inset belongs to the band, so it ends exactly where table_rows_top puts the first
  // row.
  return t && t->header && y >= ny && y < ny + TABLE_HEADER_HEIGHT * s() + TABLE_ROWS_INSET;
}

// The column border i (between columns i and i + 1) within the grip of x; -1 none.
i64 border_at(u64 slot, i64 nx, i64 x) {
  const TableSlot* t = table_slot(slot);
  i64 e = nx;
  // The right edge of the last column is no border, as no neighbour could take up the width. The
  // caller must pass a taken slot.
  for (u64 i = 0; i + 1 < t->columns; ++i) {
    e += table_column_width(slot, i);
    i64 d = x - e;
    // Both ends count: at scale 2, a border at x 110 is caught from 102 to 118.
    if (d >= -TABLE_BORDER_GRIP * s() && d <= TABLE_BORDER_GRIP * s()) return (i64)i;
  }
  return -1;
}

void column_drag_begin(u64 slot, u64 column, i64 x) {
  TableSlot* t = table_slot(slot);
  // Writes out the widths in effect, so columns that had 0 and used an even share get a fixed
  // width to drag from.
  for (u64 j = 0; j < UI_TABLE_COLUMNS; ++j) t->widths[j] = (u64)table_column_width(slot, j);
  tables()->resize = (i64)slot;
  UiColumnDrag& g = tables()->column_drag;
  g.active = true;
  g.column = column;
  g.start_x = x;
  // Moves are measured from these starting widths, not from the last move, so bringing the pointer
  // back restores them exactly. The caller makes sure that column + 1 exists.
  g.width_a = (i64)t->widths[column];
  g.width_b = (i64)t->widths[column + 1];
}

void column_drag_move(i64 x) {
  TableSlot* t = table_slot((u64)tables()->resize);
  const UiColumnDrag& g = tables()->column_drag;
  if (!t || g.column + 1 >= UI_TABLE_COLUMNS) return;
  i64 a = g.width_a, b = g.width_b, m = TABLE_MIN_COLUMN * s();
  if (x < g.start_x) {
    i64 d = g.start_x - x;
    // Stops at the minimum: with both columns at 100, a minimum of 48 and a move of 70 to the
    // left, d becomes 52 and the widths 48 and 152. The sum stays the same. A column already below
    // the minimum gives d = 0.
    if (a < m + d) d = a - m > 0 ? a - m : 0;
    a -= d;
    b += d;
  } else {
    i64 d = x - g.start_x;
    if (b < m + d) d = b - m > 0 ? b - m : 0;
    a += d;
    b -= d;
  }
  t->widths[g.column] = (u64)a;
  t->widths[g.column + 1] = (u64)b;
  ui_request_repaint();
}

// The row under a point of a table, for hover and drop: a row that exists and
// is not a section caption; UI_NONE otherwise.
i64 selectable_row_at(u64 slot, i64 x, i64 y) {
  const TableSlot* t = table_slot(slot);
  i64 row = table_row_at_point(t->id, x, y);
  if (row == UI_NONE || table_is_section_row(slot, (u64)row)) return UI_NONE;
  return row;
}

bool text_node(i64 node) {
  if (node < 0) return false;
  if (text_field_index_of_node(node) >= 0) return true;
  for (u64 i = 0; i < UI_DOC_AREAS; ++i)
    if (ui_state()->docs.nodes[i] == node) return true;
  return false;
}

}  // namespace

// ---- Row marks -----------------------------------------------------------------------

bool table_row_marked(u64 slot, u64 row) {
  if (slot >= UI_TABLES || row >= UI_TABLE_MARK_ROWS) return false;
  // One bit per row: row 13 is bit 5 of byte 1.
  return (marks(slot)[row / 8] >> (row % 8)) & 1;
}

void table_row_mark_set(u64 slot, u64 row, bool on) {
  if (slot >= UI_TABLES || row >= UI_TABLE_MARK_ROWS) return;
  u8 bit = (u8)(1u << (row % 8));
  if (on) marks(slot)[row / 8] |= bit;
  else marks(slot)[row / 8] &= (u8)~bit;
}

void table_marks_clear(u64 slot) {
  if (slot >= UI_TABLES) return;
  // Clears the whole array whatever the row count, so no marks remain from a longer list.
  for (u64 i = 0; i < UI_TABLE_MARK_ROWS / 8; ++i) marks(slot)[i] = 0;
}

void table_marks_range(u64 slot, u64 a, u64 b) {
  table_marks_clear(slot);
  const TableSlot* t = table_slot(slot);
  if (!t) return;
  // The ends may come in either order: 7 and 3 mark rows 3 to 7, or 3 to 5 when the table has 6
  // rows.
  u64 lo = a < b ? a : b, hi = a < b ? b : a;
  u64 end = low(t->rows, UI_TABLE_MARK_ROWS);
  for (u64 r = lo; r <= hi && r < end; ++r) table_row_mark_set(slot, r, true);
}

u64 table_marks_count(u64 slot) {
  const TableSlot* t = table_slot(slot);
  if (!t) return 0;
  // Marks past the current rows are not counted.
  u64 n = 0, end = low(t->rows, UI_TABLE_MARK_ROWS);
  for (u64 r = 0; r < end; ++r) n += table_row_marked(slot, r) ? 1 : 0;
  return n;
}

// ---- Points --------------------------------------------------------------------------

i64 table_row_at_point(i64 id, i64 x, i64 y) {
  i64 slot = table_index((ElementId)id);
  i64 nx, ny, nw, nh;
  if (slot == UI_NONE || !table_node_rect((u64)slot, &nx, &ny, &nw, &nh)) return UI_NONE;
  if (x < nx || x >= nx + nw || y < ny || y >= ny + nh) return UI_NONE;
  i64 top = table_rows_top((u64)slot);
  // Needed before the division, which rounds towards zero and would put a point just above the
  // rows on the first one.
  if (y < top) return UI_NONE;
  const TableSlot* t = table_slot((u64)slot);
  // With first 3, a step of 56 and a point 117 pixels below the top, the row is 3 + 2 = 5.
  u64 r = t->first + (u64)((y - top) / table_row_step((u64)slot));
  return r < t->rows ? (i64)r : UI_NONE;
}

void table_bar_scroll(u64 slot, i64 y) {
  TableSlot* t = table_slot(slot);
  u64 v = table_visible_rows(slot), n = t ? t->rows : 0;
  // Nothing to scroll when all rows fit; this also keeps n - v above zero and the track from being
  // 0.
  if (v == 0 || v >= n) return;
  i64 track = (i64)v * table_row_step(slot);
  i64 d = y - table_rows_top(slot);
  if (d < 0) d = 0;
  if (d > track) d = track;
  // Half the track is added to round to the nearest row. With 100 rows, 10 visible and a track of
  // 280, d = 102 gives (9180 + 140) / 280 = 33, where plain division gives 32.
  u64 first = (u64)((d * (i64)(n - v) + track / 2) / track);
  t->first = low(n - v, first);
  ui_request_repaint();
}

// ---- Press ---------------------------------------------------------------------------

i64 table_press(u64 slot, i64 x, i64 y, i64 flags) {
  TableSlot* t = table_slot(slot);
  i64 nx, ny, nw, nh;
  if (!t || !table_node_rect(slot, &nx, &ny, &nw, &nh)) return 0;
  UiTableState* ts = tables();
  i64 top = table_rows_top(slot);
  u64 v = table_visible_rows(slot);

  // Tested before the rows because the strip lies over them. The test against top leaves header
  // presses to the branch below.
  if (t->rows > v && x >= nx + nw - TABLE_BAR_STRIP * s() && y >= ny + 2 * s() && y >= top) {
    ts->bar_drag = (i64)slot;
    table_bar_scroll(slot, y);
    return 0;
  }

  if (in_header(slot, ny, y)) {
    i64 e = nx;
    for (u64 i = 0; i < t->columns; ++i) {
      i64 wi = table_column_width(slot, i);
      i64 d = x - (e + wi);
      // Tested before the column itself, since the grip reaches into the columns on both sides;
      // its right part is caught here before the next column is looked at.
      if (i + 1 < t->columns && t->resizable && d >= -TABLE_BORDER_GRIP * s() && d <= TABLE_BORDER_GRIP * s()) {
        column_drag_begin(slot, i, x);
        return 0;
      }
      if (e <= x && x < e + wi) {
        // Tells the caller which caption was pressed; the id alone would not.
        ts->header_column = (i64)i;
        return id_result(t);
      }
      e += wi;
    }
    return 0;
  }

  if (y < top) return 0;
  u64 offset = (u64)((y - top) / table_row_step(slot));
  u64 r = t->first + offset;
  // A row only partly visible at the bottom, the space after the last row and section captions
  // take no selection.
  if (offset >= v || r >= t->rows || table_is_section_row(slot, r)) return 0;

  i64 now = (i64)ui_clock_ms();
  // A second press on the same row counts as a double press while less than 1000 ms have passed:
  // after one at 5000, 5900 does and 6000 does not.
  i64 result = (ts->last_row == (i64)r && now < ts->last_time + TABLE_DOUBLE_PRESS_MS) ? id_result(t) : 0;
  if (t->activate_on_select) {
    result = id_result(t);
    // Marks this result as a row, so that it isn't taken for an earlier caption press.
    ts->header_column = UI_NONE;
  }

  if (t->multi_select) {
    if (flags & INPUT_FLAG_CTRL) {
      // Toggles one row and makes it the anchor for a later range. The result is set to 0, so
      // building a group activates nothing.
      table_row_mark_set(slot, r, !table_row_marked(slot, r));
      ts->anchor[slot] = (i64)r;
      result = 0;
    } else if (flags & INPUT_FLAG_EXTEND) {
      // The anchor stays where it is, so further extending presses grow or shrink the same range.
      // Without an anchor only this row is marked.
      table_marks_range(slot, ts->anchor[slot] < 0 ? r : (u64)ts->anchor[slot], r);
      result = 0;
    } else if (!table_row_marked(slot, r) || table_marks_count(slot) < 2) {
      // Reached when the row is unmarked or fewer than two rows are marked. A plain press inside a
      // larger group skips this and leaves the group whole.
      table_marks_clear(slot);
      table_row_mark_set(slot, r, true);
      ts->anchor[slot] = (i64)r;
    }
  }
  if (t->multi_select || t->reorder) {
    ts->pressed = (i64)slot;
    // Kept because a drag starts only once the pointer has reached another row, and must still
    // name the row first pressed.
    ts->press_row = (i64)r;
    ts->dragging = 0;
  }

  ts->last_row = (i64)r;
  ts->last_time = now;
  t->selected = (i64)r;
  ui_request_repaint();
  return result;
}

// ---- Pointer moves -------------------------------------------------------------------

i64 table_pointer_move(i64 x, i64 y, i64 flags) {
  UiTableState* ts = tables();
  bool held = (flags & INPUT_FLAG_PRIMARY) != 0;
  // An ongoing column drag comes first, then the scroll bar, then a row press. A move without the
  // button ends whichever is active.
  if (ts->resize != UI_NONE) {
    if (held) column_drag_move(x);
    else table_column_drag_end();
    return 0;
  }
  if (ts->bar_drag != UI_NONE) {
    if (held) table_bar_scroll((u64)ts->bar_drag, y);
    else ts->bar_drag = UI_NONE;
    return 0;
  }
  if (ts->pressed == UI_NONE) return 0;
  if (!held) {
    ts->pressed = UI_NONE;
    return 0;
  }
  u64 slot = (u64)ts->pressed;
  TableSlot* t = table_slot(slot);
  i64 nx, ny, nw, nh;
  if (!t || !table_node_rect(slot, &nx, &ny, &nw, &nh) || t->rows == 0) return 0;

  i64 top = table_rows_top(slot);
  u64 v = table_visible_rows(slot);
  u64 row;
  if (y < top || v == 0) {
    // Scrolls one row per move while the pointer is above the rows, but not once a row drag has
    // started.
    if (t->first > 0 && !ts->dragging) --t->first;
    row = t->first;
  } else {
    u64 offset = (u64)((y - top) / table_row_step(slot));
    if (offset < v) {
      row = t->first + offset;
    } else {
      if (t->first + v < t->rows && !ts->dragging) ++t->first;
      // Below the visible rows the last visible one is taken, after scrolling by one if more
      // follow. v is at least 1 here, so the subtraction cannot wrap.
      row = t->first + v - 1;
    }
  }
  if (row >= t->rows) row = t->rows - 1;
  // Staying on the pressed row changes nothing, so a small movement starts neither a range nor a
  // drag.
  if ((i64)row == t->selected && !ts->dragging) return 0;

  if (!t->reorder) {
    if (t->multi_select) {
      table_marks_range(slot, ts->anchor[slot] < 0 ? row : (u64)ts->anchor[slot], row);
      t->selected = (i64)row;
      ++ts->drag_changes;
      ui_request_repaint();
    }
    return 0;
  }
  // The start of a drag is reported once; later moves return 0 while it lasts.
  if (ts->dragging) return 0;
  ts->dragging = 1;
  ts->drag_table_id = t->id;
  ts->drag_row = ts->press_row;
  ts->drag_x = x;
  ts->drag_y = y;
  return UI_STEP_ROW_DRAG;
}

void table_column_drag_end() {
  // Makes repeated calls harmless, so a finished drag is counted once.
  if (!tables()->column_drag.active && tables()->resize == UI_NONE) return;
  tables()->column_drag.active = false;
  tables()->resize = UI_NONE;
  ++tables()->column_drag.finished;
}

u64 table_column_drags_done() { return tables()->column_drag.finished; }

void table_input_reset_for_tests() { tables()->column_drag = UiColumnDrag{}; }

// ---- Keys ----------------------------------------------------------------------------

i64 table_key(u64 slot, i64 key) {
  TableSlot* t = table_slot(slot);
  if (!t) return 0;
  // Comes before the row count test, so Enter returns the id even for an empty table.
  if (key == UKEY_ENTER) return id_result(t);
  u64 n = t->rows;
  if (n == 0) return 0;
  u64 v = table_visible_rows(slot);
  bool inside = t->selected != UI_NONE && (u64)t->selected < n;
  u64 c = inside ? (u64)t->selected : 0;
  u64 target;
  if (inside) {
    switch (key) {
      case UKEY_DOWN: target = c + 1 < n ? c + 1 : c; break;
      case UKEY_UP: target = c > 0 ? c - 1 : 0; break;
      // Stops at the last row: from row 5 with 9 visible and 12 rows, the target is 11.
      case UKEY_PAGE_DOWN: target = low(c + v, n - 1); break;
      case UKEY_PAGE_UP: target = c <= v ? 0 : c - v; break;
      case UKEY_HOME: target = 0; break;
      case UKEY_END: target = n - 1; break;
      default: target = c; break;
    }
  } else {
    // With no valid selection, the downward keys and Home start at the first row, the upward keys
    // and End at the last.
    switch (key) {
      case UKEY_DOWN:
      case UKEY_HOME:
      case UKEY_PAGE_DOWN: target = 0; break;
      case UKEY_UP:
      case UKEY_END:
      case UKEY_PAGE_UP: target = n - 1; break;
      default: return 0;  // no row to stay on
    }
  }
  if (table_is_section_row(slot, target)) {
    bool backwards = key == UKEY_UP || key == UKEY_PAGE_UP || key == UKEY_HOME;
    u64 r = target;
    if (backwards) {
      while (r > 0 && table_is_section_row(slot, r)) --r;
    }
    // No ordinary row was found going up, so the search goes down from the target. With a section
    // at row 0, Up from row 1 ends on row 1 again and changes nothing.
    if (!backwards || table_is_section_row(slot, r)) {
      r = target;
      while (table_is_section_row(slot, r) && r + 1 < n) ++r;
    }
    target = r;
  }
  // Without a valid selection c is only a filler 0, so a target of 0 must still be selected.
  if (inside && target == c) return 0;

  t->selected = (i64)target;
  if (t->multi_select) {
    UiTableState* ts = tables();
    // With Shift the anchor stays and the range follows the selection; otherwise the new row
    // becomes the only mark and the anchor.
    if (wlib_key_shift()) {
      table_marks_range(slot, ts->anchor[slot] < 0 ? target : (u64)ts->anchor[slot], target);
    } else {
      table_marks_clear(slot);
      table_row_mark_set(slot, target, true);
      ts->anchor[slot] = (i64)target;
    }
  }
  table_reveal(slot);
  ui_request_repaint();
  // no_key_activation lets the keys move the selection without activating it; Enter still does.
  if (t->activate_on_select && !t->no_key_activation) {
    tables()->header_column = UI_NONE;
    return id_result(t);
  }
  return 0;
}

// ---- Hover and drop target -------------------------------------------------------------

void table_hover_update(i64 x, i64 y) {
  UiTableState* ts = tables();
  u64 hs = 0, hr = 0;
  i64 slot = table_at_point(x, y);
  if (slot != UI_NONE && table_slot((u64)slot)->hover) {
    i64 row = selectable_row_at((u64)slot, x, y);
    if (row != UI_NONE) {
      // Stored one higher than the index, so that 0 can mean no hover.
      hs = (u64)slot + 1;
      hr = (u64)row + 1;
    }
  }
  if (hs == ts->hover_slot && hr == ts->hover_row) return;
  ts->hover_slot = hs;
  ts->hover_row = hr;
  ui_request_repaint();
}

void table_drop_target_update(i64 x, i64 y) {
  UiTableState* ts = tables();
  i64 ds = UI_NONE, dr = UI_NONE;
  i64 slot = table_at_point(x, y);
  const TableSlot* t = slot != UI_NONE ? table_slot((u64)slot) : nullptr;
  if (t && t->drop_target && t->drop_predicate) {
    // Section captions aren't filtered out as they are for hover; the predicate alone decides
    // which existing rows accept a drop.
    i64 row = table_row_at_point(t->id, x, y);
    if (row != UI_NONE && t->drop_predicate(row)) {
      ds = slot;
      dr = row;
    }
  }
  if (ds == ts->drop_slot && dr == ts->drop_row) return;
  ts->drop_slot = ds;
  ts->drop_row = dr;
  ui_request_repaint();
}

// ---- Pointer shape -------------------------------------------------------------------

void ui_pointer_shape_update(i64 x, i64 y) {
  wlib_pointer_claim();
  UiState* st = ui_state();
  u64 shape = POINTER_ARROW;
  bool found = false;
  i64 id = element_at_point(x, y);
  const PointerShapeTable& shapes = st->pointer_shapes;
  // The search goes on after a match, so the last entry for an id wins.
  for (u64 i = 0; id != 0 && i < shapes.count && i < UI_POINTER_SHAPES; ++i) {
    if (shapes.ids[i] == id) {
      shape = shapes.shapes[i];
      found = true;
    }
  }
  // During a column drag the resize shape stays even when the pointer leaves the border.
  bool on_border = st->tables.resize != UI_NONE;
  i64 slot = table_at_point(x, y);
  if (!on_border && slot != UI_NONE && table_slot((u64)slot)->resizable) {
    i64 nx, ny, nw, nh;
    if (table_node_rect((u64)slot, &nx, &ny, &nw, &nh) && in_header((u64)slot, ny, y))
      on_border = border_at((u64)slot, nx, x) >= 0;
  }
  if (on_border) {
    shape = POINTER_COLUMN;
    found = true;
  }
  // Text and hand shapes apply only when neither a registered shape nor a column border has
  // decided; a text node goes before a table row.
  if (!found) {
    u64 node = scene_hit_test(&st->scene, (double)x, (double)y);
    if (node != SCENE_NONE && text_node((i64)node)) {
      shape = POINTER_TEXT;
    } else if (shape == POINTER_ARROW && slot != UI_NONE && table_slot((u64)slot)->hover &&
               selectable_row_at((u64)slot, x, y) != UI_NONE) {
      shape = POINTER_HAND;
    }
  }
  wlib_pointer_shape_set(shape);
}
