/*
 * Routes pointer, wheel, key and character input for one scene. Input refreshes the clock, is
 * offered to an active delegate and, if not taken, goes on to scroll bars, scroll views, widgets
 * or the context-menu chain. Handlers return a bit mask, 0 when they have nothing to report, and
 * record repainting in the shared redraw flag and damage region. Call router_init and then
 * router_bind_scene before feeding input. router_frame_begin clears both repaint records, so call
 * it once the previous frame has used them.
 */
#include "lib/qex/scene/input/input_router.h"

#include "lib/base/sys.h"
#include "lib/qex/scene/input/dispatch.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/scene_units.h"
#include "lib/qex/scene/input/scroll_view.h"

namespace {

constexpr u64 ROUTER_TICK_MS = 10;  // the kernel clock counts 10 ms ticks

// Stand in until a delegate is installed; an inactive answer here keeps the other two from being
// called by the router.
bool router_no_delegate_active(u64) { return false; }
u32 router_no_delegate_pointer(u64, i64, i64, i64, double, double) { return 0; }
u32 router_no_delegate_key(u64, i64, i32, i64) { return 0; }

bool router_scene_hit(u64 data, const WidgetNode* w, double x, double y) {
  return scene_widget_hit((void*)data, w, x, y);
}

void router_tick(InputRouter* r) {
  // Without a clock, time keeps the value last stored in it.
  if (r->clock) r->time = r->clock();
}

// The interaction code marks "none" with a negative index, the scene with SCENE_NONE.
u64 router_from_index(i64 i) { return i < 0 ? SCENE_NONE : (u64)i; }

// Stored node indices can outlive a change of scene size, so they are checked against the current
// count before use.
bool router_node_valid(const InputRouter* r, u64 node) {
  return node != SCENE_NONE && node < scene_node_count(r->scene);
}

ScrollView* router_view(InputRouter* r, u64 node) {
  return router_node_valid(r, node) ? scene_scroll_view(r->scene, node) : nullptr;
}

double router_scale(const InputRouter* r, i64 v) { return scene_scale(r->paint, v); }

}  // namespace

i64 router_monotonic_ms() { return (i64)(sys_clock_ticks() * ROUTER_TICK_MS); }

bool router_default_pointer_hook(u64, i64, double, double) { return false; }
bool router_default_menu_hook(u64, u64, i64, i32, double, double, double) { return false; }

InputRouter* router_init(InputRouter* r, SceneTree* scene, PaintContext* paint) {
  *r = InputRouter{};
  r->scene = scene;
  r->paint = paint;
  interact_init(&r->interaction);
  // Forces a first paint before any input arrives.
  r->redraw = true;
  damage_region_init(&r->damage);
  r->bar_drag_node = r->scroll_target = r->activated = SCENE_NONE;
  r->pointer_hook = router_default_pointer_hook;
  r->menu_hook = router_default_menu_hook;
  r->delegate = RouterDelegate{0, router_no_delegate_active, router_no_delegate_pointer, router_no_delegate_key,
                               router_no_delegate_key, false};
  r->clock = router_monotonic_ms;
  r->pacer = pacer_init(ROUTER_FPS);
  // No tick has this value with the default clock, so the first move starts a fresh count.
  r->move_tick = -1;
  return r;
}

// Gives the interaction code a strided view of the widgets embedded in the scene nodes, so widget
// i belongs to node i and its indices can serve as node indices. Address, count and stride are
// read at the time of the call; call it again after the node array moves or changes size.
void router_bind_scene(InputRouter* r) {
  SceneTree* t = r->scene;
  u64 count = scene_node_count(t);
  if (t->nodes == nullptr || count == 0) interact_bind(&r->interaction, nullptr, 0);
  else interact_bind_strided(&r->interaction, &t->nodes[0].widget, count, t->node_stride);
  interact_set_hit_test(&r->interaction, (u64)t, router_scene_hit);
}

void router_full_redraw(InputRouter* r) {
  r->redraw = true;
  damage_region_mark_all(&r->damage);
}

