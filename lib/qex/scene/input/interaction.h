// Interaction state: hover, pressed, focus and drag over a strided array of
// WidgetNode records, turning pointer and key input into widget state
// changes. Indexes are -1 for none; an index is valid when it is not -1 and
// below count (a kept focus may lie beyond a newly bound, shorter array).
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/tree/widget.h"

constexpr u64 INTERACT_CHANGED_CAP = 6;
constexpr u64 INTERACT_CHANGED_ALL = 255;  // more than six changed: repaint all

// Result bits of every state-changing operation.
constexpr u32 INTERACT_REPAINT = 1;
constexpr u32 INTERACT_VALUE = 2;
constexpr u32 INTERACT_ACTIVATED = 4;
constexpr u32 INTERACT_FOCUS = 8;

// Step codes of interact_key.
enum InteractStep : u32 {
  STEP_LEFT = 1,
  STEP_RIGHT = 2,
  STEP_HOME = 3,
  STEP_END = 4,
  STEP_UP = 10,
  STEP_DOWN = 11,
  STEP_PAGE_UP = 12,
  STEP_PAGE_DOWN = 13,
};

constexpr u64 SLIDER_MAX = 1000;
constexpr u64 SLIDER_STEP = 10;
constexpr u64 SLIDER_PAGE = 100;

using InteractHitFn = bool (*)(u64 hit_data, const WidgetNode* w, double x, double y);

struct InteractionState {
  u8* widgets;
  u64 count;
  i64 hover;
  i64 pressed;
  i64 focus;
  i64 drag;
  u64 hit_data;
  InteractHitFn hit_test;
  u64 stride;  // 0 means sizeof(WidgetNode)
  const u64* focus_order;  // optional Tab order; null = index order
  u64 focus_order_count;
  u64 changed[INTERACT_CHANGED_CAP];
  u64 changed_count;  // 0..6 or INTERACT_CHANGED_ALL
};

InteractionState* interact_init(InteractionState* s);
void interact_bind(InteractionState* s, void* widgets, u64 count);
void interact_bind_strided(InteractionState* s, void* widgets, u64 count, u64 stride);
void interact_set_hit_test(InteractionState* s, u64 hit_data, InteractHitFn fn);
WidgetNode* interact_widget(const InteractionState* s, i64 index);
inline i64 interact_pressed(const InteractionState* s) { return s->pressed; }
inline i64 interact_focused(const InteractionState* s) { return s->focus; }

// Pointer.
i64 interact_hit(const InteractionState* s, double x, double y);
u32 interact_pointer_move(InteractionState* s, double x, double y);
u32 interact_pointer_down(InteractionState* s, double x, double y);
u32 interact_pointer_up(InteractionState* s, double x, double y);
u32 interact_cancel(InteractionState* s);

// Focus and keys.
u32 interact_set_focus(InteractionState* s, i64 index);
u32 interact_focus_next(InteractionState* s, bool backwards);
u32 interact_activate_focused(InteractionState* s);
u32 interact_key(InteractionState* s, u32 step);
i64 interact_radio_step(const InteractionState* s, i64 index, bool forwards);

// Drags of sliders and scroll bars.
u32 interact_drag_begin(InteractionState* s, i64 index, double x, double y);
u32 interact_drag_update(InteractionState* s, double x, double y);
u32 interact_drag_end(InteractionState* s);

bool interact_hit_widget(const InteractionState* s, const WidgetNode* w, double x, double y);
void interact_mark_changed(InteractionState* s, i64 index);
// Copies the list to out, returns its count (0..6 or 255) and empties it.
u64 interact_take_changed(InteractionState* s, u64 out[INTERACT_CHANGED_CAP]);
bool interact_default_hit(u64 hit_data, const WidgetNode* w, double x, double y);

// Per widget.
u32 widget_activate(WidgetNode* w);
bool widget_focusable(const WidgetNode* w);
bool widget_drags(u32 type);
u64 slider_value_at(const WidgetNode* w, double x, double y);
u64 slider_value_from_pos(double position, double origin, double length, double thumb);
