// Widget state transitions.
#include "lib/qex/scene/animation/transition.h"

#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/animation/colour_interp.h"
#include "lib/qex/scene/paint/paint_box.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qex/scene/tree/widget.h"

namespace {

// Written as a negated equality so that a NaN target counts as a change.
bool differs(double a, double b) { return !(a == b); }  // NaN always differs

}  // namespace

bool transition_type_animated(u32 type) {
  return type == WIDGET_BUTTON || type == WIDGET_SWITCH || type == WIDGET_TEXT_FIELD || type == WIDGET_TAB ||
         type == WIDGET_BUTTON_VARIANT;
}

// Both ends of every pair hold the same look and progress is 1, so reading the record before any
// run returns exactly the look given.
void transition_init(TransitionRecord* r, Colour colour, double radius, double border, double opacity) {
  *r = TransitionRecord{};
  r->duration = TRANSITION_DEFAULT_MS;
  ease_preset(&r->curve, EASE_OUT);
  r->colour_from = r->colour_to = colour;
  r->radius_from = r->radius_to = radius;
  r->border_from = r->border_to = border;
  r->opacity_from = r->opacity_to = opacity;
  r->progress = 1.0;
}

void transition_set_duration(TransitionRecord* r, i64 ms) { r->duration = ms < 1 ? 1 : ms; }
void transition_set_curve(TransitionRecord* r, const EaseCurve& curve) { r->curve = curve; }
void transition_set_oklab(TransitionRecord* r, bool on) { r->oklab = on ? 1 : 0; }

// A stored 0 means that the state has no duration of its own and the record's general one applies;
// negative values become that 0.
void transition_set_state_duration(TransitionRecord* r, u64 state, i64 ms) {
  if (state >= ANIM_STATE_COUNT) return;
  r->state_durations[state] = ms < 0 ? 0 : ms;
}

i64 transition_duration_for(const TransitionRecord* r, u64 state) {
  if (state < ANIM_STATE_COUNT && r->state_durations[state] > 0) return r->state_durations[state];
  return r->duration;
}

// The state is the one being entered, so moving from normal to hover takes the hover duration and
// moving back takes the normal one.
i64 transition_duration(const TransitionRecord* r) { return transition_duration_for(r, u64(r->state)); }

// ---- Current values and targets -------------------------------------------

Colour transition_colour(const TransitionRecord* r) {
  return r->oklab ? anim_colour_lerp_oklab(r->colour_from, r->colour_to, r->progress)
                  : anim_colour_lerp(r->colour_from, r->colour_to, r->progress);
}
double transition_radius(const TransitionRecord* r) { return anim_lerp(r->radius_from, r->radius_to, r->progress); }
double transition_border(const TransitionRecord* r) { return anim_lerp(r->border_from, r->border_to, r->progress); }
double transition_opacity(const TransitionRecord* r) { return anim_lerp(r->opacity_from, r->opacity_to, r->progress); }
double transition_reserved(const TransitionRecord* r) {
  return anim_lerp(r->reserved_from, r->reserved_to, r->progress);
}
double transition_lift(const TransitionRecord* r) { return anim_lerp(r->lift_from, r->lift_to, r->progress); }

// An unpaintable background becomes transparent 0 and a paintable one is made opaque, so alpha in
// a blend tells only how far a background has appeared or vanished. transition_apply turns it into
// opacity.
Colour transition_target_colour(const PaintContext* pc, const WidgetNode* w, u32 state) {
  ColourRef ref = style_background_for(w->style, state, paint_background_default(w->type, state));
  if (!colour_ref_paintable(ref)) return 0;
  return colour_opaque(paint_colour(pc, ref));
}

// Hover rounds the box by 2 more and pressed by 2 less, floored at 0: a base radius of 1 gives 3
// hovered and 0 pressed.
double transition_target_radius(const PaintContext* pc, const WidgetNode* w, u32 state) {
  const StyleProps& p = w->style.props;
  double r = double(style_value_or_default(p, STYLE_RADIUS, p.radius, paint_radius_default(pc, w->type)));
  if (state == STYLE_STATE_HOVER) r += 2;
  if (state == STYLE_STATE_PRESSED) r -= 2;
  return r < 0 ? 0 : r;
}