// Turns interaction bits into repaint state and hands them back unchanged, so callers can return
// the result directly. Damage is limited to the changed widgets where their bounds are known; in
// the other cases the whole surface is marked.
u32 router_apply(InputRouter* r, u32 bits) {
  if (!(bits & INTERACT_REPAINT)) return bits;
  r->redraw = true;
  // A changed value or an activation can alter more than the widget itself, so the list of changed
  // widgets is not consulted.
  if (bits & (INTERACT_VALUE | INTERACT_ACTIVATED)) {
    damage_region_mark_all(&r->damage);
    return bits;
  }
  u64 changed[INTERACT_CHANGED_CAP];
  u64 n = interact_take_changed(&r->interaction, changed);
  // This result is a marker, not a count, so it must be tested before the loop uses n.
  if (n == INTERACT_CHANGED_ALL) {
    damage_region_mark_all(&r->damage);
    return bits;
  }
  for (u64 i = 0; i < n; ++i) {
    const WidgetNode* w = interact_widget(&r->interaction, (i64)changed[i]);
    u64 node = changed[i] < r->interaction.count ? scene_index_of_widget(r->scene, w) : SCENE_NONE;
    double x0, y0, x1, y1;
    if (node == SCENE_NONE || !scene_ink_bounds(r->scene, node, &x0, &y0, &x1, &y1)) {
      // Once everything is marked, the remaining widgets add nothing.
      damage_region_mark_all(&r->damage);
      break;
    }
    damage_region_add(&r->damage, x0, y0, x1, y1);
  }
  return bits;
}

bool router_delegate_active(InputRouter* r) {
  return r->delegate.on && r->delegate.active && r->delegate.active(r->delegate.data);
}

// Returns the delegate's own bits, which are not router bits; callers test them and return 1 when
// the event was consumed.
u32 router_delegate_pointer(InputRouter* r, i64 kind, i64 button, double x, double y) {
  if (!router_delegate_active(r) || !r->delegate.pointer) return 0;
  u32 bits = r->delegate.pointer(r->delegate.data, kind, button, r->time, x, y);
  if (bits & DELEGATE_REPAINT_ALL) router_full_redraw(r);
  return bits;
}

u32 router_call_pointer_hook(InputRouter* r, i64 kind, double x, double y) {
  if (!r->pointer_hook_on || !r->pointer_hook) return 0;
  if (!r->pointer_hook(r->pointer_hook_data, kind, x, y)) return 0;
  router_full_redraw(r);
  return INTERACT_REPAINT;
}

// Handles a move that passed the throttle. The position is stored before the delegate sees it,
// because router_rehover and the keyboard context menu use it later. During a bar drag the widgets
// and the pointer hook get no moves.
u32 router_handle_move(InputRouter* r, double x, double y) {
  r->pointer_x = x;
  r->pointer_y = y;
  r->pointer_seen = true;
  if (router_delegate_active(r) && (router_delegate_pointer(r, RPTR_MOVE, 0, x, y) & DELEGATE_CONSUMED)) return 1;
  if (r->bar_drag_node != SCENE_NONE) {
    ScrollView* v = router_view(r, r->bar_drag_node);
    if (v && scroll_bar_drag(r->paint, v, x, y)) {
      router_full_redraw(r);
      return ROUTER_SCROLLED;
    }
    return 0;
  }
  u64 n = scene_scroll_container_at(r->scene, x, y);
  // Over no container the old target is kept, so keys go on scrolling the view last pointed at.
  if (n != SCENE_NONE) r->scroll_target = n;
  // Bitwise or, unlike logical or, runs the hook even when the widgets have reported a change.
  return router_apply(r, interact_pointer_move(&r->interaction, x, y)) | router_call_pointer_hook(r, RPTR_MOVE, x, y);
}

// Limits the moves handled per clock value. Those above ROUTER_MOVES_PER_TICK overwrite a single
// deferred position, so the newest one survives until router_flush_move or a later accepted move
// replaces it.
u32 router_pointer_move(InputRouter* r, double x, double y) {
  router_tick(r);
  if (r->time == r->move_tick) {
    if (++r->moves_in_tick > ROUTER_MOVES_PER_TICK) {
      r->deferred_x = x;
      r->deferred_y = y;
      r->move_deferred = true;
      return 0;
    }
  } else {
    r->move_tick = r->time;
    r->moves_in_tick = 1;
  }
  // This move is newer than any deferred one, which would otherwise take the pointer back.
  r->move_deferred = false;
  return router_handle_move(r, x, y);
}

// Button handlers call this first, so that hover and drag state reach the last reported position
// before a press or release is judged.
u32 router_flush_move(InputRouter* r) {
  if (!r->move_deferred) return 0;
  r->move_deferred = false;
  return router_handle_move(r, r->deferred_x, r->deferred_y);
}

