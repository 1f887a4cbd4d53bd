// The element layer's state block: everything the layer keeps for the
// application window (apart from the canvas host), in one static record so a
// per-window swap can save and restore it whole. Every function of the layer
// reaches its section directly; other subsystems go through the functions.
//
// Index of this file
//   1. Capacities and sentinels
//   2. Element ids, input records and key codes
//   3. Callback types
//   4. Sections: text entries, text area, popup menu, tables, controls,
//      drawn areas, accessibility, image views, document areas, dialog,
//      scroll areas and the shared tail
//   5. UiState and its getters
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/input/input_router.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/tree/style_rules.h"

struct PaintContext;
struct WidgetNode;

// ---- 1. Capacities and sentinels --------------------------------------------
constexpr i64 UI_NONE = -1;  // no node, no slot, no row in the layer's tables
constexpr u64 UI_FOCUS_FRAMES = 8;
// The pages register more text fields and switches than the first sizing
// allowed (the 23 page fields, 29 control ids and every package-page field);
// both tables hold all of them with room to spare and refuse loudly past it.
constexpr u64 UI_TEXT_ENTRIES = 320;
constexpr u64 UI_TEXT_BYTES = 256;  // 255 text bytes and a NUL
constexpr u64 UI_PLACEHOLDERS = 8;  // entries 0..7 may show a placeholder
constexpr u64 UI_CONTROL_VALUES = 320;
constexpr u64 UI_TABLES = 16;  // every list of every page keeps its own slot
constexpr u64 UI_TABLE_COLUMNS = 6;
constexpr u64 UI_TABLE_MARK_ROWS = 4096;
constexpr u64 UI_TABLE_CELL_BYTES = 199;  // 198 bytes and a NUL
constexpr u64 UI_TEXT_AREA_BYTES = 4096;
constexpr u64 UI_DRAWN_AREAS = 12;
constexpr u64 UI_ICON_LABELS = 16;
constexpr u64 UI_A11Y_NAMES = 48;
constexpr u64 UI_IMAGE_VIEWS = 16;
constexpr u64 UI_DOC_AREAS = 2;
constexpr u64 UI_SLIDER_LABELS = 8;
constexpr u64 UI_SLIDER_TEXT_BYTES = 32;
constexpr u64 UI_SEGMENTS = 8;
constexpr u64 UI_SCROLL_AREAS = 2;
constexpr u64 UI_POINTER_SHAPES = 16;
constexpr u64 UI_STATE_WINDOWS = 8;  // save areas of the per-window swap

// Element classes the layer keeps for its own style rules and traces.
constexpr u32 UI_CLASS_DRAWN_BUTTON = 7771;
constexpr u32 UI_CLASS_DRAWN_TILE = 7772;
constexpr u32 UI_CLASS_KEEP_OPAQUE = 7773;
constexpr u32 UI_CLASS_DRAWN_ROW = 7774;

// ---- 2. Element ids, input records and key codes ------------------------------
// The number the application gives an element; 0 none. Handed back as its
// unsigned 32-bit value so it never meets the input step's negative codes.
using ElementId = i32;

enum InputType : i64 {
  INPUT_NONE = 0,
  INPUT_KEY = 1,
  INPUT_PRESS = 2,
  INPUT_RELEASE = 3,
  INPUT_MOVE = 4,
  INPUT_DROP = 5,
  INPUT_WHEEL_V = 6,
  INPUT_WHEEL_H = 7,
};

// Flag bits of pointer records (wheels carry the signed delta instead).
constexpr i64 INPUT_FLAG_PRIMARY = 1;
constexpr i64 INPUT_FLAG_SECONDARY = 2;
constexpr i64 INPUT_FLAG_EXTEND = 8;  // Shift
constexpr i64 INPUT_FLAG_CTRL = 16;

// One window event as the element layer sees it.
struct InputRecord {
  i64 type;   // InputType
  i64 key;    // key code (INPUT_KEY only)
  i64 x, y;   // canvas pixels
  i64 flags;  // flag bits, or the wheel delta
};

// Key codes of the window server.
enum UiKey : i64 {
  UKEY_CTRL_A = 1,
  UKEY_CTRL_C = 3,
  UKEY_CTRL_F = 6,
  UKEY_BACKSPACE = 8,
  UKEY_TAB = 9,
  UKEY_ENTER = 13,
  UKEY_CTRL_V = 22,
  UKEY_CTRL_X = 24,
  UKEY_ESCAPE = 27,
  UKEY_BACKSPACE_ALT = 127,
  UKEY_UP = 257,
  UKEY_DOWN = 258,
  UKEY_LEFT = 259,
  UKEY_RIGHT = 260,
  UKEY_HOME = 261,
  UKEY_END = 262,
  UKEY_PAGE_UP = 263,
  UKEY_PAGE_DOWN = 264,
  UKEY_DELETE = 265,
  UKEY_SHIFT_TAB = 267,
};

