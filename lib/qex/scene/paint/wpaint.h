// The standard widget painters: the dispatch that picks a widget type's own
// painter (or the generic one), the operations the type painters share, the
// painters of toggles and ranges (switch, check box, radio button, slider,
// progress bar, scroll bar) and of drop-downs, tabs and frames. Animated
// values go through the property tweens; without an animation context they
// take their end values at once. Nothing allocates: box and label nodes are
// temporary records in the painter's frame.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/geom.h"
#include "lib/qex/gfx/colour_ref.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/widget.h"

// Tween properties of the standard painters.
constexpr i32 WPAINT_TWEEN_PROGRESS = 1;
constexpr i32 WPAINT_TWEEN_FILL = 2;
constexpr i32 WPAINT_TWEEN_KNOB_SIZE = 3;
constexpr i32 WPAINT_TWEEN_KNOB_COLOUR = 4;
constexpr i32 WPAINT_TWEEN_THUMB = 5;

constexpr i64 WPAINT_MARK_MS = 150;     // check box and radio button
constexpr i64 WPAINT_SWITCH_MS = 167;
constexpr i64 WPAINT_KNOB_MS = 83;      // knob, dot and thumb sizes
constexpr u64 WPAINT_RANGE_MAX = 1000;  // per mille

// Dispatch.
void wpaint_widget(PaintContext* pc, const WidgetNode* w);
// False for a type without a painter of its own.
bool wpaint_by_type(PaintContext* pc, const WidgetNode* w);

// Shared operations.
double wpaint_control_size(const PaintContext* pc, const WidgetNode* w);
Colour wpaint_mark_colour(const PaintContext* pc, const WidgetNode* w, bool on);
Colour wpaint_tween_colour(PaintContext* pc, const WidgetNode* w, i32 property, Colour colour, i64 duration_ms);
void wpaint_damage_box(PaintContext* pc, const WidgetNode* w);
double wpaint_label_offset(const PaintContext* pc, double s);
void wpaint_side_label(PaintContext* pc, const WidgetNode* w, double x, double width);
u32 wpaint_state_flags(const WidgetNode* w);
// The icon (kind, pointer, placement, size, gap and tint) when src has one.
void wpaint_copy_icon(WidgetNode* dst, const WidgetNode* src);
WidgetNode wpaint_box_node(const PaintContext* pc, const WidgetNode* w, i32 type, ColourRef background,
                           bool with_radius, double x, double y, double width, double height, u64 radius_units);

// Toggles and ranges.
void wpaint_check_box(PaintContext* pc, const WidgetNode* w);
void wpaint_radio(PaintContext* pc, const WidgetNode* w);
void wpaint_switch(PaintContext* pc, const WidgetNode* w);
void wpaint_slider(PaintContext* pc, const WidgetNode* w);
void wpaint_progress(PaintContext* pc, const WidgetNode* w);
void wpaint_scroll_bar(PaintContext* pc, const WidgetNode* w);
Rect wpaint_slider_track_rect(const PaintContext* pc, const WidgetNode* w);
Rect wpaint_slider_thumb_cell(const PaintContext* pc, const WidgetNode* w);
void wpaint_scroll_thumb(const PaintContext* pc, const WidgetNode* w, double* x, double* y, double* width,
                         double* height);
Rect wpaint_scroll_thumb_rect(const PaintContext* pc, const WidgetNode* w);

// Drop-downs, tabs and frames.
void wpaint_drop_down(PaintContext* pc, const WidgetNode* w);
void wpaint_tab(PaintContext* pc, const WidgetNode* w);
void wpaint_divider(PaintContext* pc, const WidgetNode* w);
void wpaint_card(PaintContext* pc, const WidgetNode* w);
void wpaint_separator(PaintContext* pc, const WidgetNode* w);
void wpaint_group_box(PaintContext* pc, const WidgetNode* w);
void wpaint_glass_tile(PaintContext* pc, const WidgetNode* w);
// Types whose look is a box with a label: 0, 1, 2, 11 and 19.
bool wpaint_is_box_type(u32 type);
