// Widget state transitions: a paint hook that blends a widget's box (its
// background colour, corner radius, border width and opacity) from the look
// of its old visual state to that of its new one. The owner of a
// PaintContext points anim at an AnimContext and hook at
// transition_paint_hook; the hook writes the blended values into the widget's
// Style just before it is painted. At most ANIM_TRANSITION_SLOTS widgets are
// tracked at a time.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/scene/animation/anim_ctx.h"

constexpr i64 TRANSITION_DEFAULT_MS = 120;
constexpr i64 TRANSITION_FIRST_START_MS = 100000;  // how far back a new record's run lies
constexpr double TRANSITION_FINISHED = 0.999;
constexpr u64 TRANSITION_NONE = ANIM_TRANSITION_SLOTS;

// The hook: true when a blend changed this frame.
i64 transition_paint_hook(AnimContext* ctx, PaintContext* pc, WidgetNode* w, i64 now);
u64 transition_track(AnimContext* ctx, PaintContext* pc, const WidgetNode* w, i64 now);
u64 transition_find(const AnimContext* ctx, const WidgetNode* w);
bool transition_type_animated(u32 type);

void transition_init(TransitionRecord* r, Colour colour, double radius, double border, double opacity);
void transition_set_duration(TransitionRecord* r, i64 ms);
void transition_set_curve(TransitionRecord* r, const EaseCurve& curve);
void transition_set_oklab(TransitionRecord* r, bool on);
void transition_set_state_duration(TransitionRecord* r, u64 state, i64 ms);
i64 transition_duration_for(const TransitionRecord* r, u64 state);
i64 transition_duration(const TransitionRecord* r);

bool transition_update_state(TransitionRecord* r, const PaintContext* pc, const WidgetNode* w, i64 now);
void transition_retarget_to_widget(TransitionRecord* r, const PaintContext* pc, const WidgetNode* w, i64 now);
void transition_retarget(TransitionRecord* r, i64 now, u32 state, Colour colour, double radius, double border,
                         double opacity, double reserved, double lift);
bool transition_advance(TransitionRecord* r, i64 now);

// Current values.
Colour transition_colour(const TransitionRecord* r);
double transition_radius(const TransitionRecord* r);
double transition_border(const TransitionRecord* r);
double transition_opacity(const TransitionRecord* r);
double transition_reserved(const TransitionRecord* r);
double transition_lift(const TransitionRecord* r);

// Targets for a visual state.
Colour transition_target_colour(const PaintContext* pc, const WidgetNode* w, u32 state);
double transition_target_radius(const PaintContext* pc, const WidgetNode* w, u32 state);
double transition_target_border(const PaintContext* pc, const WidgetNode* w, u32 state);
double transition_target_opacity(const PaintContext* pc, const WidgetNode* w, u32 state);
double transition_target_lift(u32 state);

void transition_apply(const TransitionRecord* r, WidgetNode* w);
// A node resolver that answers null: each widget keys its own animations.
const AnimResolver* transition_resolver_none();
