// The widget table `wd` of every window, the step's result record, the
// layout containers with their placement cursor, the per-window damage lists
// and the canvas widgets' event ring.
//
// Every insertion checks its table's capacity; a full table refuses and
// leaves every existing row as it was.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_WIDGETS = 224;  // MAXWD
constexpr u64 WLIB_NO_WIDGET = WLIB_WIDGETS;
constexpr u64 WD_FIELDS = 30;
constexpr u64 WD_TABLE_WORDS = WLIB_WIDGETS * WD_FIELDS;
constexpr u64 WLIB_CONTAINERS = 24;
constexpr u64 WLIB_NO_CONTAINER = WLIB_CONTAINERS;
constexpr u64 CONTAINER_FIELDS = 13;
constexpr u64 WLIB_DAMAGE_RECTS = 4;
constexpr u64 WLIB_CANVAS_RING = 64;  // holds at most 63
constexpr u64 WLIB_DEFAULT_HEIGHT = 24;

enum WdField : u64 {
  WD_KIND = 0,
  WD_X = 1,
  WD_Y = 2,
  WD_W = 3,
  WD_H = 4,
  WD_FLAGS = 5,
  WD_DATA = 6,
  WD_VALUE = 7,
  WD_WINDOW = 8,
  WD_AUX_A = 9,
  WD_AUX_B = 10,
  WD_AUX_C = 11,
  WD_AUX_D = 12,
  WD_REQ_W = 13,
  WD_REQ_H = 14,
  WD_CONTAINER = 15,
  WD_ICON_COL = 16,
  WD_RANGE_MIN = 17,
  WD_RANGE_MAX = 18,
  WD_PIC_H = 19,
  WD_ZOOM = 20,
  WD_PAN_X = 21,
  WD_PAN_Y = 22,
  WD_ROTATION = 23,
  WD_PICK_MODE = 24,
  WD_SEL_BITS = 25,
  WD_SEL_CAP = 26,
  WD_SEL_ANCHOR = 27,
  WD_ICON = 28,
  WD_TALL_ROWS = 29,
};

enum WdFlag : u64 {
  WDF_FOCUSABLE = 0x001,
  WDF_PRESSED = 0x002,
  WDF_HOVERED = 0x004,
  WDF_DISABLED = 0x008,
  WDF_HIDDEN = 0x010,
  WDF_SINGLE_PRESS = 0x020,
  WDF_MASKED = 0x040,
  WDF_WRAP = 0x080,
  WDF_SECRET = 0x100,
  WDF_PRIMARY = 0x200,
};

enum WidgetKind : u64 {
  WK_LABEL = 1,
  WK_BUTTON = 2,     // knopf
  WK_CHECKBOX = 3,   // haken
  WK_FIELD = 4,      // feld
  WK_LIST = 5,       // liste
  WK_TABLE = 6,      // tabelle
  WK_TABS = 7,       // reiter
  WK_MENUBAR = 8,    // leiste
  WK_DROPDOWN = 9,   // auswahl
  WK_DIVIDER = 10,
  WK_SCROLLBAR = 11,
  WK_TILE = 12,      // kachel
  WK_CARD = 13,      // karte
  WK_CHART = 14,     // tafel
  WK_CANVAS = 15,
  WK_PICTURE = 16,
  WK_SLIDER = 17,
  WK_EDITOR = 20,
  WK_KINDS = 21,     // kinds 0..20
};

enum ContainerField : u64 {
  CF_KIND = 0,
  CF_X = 1,
  CF_Y = 2,
  CF_W = 3,
  CF_H = 4,
  CF_INSET = 5,
  CF_GAP = 6,
  CF_COLUMNS = 7,
  CF_CURSOR_X = 8,
  CF_CURSOR_Y = 9,
  CF_GRID_COL = 10,
  CF_GRID_ROW_H = 11,
  CF_WINDOW = 12,
};

enum ContainerKind : u64 { CONTAINER_COLUMN = 1, CONTAINER_ROW = 2, CONTAINER_GRID = 3 };

