// Property tweens of the animation context.
#include "lib/qex/scene/animation/anim_ctx.h"
#include "lib/qex/scene/animation/colour_interp.h"
#include "lib/qex/scene/paint/paint_ctx.h"

// Zeroing also sets both slot counts to 0. The searches stop at those counts, so the slots need no
// set-up until they are taken.
AnimContext* anim_ctx_init(AnimContext* ctx) {
  *ctx = AnimContext{};
  ctx->default_duration = 120;
  ease_preset(&ctx->default_curve, EASE_OUT);
  damage_region_init(&ctx->damage);
  return ctx;
}

// Leaves the damage box of tween_damage_box alone; that stays in force until it is cleared or
// replaced.
void anim_ctx_frame_taken(AnimContext* ctx) {
  ctx->needs_redraw = 0;
  ctx->full_redraw = 0;
  damage_region_reset(&ctx->damage);
}

// The result serves as an identity for slot searches. Widgets that resolve to one node share its
// transition slot and, for equal properties, its tweens.
const void* anim_resolve_node(const AnimContext* ctx, const WidgetNode* w) {
  if (ctx->resolver_on && ctx->resolver && ctx->resolver->resolve) {
    const void* node = ctx->resolver->resolve(ctx->resolver_data, w, ctx->resolver);
    if (node) return node;
  }
  return w;
}

void tween_init(Tween* slot) {
  *slot = Tween{};
  slot->duration = 1;
  slot->progress = 1.0;
  ease_strong_out(&slot->curve);
}

// A slot belongs to a key and property pair, so one widget can run several tweens. When the table
// is full, the slot idle longest beyond 2000 ms is taken over; if there is none, null tells the
// caller to do without animation.
Tween* tween_slot(AnimContext* ctx, i64 now, const void* key, i32 property) {
  for (u64 i = 0; i < ctx->tween_count; ++i) {
    if (ctx->tween_keys[i] == key && ctx->tween_properties[i] == property) {
      ctx->tween_last_used[i] = now;
      return &ctx->tweens[i];
    }
  }
  u64 i = ctx->tween_count;
  if (i < ANIM_TWEEN_SLOTS) {
    ++ctx->tween_count;
  } else {
    i = ANIM_TWEEN_SLOTS;
    for (u64 k = 0; k < ANIM_TWEEN_SLOTS; ++k) {
      if (ctx->tween_last_used[k] >= now - ANIM_RECYCLE_IDLE_MS) continue;
      if (i == ANIM_TWEEN_SLOTS || ctx->tween_last_used[k] < ctx->tween_last_used[i]) i = k;
    }
    if (i == ANIM_TWEEN_SLOTS) return nullptr;
  }
  ctx->tween_keys[i] = key;
  ctx->tween_properties[i] = property;
  ctx->tween_last_used[i] = now;
  // Clears started as well, so a new owner shows its target at once and does not blend from the
  // previous owner's value.
  tween_init(&ctx->tweens[i]);
  return &ctx->tweens[i];
}

void tween_advance(Tween* slot, i64 now) {
  if (slot->progress >= 1) return;
  i64 elapsed = now - slot->start;
  // Finishing sets exactly 1, which makes the blend land on its target and ends the redraw
  // requests.
  if (elapsed >= slot->duration) {
    slot->progress = 1;
    return;
  }
  // The duration is at least 1 here, since a restart with a shorter one sets progress to 1 and
  // returns above. A clock that steps back gives a negative p, held at 0.
  double p = double(elapsed) / double(slot->duration);
  if (p < 0) p = 0;
  // A curve may reach or pass 1 early. Storing that would make the tween count as finished, so it
  // is capped just below.
  double eased = ease_eval(&slot->curve, p);
  // A run finishes only when its duration has passed.
  slot->progress = eased >= 1 ? TWEEN_PROGRESS_CAP : eased;
}

bool tween_running(const Tween* slot) { return slot->progress < 1; }

namespace {

// The first request of a slot shows its target at once.
bool first_request(Tween* slot) {
  if (slot->started) return false;
  slot->progress = 1;
  slot->started = 1;
  return true;
}

void restart(Tween* slot, i64 now, i64 duration_ms) {
  slot->start = now;
  slot->duration = duration_ms;
  slot->progress = duration_ms < 1 ? 1.0 : 0.0;
}

}  // namespace