// Results of the input step besides element ids.
constexpr i64 UI_STEP_POPUP_CHOICE = -2;
constexpr i64 UI_STEP_DIALOG_CLOSED = -3;
constexpr i64 UI_STEP_SECONDARY_PRESS = -4;
constexpr i64 UI_STEP_ROW_DRAG = -5;
constexpr i64 UI_STEP_DROP = -6;

// ---- 3. Callback types ----------------------------------------------------------
using UiBuildFn = void (*)();
// Application-drawn buttons, rows and tiles: state 2 hovered | 4 pressed | 8 focused.
using UiCustomDrawFn = void (*)(u64 value, i64 x, i64 y, i64 w, i64 h, u32 state);
// Drawn areas and drawn buttons: a code reference with one word of user data.
using UiAreaPaintFn = void (*)(u64 data, i64 x, i64 y, i64 w, i64 h);
struct UiAreaPaint {
  UiAreaPaintFn fn;
  u64 data;
};
using UiButtonPaintFn = void (*)(u64 data, i64 id, i64 x, i64 y, i64 w, i64 h);
struct UiButtonPaint {
  UiButtonPaintFn fn;
  u64 data;
};
// Cell text of a table without a text source; row -1 asks for the caption.
using TableProviderFn = const char* (*)(i64 row, i64 column);
using TableDropPredicate = bool (*)(i64 row);
// Hook slots of the per-window swap (never set in this program).
using UiInputHookFn = void (*)(u64 data, i64 type, i64 x, i64 y, i64 flags, i64 key);
using UiPaintHookFn = void (*)(u64 data);

// ---- 4. Sections -----------------------------------------------------------------
// Single-line text entries, found again by id after every rebuild.
struct TextFieldTable {
  u8 text[UI_TEXT_ENTRIES][UI_TEXT_BYTES];  // UTF-8, NUL-terminated
  u64 caret[UI_TEXT_ENTRIES];               // byte offset on a character boundary
  i64 id[UI_TEXT_ENTRIES];
  i64 node[UI_TEXT_ENTRIES];  // node of the current tree, UI_NONE until built
  u64 count;
  u8 caret_visible;
  u8 secret[UI_TEXT_ENTRIES];
  u8 select_all;  // set by Ctrl+A in any entry, consumed by the next key
  u64 capacity[UI_TEXT_ENTRIES];  // bytes the entry takes; 0: UI_TEXT_BYTES - 1
  double scroll[UI_TEXT_ENTRIES];  // canvas pixels the text is shifted left by, to keep the caret in view
};

// The multi-line text area (not switched on by this program): one per state
// block, its text, caret and first visible line kept here, its node linked
// again after every rebuild.
struct TextArea {
  u8 text[UI_TEXT_AREA_BYTES];  // lines separated by line feeds, NUL-terminated
  u64 caret;       // byte offset on a character boundary
  u64 first_line;  // first visible line
  i64 node;        // UI_NONE outside the current tree
};

// The layer's one floating list.
struct PopupMenu {
  u8 open;
  i64 x, y;  // top-left corner of the panel, canvas pixels
  i64 width;
  u64 count;
  const char* items;  // NUL-separated; must outlive the open menu
  i64 highlight;
  u64 choice;  // chosen item + 1; 0 none
};

// One table's slot: what makes the scene's table frame a list.
struct TableSlot {
  i64 id;
  i64 node;  // UI_NONE outside the current tree
  u64 rows;
  u64 columns;  // 1..6
  u64 first;    // first visible row
  i64 selected;  // UI_NONE possible
  u8 header;
  u64 row_height;  // canvas pixels
  const char* text_source;
  u8 plain_lines;
  TableProviderFn provider;
  u64 widths[UI_TABLE_COLUMNS];  // canvas pixels; 0 automatic
  // Per-table options; nothing in the layer switches them on.
  u8 two_line;
  const u64* icons;
  const u8* section_rows;  // 4096 bytes
  const u8* indents;       // 4096 bytes
  u64 right_aligned;       // bit j: column j right-aligned
  u8 toolkit_text;
  u8 hover;
  u8 resizable;
  u8 multi_select;
  u8 reorder;
  u8 activate_on_select;
  u8 no_key_activation;
  u8 no_router_activation;
  u8 drop_target;
  TableDropPredicate drop_predicate;
  i64 meter_table;  // element id of the metered table
  u64 meter_column_a, meter_column_b;  // 99: no meter column
  u8 meter_mode;
  const u64* meter_values;  // two per row
};

