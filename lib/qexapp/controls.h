// Controls: toggles, sliders, segmented choices and dropdown captions, with
// the value table that keeps every toggle's and slider's value by element id
// across rebuilds, the painters of the toggle row and the segmented option,
// the slider value labels and the per-pass change poll.
//
// Sizes handed to the scene are design units; painters work in canvas pixels
// and multiply their constants by the integer UI scale.
#pragma once
#include "lib/base/types.h"

struct PaintContext;
struct WidgetNode;

// ---- Capacities --------------------------------------------------------------
constexpr u64 SLIDER_LABELS = 8;
constexpr u64 SEGMENTED_OPTIONS = 8;
constexpr u64 TOGGLE_WRAP_LINES = 3;
constexpr u64 TOGGLE_WRAP_STRIDE = 80;  // 79 bytes and a NUL per line
constexpr u64 TOGGLE_WRAP_COPY = 190;   // bytes of the label that are wrapped
constexpr u64 SLIDER_LABEL_TEXT = 32;

// ---- Value table -----------------------------------------------------------------
i64 control_value_index(i32 id);
i64 control_value(i32 id);
// Stores the value of a known id and requests a rebuild; an unknown id is
// left alone.
void control_value_set(i32 id, i64 value);
// Links the id to the node and shows its value. A new id starts at `initial`;
// a known id keeps its stored value unless the page now passes an initial
// value other than the one it passed last time, which then becomes the value.
void control_value_register(i64 node, i32 id, i64 initial);
// The id of the last control whose widget value differs from the stored one
// (which takes the new value); 0 when none changed.
i32 control_value_changed();
u64 control_value_count();
// Run by the rebuild.
void control_values_detach();

// ---- Builders ----------------------------------------------------------------------
i64 toggle_create(i64 parent, const char* text, i32 id, bool on);
i64 toggle_row_create(i64 parent, const char* text, i32 id, bool on);
i64 slider_create(i64 parent, i32 id, u64 width, i64 initial);
i64 segmented_create(i64 parent, i32 first_id, const char* labels, u64 stride, u64 count, u64 selected, u64 width);
i64 dropdown_create(i64 parent, const char* caption, i32 id);
void label_width_budget_set(u64 width);
void element_size_for_text(i64 node, const char* text, u64 width);

// ---- Slider labels ----------------------------------------------------------------------
void slider_label_set(i32 id, i64 low, i64 high, bool percent);
// Valid until the next call.
const char* slider_label_text(u64 index);
u64 slider_label_count();
void slider_labels_paint();

// ---- Segmented choice built last --------------------------------------------------------
i32 segmented_first_id();
u64 segmented_count();
u64 segmented_selected();
// True for a node that is the selected option of the segmented choice.
bool segmented_is_selected_id(u32 id);

// ---- Painters --------------------------------------------------------------------------
constexpr u64 TOGGLE_ROW_ONE_LINE = 0;
constexpr u64 TOGGLE_ROW_WRAPPED = 1;
void toggle_row_paint(u64 mode, PaintContext* pc, WidgetNode* w);
void segmented_paint(u64 word, PaintContext* pc, WidgetNode* w);
// Lines (0..3) of at most 79 bytes written to out at a stride of 80 bytes.
u64 toggle_label_wrap(const char* text, i64 width, char* out);
// The user word of segmented option i.
constexpr u64 segmented_word(u64 count, u64 selected, u64 i) { return count * 65536 + selected * 256 + i; }