// Call it on every paint with the wanted value; a new target restarts the run from the value last
// shown. Going from 0 to 100 at progress 0.4, a new target of 20 sets from = 40 and to = 20 and
// runs for the full duration.
double tween_number_step(Tween* slot, i64 now, i64 duration_ms, double target) {
  if (first_request(slot)) {
    slot->from = slot->to = target;
    return target;
  }
  if (!(target == slot->to)) {  // a NaN target always differs
    // Must come before the new target is stored, because the value on show depends on the old one.
    slot->from = anim_lerp(slot->from, slot->to, slot->progress);
    slot->to = target;
    restart(slot, now, duration_ms);
  }
  tween_advance(slot, now);
  return anim_lerp(slot->from, slot->to, slot->progress);
}

Colour tween_colour_step(Tween* slot, i64 now, Colour colour, i64 duration_ms) {
  if (first_request(slot)) {
    slot->colour_from = slot->colour_to = colour;
    return colour;
  }
  if (colour != slot->colour_to) {
    // The premultiplied blend rounds to bytes, so a restarted run begins at the very colour last
    // returned.
    slot->colour_from = anim_colour_lerp(slot->colour_from, slot->colour_to, slot->progress);
    slot->colour_to = colour;
    restart(slot, now, duration_ms);
  }
  tween_advance(slot, now);
  return anim_colour_lerp(slot->colour_from, slot->colour_to, slot->progress);
}

// With a box set, only that area is added to the damage; without one the whole frame is needed. A
// painter must therefore set its box before asking for tweens and clear it afterwards, or later
// tweens would damage the wrong area.
void anim_mark_redraw(AnimContext* ctx) {
  ctx->needs_redraw = 1;
  if (ctx->damage_box_set) {
    damage_region_add(&ctx->damage, ctx->damage_box[0], ctx->damage_box[1], ctx->damage_box[2], ctx->damage_box[3]);
  } else {
    ctx->full_redraw = 1;
  }
}

double tween_number_for(AnimContext* ctx, i64 now, const void* key, i32 property, i64 duration_ms, double target) {
  Tween* slot = tween_slot(ctx, now, key, property);
  if (!slot) return target;
  double v = tween_number_step(slot, now, duration_ms, target);
  // Asked after the step, so the call that reaches the target requests no further frame. With a
  // duration of 100, a paint at 90 asks for another and one at 105 returns the target and stops.
  if (tween_running(slot)) anim_mark_redraw(ctx);
  return v;
}

Colour tween_colour_for(AnimContext* ctx, i64 now, const void* key, i32 property, Colour colour, i64 duration_ms) {
  Tween* slot = tween_slot(ctx, now, key, property);
  if (!slot) return colour;
  Colour c = tween_colour_step(slot, now, colour, duration_ms);
  if (tween_running(slot)) anim_mark_redraw(ctx);
  return c;
}

double tween_number(PaintContext* pc, const WidgetNode* w, i32 property, i64 duration_ms, double target) {
  AnimContext* ctx = pc->anim;
  if (!ctx) return target;
  // The paint context's clock is the time base, so tweens move only when the owner advances it.
  return tween_number_for(ctx, pc->clock_ms, anim_resolve_node(ctx, w), property, duration_ms, target);
}

Colour tween_colour(PaintContext* pc, const WidgetNode* w, i32 property, Colour colour, i64 duration_ms) {
  AnimContext* ctx = pc->anim;
  if (!ctx) return colour;
  return tween_colour_for(ctx, pc->clock_ms, anim_resolve_node(ctx, w), property, colour, duration_ms);
}

void tween_damage_box(PaintContext* pc, double x0, double y0, double x1, double y1) {
  AnimContext* ctx = pc->anim;
  if (!ctx) return;
  ctx->damage_box[0] = x0;
  ctx->damage_box[1] = y0;
  ctx->damage_box[2] = x1;
  ctx->damage_box[3] = y1;
  ctx->damage_box_set = 1;
}

void tween_clear_damage_box(PaintContext* pc) {
  if (pc->anim) pc->anim->damage_box_set = 0;
}

bool anim_needs_redraw(const AnimContext* ctx) { return ctx->needs_redraw != 0; }

// One full-redraw request in a frame outweighs any boxes gathered. It is also false when a redraw
// is wanted but the region is empty, so false does not mean that nothing needs painting.
bool anim_has_partial_damage(const AnimContext* ctx) {
  return ctx->needs_redraw && !ctx->full_redraw && !damage_region_is_empty(&ctx->damage);
}

DamageRegion* anim_damage(AnimContext* ctx) { return &ctx->damage; }
