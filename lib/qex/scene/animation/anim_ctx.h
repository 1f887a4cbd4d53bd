// The animation context: the property tweens that painters ask for, the
// state-transition slots of the widgets it tracks, the redraw flags and the
// damage that running animations leave for the next frame. Its owner creates
// it (anim_ctx_init), points a PaintContext's anim field at it, advances the
// paint context's clock and clears the flags once it has taken them. Fixed
// tables, searched linearly; nothing allocates.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/scene/tree/damage.h"
#include "lib/qex/scene/animation/easing.h"
#include "lib/qex/scene/tree/style.h"

struct WidgetNode;
struct PaintContext;

constexpr u64 ANIM_TWEEN_SLOTS = 48;
constexpr u64 ANIM_TRANSITION_SLOTS = 32;
constexpr i64 ANIM_RECYCLE_IDLE_MS = 2000;  // a slot idle longer may be taken over
constexpr u64 ANIM_STATE_COUNT = 6;         // visual states 0..5
constexpr double TWEEN_PROGRESS_CAP = 0.999999;

// One animated value, a number or a colour.
struct Tween {
  double from, to;
  Colour colour_from, colour_to;  // 0xAARRGGBB
  i64 start;     // clock ms of the run's start
  i64 duration;  // ms
  double progress;  // eased; exactly 1 means finished
  EaseCurve curve;
  u32 started;  // 0 until the first request set from and to
};

// The blend of one tracked widget's box between two visual states.
struct TransitionRecord {
  i32 state;     // the visual state the record is heading for
  i64 duration;  // ms, at least 1
  EaseCurve curve;
  i64 start;
  Colour colour_from, colour_to;
  double radius_from, radius_to;  // design units
  double border_from, border_to;  // design units
  double opacity_from, opacity_to;  // 0..1
  double reserved_from, reserved_to;
  double lift_from, lift_to;  // -1 hover, +1 pressed
  double progress;
  i32 oklab;
  i64 state_durations[ANIM_STATE_COUNT];  // used when above 0
  i64 lead;  // ms a run that follows a finished one starts ahead
};

// Maps a widget to the node that keys its animations; null keeps the widget.
struct AnimResolver {
  const void* (*resolve)(void* data, const WidgetNode* w, const AnimResolver* self);
};

struct AnimContext {
  const void* transition_keys[ANIM_TRANSITION_SLOTS];
  StyleProps style_snapshots[ANIM_TRANSITION_SLOTS];
  TransitionRecord transitions[ANIM_TRANSITION_SLOTS];
  u64 transition_count;
  i64 transition_last_seen[ANIM_TRANSITION_SLOTS];
  i64 default_duration;
  EaseCurve default_curve;
  i32 oklab;
  i32 needs_redraw;
  const AnimResolver* resolver;
  void* resolver_data;
  i32 resolver_on;
  i64 lead;
  i64 state_durations[ANIM_STATE_COUNT];
  const void* tween_keys[ANIM_TWEEN_SLOTS];
  i32 tween_properties[ANIM_TWEEN_SLOTS];
  i64 tween_last_used[ANIM_TWEEN_SLOTS];
  Tween tweens[ANIM_TWEEN_SLOTS];
  u64 tween_count;
  i32 full_redraw;
  DamageRegion damage;
  double damage_box[4];  // x0, y0, x1, y1
  i32 damage_box_set;
};

// An empty context: no slots, 120 ms and the ease-out curve for new
// transitions, no resolver, no flags, empty damage.
AnimContext* anim_ctx_init(AnimContext* ctx);
// Clears needs-redraw, full-redraw and the damage after a frame took them.
void anim_ctx_frame_taken(AnimContext* ctx);

// For painters; without an animation context each answers its target.
double tween_number(PaintContext* pc, const WidgetNode* w, i32 property, i64 duration_ms, double target);
Colour tween_colour(PaintContext* pc, const WidgetNode* w, i32 property, Colour colour, i64 duration_ms);
void tween_damage_box(PaintContext* pc, double x0, double y0, double x1, double y1);
void tween_clear_damage_box(PaintContext* pc);

// Inside the context.
const void* anim_resolve_node(const AnimContext* ctx, const WidgetNode* w);
Tween* tween_slot(AnimContext* ctx, i64 now, const void* key, i32 property);
void tween_init(Tween* slot);
double tween_number_step(Tween* slot, i64 now, i64 duration_ms, double target);
Colour tween_colour_step(Tween* slot, i64 now, Colour colour, i64 duration_ms);
void tween_advance(Tween* slot, i64 now);
bool tween_running(const Tween* slot);
void anim_mark_redraw(AnimContext* ctx);
double tween_number_for(AnimContext* ctx, i64 now, const void* key, i32 property, i64 duration_ms, double target);
Colour tween_colour_for(AnimContext* ctx, i64 now, const void* key, i32 property, Colour colour, i64 duration_ms);

// For the input router.
bool anim_needs_redraw(const AnimContext* ctx);
bool anim_has_partial_damage(const AnimContext* ctx);
DamageRegion* anim_damage(AnimContext* ctx);