// Table slots with the interaction state they share.
// A column-border drag (with UiTableState.resize): which border, where the
// pointer went down, the two widths at that moment, and drags finished.
struct UiColumnDrag {
  bool active;
  u64 column;
  i64 start_x;
  i64 width_a, width_b;
  u64 finished;
};

struct UiTableState {
  TableSlot slots[UI_TABLES];
  u64 count;
  u64 hover_slot, hover_row;  // slot + 1, row + 1; 0 none
  i64 last_row;               // last pressed row, UI_NONE none
  i64 last_time;              // ms of that press
  i64 header_column;          // last clicked header column, UI_NONE none
  i64 pressed;                // table slot pressed for a drag, UI_NONE none
  i64 resize;                 // column-resize table slot, UI_NONE none
  i64 bar_drag;               // scroll-bar drag slot, UI_NONE none
  i64 press_row;              // row where the button went down
  u8 dragging;                // a row drag is under way
  u64 drag_changes;
  i64 drag_table_id, drag_row;  // the row drag's table and row
  i64 drag_x, drag_y;
  i64 drop_slot, drop_row;    // drop-target highlight, UI_NONE none
  u8 marks[UI_TABLES][UI_TABLE_MARK_ROWS / 8];
  i64 anchor[UI_TABLES];
  UiColumnDrag column_drag;
  char cell[UI_TABLE_CELL_BYTES];
};

// Toggles and sliders by id; values survive rebuilds.
struct ControlValueTable {
  i64 ids[UI_CONTROL_VALUES];
  i64 values[UI_CONTROL_VALUES];  // 0/1 toggle, 0..1000 slider
  i64 nodes[UI_CONTROL_VALUES];   // UI_NONE outside the current tree
  i64 initials[UI_CONTROL_VALUES];  // the initial value the page passed last
  u8 unreported[UI_CONTROL_VALUES];  // changed by the user, not yet reported by the input step
  u64 count;
};

// Areas the application paints itself; registered again by every build.
struct DrawnAreaTable {
  i64 nodes[UI_DRAWN_AREAS];
  UiAreaPaint paint[UI_DRAWN_AREAS];
  u64 count;
  UiButtonPaint button;     // shared by all drawn buttons: the last one given
  UiAreaPaint panel;        // closure panel painter: empty and off, nothing sets it
  u8 panel_on;
  const char* icon_labels[UI_ICON_LABELS];
};

// What the layer exports to screen readers.
struct UiA11yState {
  // Accessible names of the elements of the current tree: the build gives
  // them with the elements, so every rebuild starts from none.
  i64 name_ids[UI_A11Y_NAMES];
  const char* names[UI_A11Y_NAMES];
  u64 name_count;
  i64 pending;  // element id chosen by the last reader action; 0 none
};

// One picture shown at a zoom, turned by quarter turns and panned.
struct ImageView {
  i64 id;            // reported by a press when clickable
  const u8* pixels;  // straight alpha, rows of width x 4 bytes in the canvas's order; not owned
  u64 width, height;
  u64 zoom;          // per cent
  u64 rotation;      // quarter turns clockwise, taken modulo 4
  i64 pan_x, pan_y;  // canvas pixels from the centred place
  u8 clickable;
  u8 selectable;     // a drag selects pixels instead of panning
  u8 has_selection;
  u64 sel_x0, sel_y0, sel_x1, sel_y1;  // picture pixels, corners included
};

struct UiImageViews {
  i64 nodes[UI_IMAGE_VIEWS];  // UI_NONE outside the current tree
  ImageView views[UI_IMAGE_VIEWS];
  u64 count;
  i64 selecting, panning;  // view being selected, view being panned; UI_NONE none
  u64 anchor_x, anchor_y;      // the selection's anchor pixel
  i64 press_x, press_y;        // pointer at the press of a pan
  i64 press_pan_x, press_pan_y;
};

// Editor instances shown in scene nodes.
struct UiDocAreas {
  i64 nodes[UI_DOC_AREAS];  // UI_NONE outside the current tree
  u64 editors[UI_DOC_AREAS];
  u64 count;
  i64 dragged;  // UI_NONE none
};

// The modal dialog (not switched on by this program).
enum UiDialogMode : u8 {
  DIALOG_MESSAGE = 0,   // one or two buttons
  DIALOG_ENTRY = 1,     // with a single-line text entry
  DIALOG_CHOICE = 2,    // a row of `count` buttons
  DIALOG_PROGRESS = 3,  // a bar only: no buttons, no input
};