double transition_target_border(const PaintContext* pc, const WidgetNode* w, u32 state) {
  const StyleProps& p = w->style.props;
  double b = double(style_value_or_default(p, STYLE_BORDER_WIDTH, p.border_width, paint_border_width_default(pc, w->type)));
  if (state == STYLE_STATE_FOCUSED) b += double(paint_metric(pc, UI_FOCUS_WIDTH));
  return b;
}

double transition_target_opacity(const PaintContext*, const WidgetNode* w, u32 state) {
  return double(style_opacity_for(w->style, state)) / 255.0;
}

double transition_target_lift(u32 state) {
  if (state == STYLE_STATE_HOVER) return -1;
  if (state == STYLE_STATE_PRESSED) return 1;
  return 0;
}

// ---- Runs ------------------------------------------------------------------

void transition_retarget(TransitionRecord* r, i64 now, u32 state, Colour colour, double radius, double border,
                         double opacity, double reserved, double lift) {
  // The current look must be read before the fields below are overwritten, as it depends on both
  // old ends and the progress. Starting from it lets an interrupted run turn round without a jump.
  Colour c = transition_colour(r);
  double cr = transition_radius(r), cb = transition_border(r), co = transition_opacity(r);
  double cz = transition_reserved(r), cl = transition_lift(r);
  i64 lead = 0;
  // Only a run that follows a finished one and really changes something gets the lead. With a lead
  // of 16 and a duration of 120, the first advance at the same time already sees t = 16 / 120,
  // about 0.13; without it that frame would repeat the old look.
  if (r->progress >= TRANSITION_FINISHED && r->lead > 0 &&
      (c != colour || differs(cr, radius) || differs(cb, border) || differs(co, opacity) || differs(cz, reserved) ||
       differs(cl, lift)))
    lead = r->lead;
  r->colour_from = c;
  r->colour_to = colour;
  r->radius_from = cr;
  r->radius_to = radius;
  r->border_from = cb;
  r->border_to = border;
  r->opacity_from = co;
  r->opacity_to = opacity;
  r->reserved_from = cz;
  r->reserved_to = reserved;
  r->lift_from = cl;
  r->lift_to = lift;
  r->state = i32(state);
  r->start = now - lead;
  r->progress = 0;
}

void transition_retarget_to_widget(TransitionRecord* r, const PaintContext* pc, const WidgetNode* w, i64 now) {
  u32 s = widget_visual_state(w);
  transition_retarget(r, now, s, transition_target_colour(pc, w, s), transition_target_radius(pc, w, s),
                      transition_target_border(pc, w, s), transition_target_opacity(pc, w, s), 0,
                      transition_target_lift(s));
}

// Only a change of visual state starts a run; a different target within the same state does not.
bool transition_update_state(TransitionRecord* r, const PaintContext* pc, const WidgetNode* w, i64 now) {
  if (i32(widget_visual_state(w)) == r->state) return false;
  transition_retarget_to_widget(r, pc, w, now);
  return true;
}

bool transition_advance(TransitionRecord* r, i64 now) {
  double old = r->progress;
  // The divisor is at least 1: the general duration is clamped on setting, and a state's own
  // duration is used only above 0.
  double t = double(now - r->start) / double(transition_duration(r));
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  r->progress = ease_eval(&r->curve, t);
  // The step that reaches the end still reports a change, so the final look gets its redraw; the
  // next one finds equal progress and lets the redraws stop.
  return r->progress != old;
}

void transition_apply(const TransitionRecord* r, WidgetNode* w) {
  Colour c = transition_colour(r);
  // The colour's alpha is folded into the opacity because the background written below keeps only
  // its RGB. A background halfway in, with alpha 128 and opacity 1, gives about 0.5.
  double o = transition_opacity(r) * double(colour_alpha(c)) / 255.0;
  if (o < 0) o = 0;
  if (o > 1) o = 1;
  // Adding 0.5 makes the later truncation round to nearest: 7.6 becomes 8. The negated tests also
  // turn NaN into 0 before the conversion to u64.
  double radius = transition_radius(r) + 0.5, border = transition_border(r) + 0.5;
  if (!(radius > 0)) radius = 0;
  if (!(border > 0)) border = 0;
  u64 opacity = u64(o * 255);
  StyleProps& p = w->style.props;
  p = style_with_background(p, colour_ref_rgb(c & 0xFFFFFF));
  p = style_with_radius(p, u64(radius));
  p = style_with_border_width(p, u64(border));
  p = style_with_opacity(p, opacity > 255 ? 255 : opacity);
}

