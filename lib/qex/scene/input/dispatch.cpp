/*
 * Carries one event through the scene tree to listeners held in a flat table. event_dispatch
 * records the parent chain from the target upward, then reads that list backwards for capture and
 * forwards for bubbling, passing the nodes to event_dispatch_at. The event's stop and prevented
 * fields carry listener results between those calls, and the returned bool tells the caller
 * whether the default action may go ahead.
 */
#include "lib/qex/scene/input/dispatch.h"

#include "lib/qex/scene/tree/scene.h"

UiEvent* ui_event_init(UiEvent* e, i32 kind) {
  *e = UiEvent{};
  e->kind = kind;
  e->target = SCENE_NONE;
  e->current = SCENE_NONE;
  e->scale = 1.0;
  return e;
}

void listener_table_init(ListenerTable* t) { *t = ListenerTable{}; }

bool listener_add(ListenerTable* t, i32 element, u32 kinds, bool capture, ListenerFn fn, u64 data) {
  if (t->count >= LISTENER_CAP || fn == nullptr) return false;
  t->entries[t->count++] = Listener{element, kinds, capture ? 1 : 0, fn, data};
  return true;
}

// Runs matching listeners in the order they were added; a node whose id is 0 has none.
void event_dispatch_at(ListenerTable* t, SceneTree* scene, UiEvent* e, u64 node, i32 phase, bool capture) {
  i32 id = (i32)scene_id(scene, node);
  if (id == 0) return;
  // Kinds share bits modulo 32, so kind 33 would match listeners for kind 1.
  u32 bit = event_kind_bit(e->kind);
  for (u64 i = 0; i < t->count; ++i) {
    const Listener& l = t->entries[i];
    if (l.element != id || (l.kinds & bit) == 0 || (l.capture != 0) != capture) continue;
    e->current = node;
    e->phase = phase;
    u32 r = l.callback(l.data, e);
    if (r & LISTEN_PREVENT) e->prevented = 1;
    if (r & LISTEN_STOP_NOW) {
      e->stop = LISTEN_STOP_NOW;
      return;
    }
    if (r & LISTEN_STOP) e->stop = LISTEN_STOP;
  }
}

bool event_dispatch(ListenerTable* t, SceneTree* scene, UiEvent* e) {
  e->stop = 0;
  e->prevented = 0;
  if (e->target == SCENE_NONE || e->target >= scene_node_count(scene)) {
    e->phase = PHASE_NONE;
    return true;
  }
  u64 path[EVENT_PATH_CAP];
  u64 n = 0;
  for (u64 node = e->target; node != SCENE_NONE && node < scene_node_count(scene); node = scene_parent(scene, node)) {
    // On overflow the ancestors nearest the root are left out; the target at path[0] is kept.
    if (n == EVENT_PATH_CAP) {
      ++t->path_overflows;
      break;
    }
    path[n++] = node;
  }
  // With path {9, 4, 0}, capture visits 0 then 4, and bubbling visits 4 then 0.
  for (u64 i = n; i > 1 && e->stop == 0; --i) event_dispatch_at(t, scene, e, path[i - 1], PHASE_CAPTURE, true);
  if (e->stop == 0) {
    event_dispatch_at(t, scene, e, e->target, PHASE_TARGET, true);
    // LISTEN_STOP still lets this second group run, because it belongs to the same node.
    if (e->stop != LISTEN_STOP_NOW) event_dispatch_at(t, scene, e, e->target, PHASE_TARGET, false);
  }
  for (u64 i = 1; i < n && e->stop == 0; ++i) event_dispatch_at(t, scene, e, path[i], PHASE_BUBBLE, false);
  e->phase = PHASE_NONE;
  e->current = SCENE_NONE;
  return e->prevented == 0;
}

bool event_context_menu(ListenerTable* t, SceneTree* scene, u64 node, i32 trigger, i32 modifiers, i64 time,
                        double x, double y) {
  UiEvent e;
  ui_event_init(&e, EVENT_CONTEXT_MENU);
  e.target = node;
  e.x = x;
  e.y = y;
  e.trigger = trigger;
  e.modifiers = modifiers;
  e.time = time;
  e.pointer[0] = 1;
  e.pointer[1] = trigger == 2 ? 2 : trigger == 3 ? 3 : 1;
  e.pointer[2] = 1;
  return event_dispatch(t, scene, &e);
}
