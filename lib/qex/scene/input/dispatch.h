// Event dispatch: delivers a UiEvent aimed at one scene node to listeners
// registered by element id, in three phases — capture from the root down to
// the target's parent, the target, and bubbling back up. Listeners can stop
// propagation and prevent the default action.
#pragma once
#include "lib/base/types.h"

struct SceneTree;

constexpr u64 LISTENER_CAP = 64;
constexpr u64 EVENT_PATH_CAP = 32;  // target plus at most 31 ancestors

constexpr i32 EVENT_CONTEXT_MENU = 14;

enum EventPhase : i32 { PHASE_NONE = 0, PHASE_CAPTURE = 1, PHASE_TARGET = 2, PHASE_BUBBLE = 3 };

// Listener results and the event's stop field.
constexpr u32 LISTEN_STOP = 1;      // stop after the current node
constexpr u32 LISTEN_STOP_NOW = 2;  // skip every remaining listener
constexpr u32 LISTEN_PREVENT = 4;   // prevent the default action

// Context-menu triggers.
constexpr i32 MENU_TRIGGER_POINTER = 1;
constexpr i32 MENU_TRIGGER_MENU_KEY = 4;
constexpr i32 MENU_TRIGGER_SHIFT_KEY = 5;

struct UiEvent {
  i32 kind;
  i32 phase;
  u64 target;   // SCENE_NONE none
  u64 current;  // node whose listeners run; SCENE_NONE outside dispatch
  i32 pointer[3];
  double x, y;
  double extra[4];
  i32 extra_word;
  double scale;
  double extra2;
  u64 extra3;
  i64 time;  // milliseconds
  i32 stop;
  i32 prevented;
  i32 trigger;
  i32 modifiers;
};

using ListenerFn = u32 (*)(u64 data, UiEvent* event);

struct Listener {
  i32 element;
  u32 kinds;    // bit k: listens to kind k
  i32 capture;  // 1: capture phase and first at the target
  ListenerFn callback;
  u64 data;
};

struct ListenerTable {
  Listener entries[LISTENER_CAP];
  u64 count;
  u64 path_overflows;
};

UiEvent* ui_event_init(UiEvent* e, i32 kind);
inline u32 event_kind_bit(i32 kind) { return 1u << (kind & 31); }

void listener_table_init(ListenerTable* t);
// False when the table is full.
bool listener_add(ListenerTable* t, i32 element, u32 kinds, bool capture, ListenerFn fn, u64 data);

bool event_dispatch(ListenerTable* t, SceneTree* scene, UiEvent* e);
void event_dispatch_at(ListenerTable* t, SceneTree* scene, UiEvent* e, u64 node, i32 phase, bool capture);
bool event_context_menu(ListenerTable* t, SceneTree* scene, u64 node, i32 trigger, i32 modifiers, i64 time,
                        double x, double y);