u64 router_bar_at(InputRouter* r, double x, double y) {
  u64 n = scene_node_count(r->scene);
  for (u64 i = 0; i < n; ++i) {
    if (scene_kind(r->scene, i) != SCENE_SCROLL) continue;
    ScrollView* v = scene_scroll_view(r->scene, i);
    // Where bars overlap, the lowest node index wins.
    if (v && scroll_bar_hit(v, x, y) != SCROLL_AXIS_NONE) return i;
  }
  return SCENE_NONE;
}

// Falls back to the first scroll node with a view, without changing the remembered target.
u64 router_scroll_target(InputRouter* r) {
  if (router_view(r, r->scroll_target)) return r->scroll_target;
  u64 n = scene_node_count(r->scene);
  for (u64 i = 0; i < n; ++i)
    if (scene_kind(r->scene, i) == SCENE_SCROLL && scene_scroll_view(r->scene, i)) return i;
  return SCENE_NONE;
}

// nx and ny are signed notches, not positions: button 5 arrives as (0, 1) and scrolls down by one
// scaled ROUTER_WHEEL_UNIT. With no view under the pointer, the hook receives the notches in place
// of coordinates.
u32 router_wheel(InputRouter* r, double x, double y, double nx, double ny) {
  u64 n = scene_scroll_container_at(r->scene, x, y);
  ScrollView* v = router_view(r, n);
  if (!v) return router_call_pointer_hook(r, RPTR_WHEEL, nx, ny);
  r->scroll_target = n;
  double unit = router_scale(r, ROUTER_WHEEL_UNIT);
  // Kept from before the scroll, so that a wheel turn at the end of the range can be told from a
  // real movement.
  double ox = scroll_offset_x(v), oy = scroll_offset_y(v);
  scroll_set_elastic(v, r->elastic_wheel);
  if (r->kinetic_wheel) {
    scroll_fling_to(v, nx * unit, ny * unit);
    scroll_apply_overscroll(v, nx * unit, ny * unit);
    r->redraw = true;
    return ROUTER_SCROLLED;
  }
  scroll_by(v, nx * unit, ny * unit);
  if (r->elastic_wheel) {
    scroll_apply_overscroll(v, nx * unit, ny * unit);
    // At an edge the offset may stay put while the overscroll changes, which still needs a
    // repaint.
    if (scroll_overscroll_x(v) != 0 || scroll_overscroll_y(v) != 0) {
      router_full_redraw(r);
      return ROUTER_SCROLLED;
    }
  }
  if (ox != scroll_offset_x(v) || oy != scroll_offset_y(v)) {
    router_full_redraw(r);
    return ROUTER_SCROLLED;
  }
  return 0;
}

u32 router_button_down(InputRouter* r, i64 button, double x, double y) {
  router_tick(r);
  router_flush_move(r);
  r->pointer_x = x;
  r->pointer_y = y;
  if (router_delegate_active(r)) {
    u32 d = router_delegate_pointer(r, RPTR_PRESS, button, x, y);
    // On a press, DELEGATE_NOT_CONSUMED overrides DELEGATE_CONSUMED and lets the router go on;
    // moves and releases test DELEGATE_CONSUMED alone.
    if ((d & DELEGATE_CONSUMED) && !(d & DELEGATE_NOT_CONSUMED)) return 1;
  }
  switch (button) {
    case 1: {
      // Bars are tried before widgets, so a press on a bar does not reach a widget beneath it. If
      // the bar declines the press, the widgets get it.
      u64 n = router_bar_at(r, x, y);
      if (n != SCENE_NONE) {
        r->scroll_target = n;
        ScrollView* v = scene_scroll_view(r->scene, n);
        if (scroll_bar_press(r->paint, v, x, y)) {
          // A press can scroll without starting a drag; bar_drag_node is set when the view reports
          // a drag axis.
          if (scroll_bar_drag_axis(v) != SCROLL_AXIS_NONE) r->bar_drag_node = n;
          router_full_redraw(r);
          return ROUTER_SCROLLED;
        }
      }
      return router_apply(r, interact_pointer_down(&r->interaction, x, y)) |
             router_call_pointer_hook(r, RPTR_PRESS, x, y);
    }
    case 3:
      return router_context_menu(r, MENU_TRIGGER_POINTER, scene_hit_test(r->scene, x, y), x, y, y);
    case 4: return router_wheel(r, x, y, 0, -1);
    case 5: return router_wheel(r, x, y, 0, 1);
    case 6: return router_wheel(r, x, y, -1, 0);
    case 7: return router_wheel(r, x, y, 1, 0);
    default: return 0;
  }
}