enum CanvasEventType : u64 {
  CANVAS_PRESS = 1,
  CANVAS_RELEASE = 2,
  CANVAS_MOVE = 3,
  CANVAS_KEY = 4,
  CANVAS_WHEEL_A = 5,
  CANVAS_WHEEL_B = 6,
};

struct CanvasEvent {
  u64 widget;
  u64 type;
  u64 a;  // pointer: (x - widget x) << 16 | (y - widget y); key: key code
  u64 b;  // press, move, wheel: the event's flag bits; else 0
};

enum WlibResultCode : u64 {
  WR_BUTTON = 2,
  WR_CHECKBOX = 3,
  WR_ENTER = 4,
  WR_ROW = 5,
  WR_HEADER = 6,
  WR_TAB = 7,
  WR_MENU = 8,
  WR_CHOICE = 9,
  WR_ROW_SECONDARY = 11,
  WR_TILE = 12,
  WR_PICTURE = 16,
  WR_SLIDER = 17,
  WR_DROP = 18,
  WR_DRAG_START = 19,
};

struct WlibResult {
  u64 widget;  // widget + 1, 0 = none
  u64 code;
  u64 value;
  u64 window;
};

// Rows.
u64 wd_get(u64 widget, u64 field);
void wd_set(u64 widget, u64 field, u64 value);
u64 wlib_widget_count();
bool wlib_widget_exists(u64 widget);

// The step's result.
void wlib_result_set(u64 widget, u64 code, u64 value, u64 window);
void wlib_result_clear();
const WlibResult* wlib_result();

// Registration and sizes.
u64 wlib_widget_register(u64 kind, u64 data, u64 w, u64 h, bool focusable);
// Registers a widget and sets it at a fixed place in its window, for a
// window laid out by hand (the widget gallery); WLIB_NO_WIDGET when the
// table is full.
u64 wlib_widget_register_at(u64 kind, const void* data, u64 x, u64 y, u64 w, u64 h, bool focusable);
u64 wlib_canvas_create(u32* pixels, u64 w, u64 h);
void wlib_canvas_set_pixels(u64 widget, u32* pixels, u64 w, u64 h, u64 stride);
void wlib_next_widget_size(u64 w, u64 h);
void wlib_widget_request_size(u64 widget, u64 w, u64 h);
// Hides every widget registered in the window (its window was destroyed).
void wlib_widgets_hide_window(u64 window);

// Layout containers.
u64 wlib_container_get(u64 container, u64 field);
void wlib_container_set(u64 container, u64 field, u64 value);
u64 wlib_container_open(u64 window, u64 kind, u64 x, u64 y, u64 w, u64 h, u64 inset, u64 gap, u64 columns);
u64 wlib_column_open(u64 window, u64 x, u64 y, u64 w, u64 h, u64 inset, u64 gap);
void wlib_container_close();
void wlib_container_set_rect(u64 container, u64 x, u64 y, u64 w, u64 h);
void wlib_container_rewind(u64 container);
void wlib_widget_place(u64 widget);
void wlib_relayout();

// Damage.
void wlib_damage_add(u64 window, u64 x0, u64 y0, u64 x1, u64 y1);
void wlib_damage_reset(u64 window);
// Rectangle i of the window's list (x0, y0, x1, y1); false beyond the count.
bool wlib_damage_rect(u64 window, u64 i, u64 out[4]);
void wlib_widget_damage(u64 widget);
void wlib_widget_invalidate(u64 widget);
void wlib_widget_invalidate_rect(u64 widget, u64 x0, u64 y0, u64 x1, u64 y1);

// The canvas event ring.
void wlib_canvas_queue_push(u64 widget, u64 type, u64 a, u64 b);
u64 wlib_canvas_queue_count(u64 widget);
bool wlib_canvas_queue_take(u64 widget, CanvasEvent* out);

// Tests: every table empty again.
void wlib_widgets_reset_for_tests();

// The focus word: focused widget + 1, 0 = none. wlib_focus_set (painter.h)
// is the way the focus moves; registration gives the first focusable widget
// the focus quietly.
u64 wlib_focus_word();
void wlib_focus_word_set(u64 word);
