// Tables: the element that shows a list of rows in one or more columns. The
// scene knows a table only as one interactive node of widget type 10 with a
// fixed size; rows, columns, the selection, the first visible row, column
// widths and the row height live in the table slots of the state block
// (UiTableState), which survive every rebuild. A slot is taken for an element
// id the first time a table with that id is created or registered and is
// never given back; a ninth id gets a node that shows nothing.
//
// Lengths are canvas pixels; `s` in the comments is the integer UI scale.
// Row texts (text sources) must stay valid until the next rebuild.
//
// Index of this file
//   1. Lengths
//   2. Constructors and accessors (table.cpp)
//   3. Derived values and cell texts (table.cpp)
//   4. Input and pointer shape (table_input.cpp; the input step's entries are
//      declared in ui_parts.h and ui_step.h)
//   5. Painter (table_paint.cpp)
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_parts.h"  // table_index_of_node, table_visible_rows, table_press and kin
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

// ---- 1. Lengths (times s) ------------------------------------------------------------
constexpr i64 TABLE_ROW_HEIGHT = 28;     // default row height
constexpr i64 TABLE_HEADER_HEIGHT = 28;  // header band
constexpr i64 TABLE_ROWS_INSET = 2;      // rows start this far below the node's top (not scaled)
constexpr i64 TABLE_INDENT = 16;         // per indent level of a row's icon
constexpr i64 TABLE_ICON_SMALL = 30;     // icon column below TABLE_TALL_ROW
constexpr i64 TABLE_ICON_LARGE = 46;
constexpr i64 TABLE_TALL_ROW = 44;
constexpr u64 TABLE_CELL_MAX = UI_TABLE_CELL_BYTES - 1;  // bytes of one cell text
constexpr i64 TABLE_DOUBLE_PRESS_MS = 1000;
constexpr i64 TABLE_MIN_COLUMN = 48;     // a column resize stops here
constexpr i64 TABLE_BORDER_GRIP = 4;     // a column border is caught this close
constexpr i64 TABLE_BAR_STRIP = 14;      // the scroll-bar strip at the right edge

// ---- 2. Constructors and accessors ---------------------------------------------------
// An interactive node of widget type 10 with the fixed size (logical pixels),
// painted by table_paint; the node or -1 when the tree is full. columns is
// taken as 1..6.
i64 table_create(i64 parent, ElementId id, i64 width, i64 height, u64 columns, bool header, u64 rows,
                 TableProviderFn provider);
// Header line of captions, then one row per line; cells split by tabs.
i64 table_create_from_text(i64 parent, ElementId id, i64 width, i64 height, u64 columns, const char* text);
// One row per line, no captions.
i64 table_create_from_lines(i64 parent, ElementId id, i64 width, i64 height, u64 columns, const char* text);
// Takes a slot before the table exists (to select a row before the first build).
void table_register(ElementId id);
// The selected row (UI_NONE possible); 0 when the id has no slot.
i64 table_selected_row(ElementId id);
// -1 without a slot, else 0; the row is revealed when the table is in the tree.
i64 table_select_row(ElementId id, i64 row);
// Width in logical pixels; column 0..5.
void table_set_column_width(ElementId id, u64 column, i64 width);
// -1 without a slot, else 0; a two-line table keeps its row height.
i64 table_set_row_height(ElementId id, i64 height);
u64 table_row_height(ElementId id);  // canvas pixels, 0 without a slot
i64 table_index(ElementId id);       // slot, UI_NONE none
// table_index_of_node and table_visible_rows are declared in ui_parts.h.
TableSlot* table_slot(u64 slot);     // null past the slots taken

// ---- 3. Derived values and cell texts ------------------------------------------------
// The node rectangle of a slot in whole canvas pixels; false when the slot
// has no node in the current tree.
bool table_node_rect(u64 slot, i64* x, i64* y, i64* w, i64* h);
i64 table_header_height(u64 slot);
i64 table_rows_top(u64 slot);  // node y + 2 + header height
// The row height used for geometry: at least 1.
i64 table_row_step(u64 slot);
i64 table_column_width(u64 slot, u64 column);
i64 table_icon_width(u64 slot, u64 row);
bool table_is_section_row(u64 slot, u64 row);
// Moves the first visible row so that the selection is visible.
void table_reveal(u64 slot);
// Rows of a text: lines ended by a line feed, less the header line when there is one.
u64 table_text_rows(const char* text, bool header);
// The cell's text, at most 198 bytes cut at a character boundary, in the
// shared cell buffer (valid until the next call); row -1 is the caption.
const char* table_cell_text(u64 slot, i64 row, u64 column);

// ---- 4. Input and pointer shape --------------------------------------------------------
// Row marks of multi-selection (rows from 4096 on cannot be marked).
bool table_row_marked(u64 slot, u64 row);
void table_row_mark_set(u64 slot, u64 row, bool on);
void table_marks_clear(u64 slot);
void table_marks_range(u64 slot, u64 a, u64 b);
u64 table_marks_count(u64 slot);
// The scroll-bar drag rule: the first row follows the pointer's y on the track.
void table_bar_scroll(u64 slot, i64 y);
// Column drags finished so far.
u64 table_column_drags_done();
// Tests: the column drag back to none.
void table_input_reset_for_tests();

// ---- 5. Painter -------------------------------------------------------------------------
// The paint callback of every table node.
void table_paint(PaintContext* pc, WidgetNode* w);
// The cell text shortened as ui_text_ellipsize does.
const char* table_ellipsize(const char* text, i64 width, u64 size);