struct UiDialogState {
  u8 open;
  u8 mode;             // UiDialogMode
  const char* title;   // texts held by reference while open
  const char* message;
  const char* label0;
  const char* label1;  // not null: two buttons
  const char* labels;  // choice mode: the captions, each ended by a NUL
  u64 count;           // choice mode: number of buttons
  u64 focus;           // focused button
  u64 result;          // 0 while open; chosen button + 1 after
  u8 cancelled;        // Escape closed a choice
  u64 progress;        // 0..100 per cent; 255 no bar
  u8 entry[UI_TEXT_BYTES];
  u64 caret;
};

struct SliderLabel {
  i64 id;
  i64 low, high;
  u8 percent;
};

struct SegmentedState {
  i64 first_id;
  u64 count;
  u64 selected;
};

struct UiScrollAreas {
  ScrollView views[UI_SCROLL_AREAS];
  u8 initialised[UI_SCROLL_AREAS];
};

struct PointerShapeTable {
  i64 ids[UI_POINTER_SHAPES];
  u64 shapes[UI_POINTER_SHAPES];
  u64 count;
};

// ---- 5. UiState -------------------------------------------------------------------
struct UiState {
  // Saved per window: from here to `dialog`.
  u64 scale;  // integer UI scale 1..4
  i64 secondary_x, secondary_y;
  SceneTree scene;
  StyleSheet sheet;
  InputRouter router;
  u64 frames_painted;
  u64 rebuild_count;
  u64 reader_export_marker;
  u8 rebuild_flag;
  u64 painted_rebuild;    // rebuild count when the last frame was painted
  u64 painted_signature;  // layout and ink of that frame (frame_damage.h)
  u8 repaint_whole;       // the next frame is painted whole (ui_request_repaint_whole)
  u64 laid_out_rebuild;   // rebuild count and layout inputs (frame_damage.h) of the last layout
  u64 laid_out_inputs;
  i64 content_node;  // where top-level elements go: the root column
  ElementId focus_frames[UI_FOCUS_FRAMES];
  u64 focus_frame_count;
  UiBuildFn build;
  TextFieldTable text;
  u64 key_serial;
  u64 resize_serial;
  i64 last_key;
  u64 blink_ms;
  TextArea text_area;
  PopupMenu popup;
  u8 compact;
  UiTableState tables;
  i64 pointer_x, pointer_y;
  i64 drop_table, drop_row;  // element id (0 none) and row (UI_NONE) under the last drop
  i64 drop_x, drop_y;
  ControlValueTable controls;
  DrawnAreaTable drawn;
  UiA11yState a11y;
  UiImageViews images;
  UiDocAreas docs;
  UiDialogState dialog;
  // Shared by all windows from here on.
  SliderLabel slider_labels[UI_SLIDER_LABELS];
  u64 slider_label_count;
  char slider_text[UI_SLIDER_TEXT_BYTES];
  SegmentedState segmented;
  u64 label_budget;  // logical pixels; 0 no wrapping
  UiScrollAreas scroll;
  PointerShapeTable pointer_shapes;
  u64 current_window;
  UiInputHookFn input_hook;
  u64 input_hook_data;
  u8 input_hook_consumed;
  UiPaintHookFn paint_hook;
  u64 paint_hook_data;
};

// The one block. Other subsystems use the functions below, not the record.
UiState* ui_state();
// Start values; run once by ui_init before anything else of the layer.
void ui_state_reset();
// The per-window part back to its start values with an empty scene of its
// own (its node block comes with the first node); the shared part stays.
void ui_state_reset_window();
// Bytes of the block a per-window swap carries (scale up to the dialog).
u64 ui_state_saved_bytes();

// Scale and scaled metrics.
u64 ui_scale();
i64 ui_scaled(i64 v);
double ui_scaled_f(double x);
i64 ui_control_radius();
double ui_control_radius_f();
double ui_radius_small_f();
double ui_radius_large_f();
double ui_pill_radius(double h);
double ui_clamped_diff(double a, double b);
u64 ui_canvas_width();   // logical pixels
u64 ui_canvas_height();  // logical pixels
i64 popup_row_height();

// Getters.
SceneTree* ui_scene();
StyleSheet* ui_stylesheet();
InputRouter* ui_router();
UiBuildFn ui_build_callback();
u64 ui_resize_serial();
u64 ui_key_serial();
i64 ui_last_key();
i64 ui_content_parent();