// ---- Slots -----------------------------------------------------------------

u64 transition_find(const AnimContext* ctx, const WidgetNode* w) {
  const void* key = anim_resolve_node(ctx, w);
  for (u64 i = 0; i < ctx->transition_count; ++i)
    if (ctx->transition_keys[i] == key) return i;
  return TRANSITION_NONE;
}

// Finds the widget's slot or sets one up at rest in its present state, so a widget seen for the
// first time does not animate. Returns TRANSITION_NONE when the table is full of recently seen
// widgets.
u64 transition_track(AnimContext* ctx, PaintContext* pc, const WidgetNode* w, i64 now) {
  u64 i = transition_find(ctx, w);
  if (i != TRANSITION_NONE) {
    ctx->transition_last_seen[i] = now;
    return i;
  }
  if (ctx->transition_count < ANIM_TRANSITION_SLOTS) {
    i = ctx->transition_count++;
  } else {
    for (u64 k = 0; k < ANIM_TRANSITION_SLOTS; ++k) {
      // Of the slots idle for more than 2000 ms, the longest idle is taken. At now = 10000, one
      // last seen at 7000 beats one at 7500, and one at 8000 is kept. Testing i for
      // TRANSITION_NONE first avoids indexing past the table.
      if (ctx->transition_last_seen[k] >= now - ANIM_RECYCLE_IDLE_MS) continue;
      if (i == TRANSITION_NONE || ctx->transition_last_seen[k] < ctx->transition_last_seen[i]) i = k;
    }
    if (i == TRANSITION_NONE) return TRANSITION_NONE;
  }
  ctx->transition_last_seen[i] = now;
  ctx->transition_keys[i] = anim_resolve_node(ctx, w);
  // Keeps the widget's own style before any blend is written over it; the hook restores it every
  // frame.
  ctx->style_snapshots[i] = w->style.props;
  TransitionRecord* r = &ctx->transitions[i];
  u32 s = widget_visual_state(w);
  transition_init(r, transition_target_colour(pc, w, s), transition_target_radius(pc, w, s),
                  transition_target_border(pc, w, s), transition_target_opacity(pc, w, s));
  transition_set_duration(r, ctx->default_duration);
  transition_set_curve(r, ctx->default_curve);
  transition_set_oklab(r, ctx->oklab != 0);
  for (u64 k = 0; k < ANIM_STATE_COUNT; ++k)
    if (ctx->state_durations[k] > 0) transition_set_state_duration(r, k, ctx->state_durations[k]);
  r->lead = ctx->lead;
  transition_retarget_to_widget(r, pc, w, now);
  // These two must follow the retarget, which starts a run at progress 0. A start 100 seconds back
  // puts the run past its end for the usual durations.
  r->start = now - TRANSITION_FIRST_START_MS;
  r->progress = 1;
  return i;
}

// Restores the plain style, starts a run if the state changed, advances it and writes the blend
// back. When it returns 0 for want of a slot, the widget keeps its own style and switches looks at
// once.
i64 transition_paint_hook(AnimContext* ctx, PaintContext* pc, WidgetNode* w, i64 now) {
  if (!ctx || !pc || !w || !transition_type_animated(w->type)) return 0;
  u64 i = transition_track(ctx, pc, w, now);
  if (i == TRANSITION_NONE) return 0;
  // Targets are computed from these props, so last frame's blend must go first; otherwise a
  // hovered radius of 10 on a base of 8 would serve as the base for the pressed state.
  w->style.props = ctx->style_snapshots[i];
  TransitionRecord* r = &ctx->transitions[i];
  bool changed = transition_update_state(r, pc, w, now);
  if (transition_advance(r, now)) changed = true;
  transition_apply(r, w);
  if (changed) {
    ctx->needs_redraw = 1;
    // Transitions record no damage box, so a change asks for the whole frame.
    ctx->full_redraw = 1;
  }
  return changed ? 1 : 0;
}

namespace {
// A null answer makes anim_resolve_node fall back to the widget itself.
const AnimResolver RESOLVER_NONE{[](void*, const WidgetNode*, const AnimResolver*) -> const void* { return nullptr; }};
}

const AnimResolver* transition_resolver_none() { return &RESOLVER_NONE; }