u32 router_button_up(InputRouter* r, i64 button, double x, double y) {
  router_tick(r);
  router_flush_move(r);
  if (router_delegate_active(r) && (router_delegate_pointer(r, RPTR_RELEASE, button, x, y) & DELEGATE_CONSUMED))
    return 1;
  if (button != 1) return 0;
  if (r->bar_drag_node != SCENE_NONE) {
    // The view may have gone during the drag, but the drag must end either way, or later moves
    // would still go to the bar.
    if (ScrollView* v = router_view(r, r->bar_drag_node)) scroll_bar_release(v);
    r->bar_drag_node = SCENE_NONE;
    router_full_redraw(r);
    return 1;
  }
  // Read before the release is processed: the returned bits say that something was activated, not
  // which widget.
  i64 p = interact_pressed(&r->interaction);
  u32 bits = interact_pointer_up(&r->interaction, x, y);
  if (bits & INTERACT_ACTIVATED) r->activated = router_from_index(p);
  return router_apply(r, bits) | router_call_pointer_hook(r, RPTR_RELEASE, x, y);
}

// Repeats the last pointer position so that hover follows content that moved under a still
// pointer. It bypasses the throttle, the delegate and the hook, and does nothing before the first
// move or during a bar drag.
u32 router_rehover(InputRouter* r) {
  if (!r->pointer_seen || r->bar_drag_node != SCENE_NONE) return 0;
  return router_apply(r, interact_pointer_move(&r->interaction, r->pointer_x, r->pointer_y));
}

// Maps codes 1 to 13 through the table, so code 3 gives 4123; other codes give 0.
i64 router_app_key_code(i64 code) {
  static constexpr i64 APP_CODES[] = {0, 4117, 4114, 4123, 4124, 4125, 4126, 4121, 4122, 4119, 4120, 4115, 4118, 4106};
  return code >= 1 && code <= 13 ? APP_CODES[code] : 0;
}

// A result of 0 means the key is not a step key.
u32 router_step_code(i64 code) {
  switch (code) {
    case RKEY_UP: return STEP_UP;
    case RKEY_DOWN: return STEP_DOWN;
    case RKEY_LEFT: return STEP_LEFT;
    case RKEY_RIGHT: return STEP_RIGHT;
    case RKEY_PAGE_UP: return STEP_PAGE_UP;
    case RKEY_PAGE_DOWN: return STEP_PAGE_DOWN;
    case RKEY_HOME: return STEP_HOME;
    case RKEY_END: return STEP_END;
    default: return 0;
  }
}

u32 router_activate_focused(InputRouter* r) {
  u32 bits = interact_activate_focused(&r->interaction);
  if (bits & INTERACT_ACTIVATED) r->activated = router_from_index(interact_focused(&r->interaction));
  return router_apply(r, bits);
}

// Listeners come first, and one that prevents the default keeps the menu hook from running. A node
// of SCENE_NONE reaches no listener but is still passed to the hook.
u32 router_context_menu(InputRouter* r, i64 trigger, u64 node, double x, double y, double anchor_top) {
  if (r->listeners &&
      !event_context_menu(r->listeners, r->scene, node, (i32)trigger, r->modifiers, r->time, x, y))
    return 0;
  if (r->menu_hook_on && r->menu_hook &&
      r->menu_hook(r->menu_hook_data, node, trigger, r->modifiers, x, y, anchor_top)) {
    router_full_redraw(r);
    return 1;
  }
  return 0;
}

u32 router_context_menu_key(InputRouter* r, i64 trigger) {
  i64 f = interact_focused(&r->interaction);
  if (f >= 0 && (u64)f < scene_node_count(r->scene)) {
    const SceneNode* n = &r->scene->nodes[f];
    // Places the menu under the focused node and passes the node's top as anchor_top: with y 40
    // and height 20, the menu is at 60 and the anchor at 40.
    return router_context_menu(r, trigger, (u64)f, n->x, n->y + n->height, n->y);
  }
  u64 node = scene_hit_test(r->scene, r->pointer_x, r->pointer_y);
  // When the pointer is over nothing, node 0 stands in as the target.
  if (node == SCENE_NONE && scene_node_count(r->scene) > 0) node = 0;
  return router_context_menu(r, trigger, node, r->pointer_x, r->pointer_y, r->pointer_y);
}

