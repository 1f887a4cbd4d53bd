// Controls: toggles, sliders, segmented choices and dropdown captions, with
// the value table that keeps every toggle's and slider's value by element id
// across rebuilds, the painters of the toggle row and the segmented option,
// the slider value labels and the per-pass change poll.
//
// Sizes handed to the scene are design units; painters work in canvas pixels
// and multiply their constants by the integer UI scale.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct WidgetNode;

// ---- Capacities --------------------------------------------------------------
constexpr u64 TOGGLE_WRAP_LINES = 3;
constexpr u64 TOGGLE_WRAP_STRIDE = 80;  // 79 bytes and a NUL per line
constexpr u64 TOGGLE_WRAP_COPY = 190;   // bytes of the label that are wrapped
constexpr i64 TOGGLE_ROW_HEIGHT = 28;  // design units
constexpr i64 SLIDER_HEIGHT = 20;
constexpr i64 SEGMENT_HEIGHT = 30;
constexpr i64 SEGMENT_GAP = 6;
constexpr u64 SLIDER_LABEL_WALK = 64;  // parent steps to a slider's scroll container

// ---- Value table -----------------------------------------------------------------
i64 control_value_index(ElementId id);
i64 control_value(ElementId id);
// Stores the value of a known id and requests a rebuild; an unknown id is
// left alone.
void control_value_set(ElementId id, i64 value);
// Links the id to the node and shows its value. A new id starts at `initial`;
// a known id keeps its stored value unless the page now passes an initial
// value other than the one it passed last time, which then becomes the value.
void control_value_register(i64 node, ElementId id, i64 initial);
// control_value_changed (ui_parts.h): the change poll.
u64 control_value_count();

// ---- Builders ----------------------------------------------------------------------
i64 toggle_create(i64 parent, const char* text, ElementId id, bool on);
i64 toggle_row_create(i64 parent, const char* text, ElementId id, bool on);
i64 slider_create(i64 parent, ElementId id, u64 width, i64 initial);
i64 segmented_create(i64 parent, ElementId first_id, const char* labels, u64 stride, u64 count, u64 selected, u64 width);
i64 dropdown_create(i64 parent, const char* caption, ElementId id);
void label_width_budget_set(u64 width);
void element_size_for_text(i64 node, const char* text, u64 width);

// ---- Slider labels ----------------------------------------------------------------------
// Finds or appends the label of the id (a ninth id is refused). The build
// sets the labels of the sliders it adds: each rebuild starts with none.
void slider_label_set(ElementId id, i64 low, i64 high, bool percent);
// The value text of label entry `index`; valid until the next call.
const char* slider_label_text(u64 index);
u64 slider_label_count();
// slider_labels_paint (ui_parts.h): the overlay.

// ---- Segmented choice built last --------------------------------------------------------
// True for the id of the selected option of the segmented choice built last.
bool segmented_is_selected_id(i64 id);

// ---- Painters --------------------------------------------------------------------------
constexpr u64 TOGGLE_ROW_ONE_LINE = 0;
constexpr u64 TOGGLE_ROW_WRAPPED = 1;
void toggle_row_paint(u64 mode, PaintContext* pc, WidgetNode* w);
void segmented_paint(u64 word, PaintContext* pc, WidgetNode* w);
// Lines (0..3) of at most 79 bytes written to out at a stride of 80 bytes.
u64 toggle_label_wrap(const char* text, i64 width, char* out);
// The user word of segmented option i.
constexpr u64 segmented_word(u64 count, u64 selected, u64 i) { return count * 65536 + selected * 256 + i; }
