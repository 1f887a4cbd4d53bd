// The editor widget (kind 20): the toolkit's code-editor model with two
// slots of its own, separate from the toolkit's two editors, painted with the
// library's primitives under its clip rectangle, with metrics from the
// library and colours from the colour roles.
//
// A widget of kind 20 shows the slot in its value field (0 or 1; any other
// value paints nothing and takes no input) in its box (fields x, y, w, h);
// two widgets of one slot show and edit one text. Each slot links the widget
// whose box following the caret uses. The library creates no editor widget:
// its owner registers one as kind 20, sets the value field and the slot's
// link, and loads the slot before the widget is shown.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/editor/editor_model.h"

constexpr u64 WLIB_EDITOR_SLOTS = 2;
constexpr u64 WLIB_EDITOR_FIELDS = 15;  // fields 0..14 of the toolkit editor

// Metrics of the widget in whole window pixels.
struct WlibEditorMetrics {
  u64 font_size;    // wlib_mono_font_px
  u64 line_height;  // the library's line height of the size + 2
  u64 cell_width;
  u64 ascent;
  u64 bar_width;    // wlib_scrollbar_width
  u64 gutter;       // 0 for language 255, else digits x cell + 10
};
WlibEditorMetrics wlib_editor_metrics(u64 slot);
// Rows and columns a box shows: rows at least 1; columns can be 0 when less
// than a cell fits between the gutter and the scroll bar.
u64 wlib_editor_box_rows(u64 slot, u64 h);
u64 wlib_editor_box_columns(u64 slot, u64 w);

// The slot's model (null above 1): the model operations of editor_model.h
// all apply to it.
EditorModel* wlib_editor_model(u64 slot);
u64 wlib_editor_load(u64 slot, const u8* text, u64 length);  // EditorResult bits
u64 wlib_editor_get(u64 slot, u64 field);                    // 0 above slot 1 or field 14
void wlib_editor_set(u64 slot, u64 field, u64 value);
u64 wlib_editor_text_size(u64 slot);
u64 wlib_editor_text_write(u64 slot, u8* buffer, u64 capacity);
// The widget whose box following the caret uses; row 0 at start.
void wlib_editor_link_set(u64 slot, u64 widget);
u64 wlib_editor_link(u64 slot);
void wlib_editor_follow_caret(u64 slot);

// The widget. wlib_editor_key answers the EditorResult bits of a line limit
// or want of memory, else 0.
u64 wlib_editor_key(u64 widget, u64 code);
void wlib_editor_paint(u64 widget);
void wlib_editor_click(u64 widget, u64 px, u64 py);
// A press: the caret to the pointer, the anchor with it unless extend.
void wlib_editor_press(u64 widget, u64 px, u64 py, bool extend);
// A drag: the caret to the pointer, the anchor kept.
void wlib_editor_drag(u64 widget, u64 px, u64 py);
void wlib_editor_hbar_paint(u64 x, u64 y, u64 length, u64 first, u64 visible, u64 total);

// Hands the toolkit's editors their services (this library's metrics and
// keys, the application window's paint context); wlib_init calls it.
void wlib_editor_attach();

// Tests: both slots, their memory and links as at start.
void wlib_editor_reset_for_tests();