u32 router_key(InputRouter* r, i64 code, i32 modifiers) {
  router_tick(r);
  if (router_delegate_active(r)) {
    // An active delegate takes all keys, whatever its callback returns; codes outside the table
    // reach it as 0.
    if (r->delegate.key) r->delegate.key(r->delegate.data, router_app_key_code(code), modifiers, r->time);
    router_full_redraw(r);
    return 1;
  }
  if (code == RKEY_MENU) return router_context_menu_key(r, MENU_TRIGGER_MENU_KEY);
  if (code == RKEY_SHIFT_MENU) {
    // Shift must be the sole modifier, because the whole mask is compared. Tab below does the
    // same, so Shift with another modifier moves focus forward.
    if (modifiers != ROUTER_MOD_SHIFT) return 0;
    return router_context_menu_key(r, MENU_TRIGGER_SHIFT_KEY);
  }
  if (code == RKEY_CANCEL) return router_apply(r, interact_cancel(&r->interaction));
  if (code == RKEY_TAB)
    return router_apply(r, interact_focus_next(&r->interaction, modifiers == ROUTER_MOD_SHIFT));
  if (code == RKEY_ENTER) return router_activate_focused(r);
  u32 step = router_step_code(code);
  if (step != 0) {
    u32 bits = interact_key(&r->interaction, step);
    // The widgets get step keys first; a key they ignore goes on to scroll a view.
    if (bits != 0) return router_apply(r, bits);
  }
  ScrollView* v = router_view(r, router_scroll_target(r));
  if (!v) return 0;
  double ox = scroll_offset_x(v), oy = scroll_offset_y(v);
  double d = router_scale(r, ROUTER_KEY_SCROLL);
  switch (code) {
    case RKEY_UP: scroll_by(v, 0, -d); break;
    case RKEY_DOWN: scroll_by(v, 0, d); break;
    case RKEY_LEFT: scroll_by(v, -d, 0); break;
    case RKEY_RIGHT: scroll_by(v, d, 0); break;
    case RKEY_PAGE_UP: scroll_step(v, SCROLL_STEP_PAGE_UP); break;
    case RKEY_PAGE_DOWN: scroll_step(v, SCROLL_STEP_PAGE_DOWN); break;
    case RKEY_HOME: scroll_step(v, SCROLL_STEP_TOP); break;
    case RKEY_END: scroll_step(v, SCROLL_STEP_BOTTOM); break;
    default: return 0;
  }
  // At the end of the range nothing moved, so no repaint is requested.
  if (ox == scroll_offset_x(v) && oy == scroll_offset_y(v)) return 0;
  router_full_redraw(r);
  return ROUTER_SCROLLED;
}

u32 router_char(InputRouter* r, i64 ch, i32 modifiers) {
  router_tick(r);
  if (router_delegate_active(r)) {
    // The delegate receives a space through its key callback, as the character itself and not
    // through router_app_key_code.
    if (ch == ' ') {
      if (r->delegate.key) r->delegate.key(r->delegate.data, ch, modifiers, r->time);
    } else if (r->delegate.character) {
      r->delegate.character(r->delegate.data, ch, modifiers, r->time);
    }
    router_full_redraw(r);
    return 1;
  }
  if (ch == ' ' && !(modifiers & ROUTER_MOD_NO_SPACE_ACTIVATE)) return router_activate_focused(r);
  return 0;
}

u64 router_focused(const InputRouter* r) { return router_from_index(interact_focused(&r->interaction)); }

// Reading clears the value, so an activation is reported once; a second activation before the read
// replaces the first.
u64 router_take_activated(InputRouter* r) {
  u64 a = r->activated;
  r->activated = SCENE_NONE;
  return a;
}

void router_frame_begin(InputRouter* r) {
  router_tick(r);
  r->redraw = false;
  // The reset must come before the animation callback, which adds its own damage for the new
  // frame.
  damage_region_reset(&r->damage);
  pacer_advance(&r->pacer, r->time);
  if (r->animation && r->animation_damage) {
    u32 a = r->animation_damage(r->animation, &r->damage);
    // Result 1 repaints just the damage the callback added, 2 repaints everything, and other
    // values request nothing.
    if (a == 1) r->redraw = true;
    else if (a == 2) router_full_redraw(r);
  }
}
