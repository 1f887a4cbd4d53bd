// Input router: where a window's pointer and key input enters the scene.
// Each record goes, in order, to an application delegate that may take over
// input, the scroll bars of scroll containers, the widgets through the
// interaction state, the scroll container under (or last under) the pointer,
// and finally an application pointer hook. The router records what must be
// repainted and which widget was activated.
//
// Node indexes the router stores or hands out use SCENE_NONE for none. Its
// time is read from a clock callback (the monotonic clock in milliseconds by
// default) at every input record, so the move throttle and the pacer see
// time pass.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/tree/damage.h"
#include "lib/qex/scene/input/interaction.h"

struct SceneTree;
struct PaintContext;
struct ListenerTable;
struct AnimContext;

constexpr u64 ROUTER_MOVES_PER_TICK = 6;  // moves handled per time value
constexpr i64 ROUTER_FPS = 60;
constexpr i64 ROUTER_WHEEL_UNIT = 72;  // design units per wheel notch
constexpr i64 ROUTER_KEY_SCROLL = 24;  // design units per arrow key

// Router key codes.
enum RouterKey : i64 {
  RKEY_TAB = 1,
  RKEY_ENTER = 2,
  RKEY_UP = 3,
  RKEY_DOWN = 4,
  RKEY_LEFT = 5,
  RKEY_RIGHT = 6,
  RKEY_PAGE_UP = 7,
  RKEY_PAGE_DOWN = 8,
  RKEY_HOME = 9,
  RKEY_END = 10,
  RKEY_CANCEL = 11,
  RKEY_MENU = 12,
  RKEY_SHIFT_MENU = 13,  // a context menu only with modifier value 1
};

constexpr i32 ROUTER_MOD_SHIFT = 1;
constexpr i32 ROUTER_MOD_NO_SPACE_ACTIVATE = 4;

// Pointer kinds of the hook and the delegate.
enum RouterPointerKind : i64 { RPTR_MOVE = 1, RPTR_PRESS = 3, RPTR_RELEASE = 4, RPTR_WHEEL = 5 };

// Delegate pointer answer bits.
constexpr u32 DELEGATE_CONSUMED = 1;
constexpr u32 DELEGATE_NOT_CONSUMED = 8;
constexpr u32 DELEGATE_REPAINT_ALL = 16;

// Result bit of scrolling (repaint and value changed).
constexpr u32 ROUTER_SCROLLED = 3;

using RouterPointerHook = bool (*)(u64 data, i64 kind, double x, double y);
using RouterMenuHook = bool (*)(u64 data, u64 node, i64 trigger, i32 modifiers, double x, double y,
                                double anchor_top);
using RouterClock = i64 (*)();
// Reports an animation context's damage at frame begin: 0 nothing to redraw,
// 1 partial (the rectangles are added to `out`), 2 everything.
using RouterAnimDamage = u32 (*)(AnimContext* anim, DamageRegion* out);

struct RouterDelegate {
  u64 data;
  bool (*active)(u64 data);
  u32 (*pointer)(u64 data, i64 kind, i64 button, i64 time, double x, double y);
  u32 (*key)(u64 data, i64 app_key, i32 modifiers, i64 time);
  u32 (*character)(u64 data, i64 ch, i32 modifiers, i64 time);
  bool on;
};

struct InputRouter {
  SceneTree* scene;
  PaintContext* paint;
  InteractionState interaction;
  bool redraw;
  DamageRegion damage;
  double pointer_x, pointer_y;
  bool pointer_seen;
  u64 bar_drag_node;
  u64 scroll_target;
  u64 activated;
  RouterPointerHook pointer_hook;
  u64 pointer_hook_data;
  bool pointer_hook_on;
  ListenerTable* listeners;
  AnimContext* animation;
  RouterAnimDamage animation_damage;
  i32 modifiers;
  i64 time;  // milliseconds
  RouterClock clock;
  RouterMenuHook menu_hook;
  u64 menu_hook_data;
  bool menu_hook_on;
  RouterDelegate delegate;
  FramePacer pacer;
  bool kinetic_wheel;
  bool elastic_wheel;
  i64 move_tick;
  u64 moves_in_tick;
  bool move_deferred;
  double deferred_x, deferred_y;
};

i64 router_monotonic_ms();
bool router_default_pointer_hook(u64 data, i64 kind, double x, double y);
bool router_default_menu_hook(u64 data, u64 node, i64 trigger, i32 modifiers, double x, double y, double anchor_top);

InputRouter* router_init(InputRouter* r, SceneTree* scene, PaintContext* paint);
void router_bind_scene(InputRouter* r);
inline SceneTree* router_scene(InputRouter* r) { return r->scene; }
inline PaintContext* router_paint_context(InputRouter* r) { return r->paint; }
inline InteractionState* router_interaction(InputRouter* r) { return &r->interaction; }
inline ListenerTable* router_listeners(InputRouter* r) { return r->listeners; }
void router_full_redraw(InputRouter* r);
inline void router_invalidate(InputRouter* r) { router_full_redraw(r); }
u32 router_apply(InputRouter* r, u32 bits);

// Input records.
u32 router_pointer_move(InputRouter* r, double x, double y);
u32 router_button_down(InputRouter* r, i64 button, double x, double y);
u32 router_button_up(InputRouter* r, i64 button, double x, double y);
u32 router_rehover(InputRouter* r);
u32 router_key(InputRouter* r, i64 code, i32 modifiers);
u32 router_char(InputRouter* r, i64 ch, i32 modifiers);
u32 router_wheel(InputRouter* r, double x, double y, double nx, double ny);

u64 router_focused(const InputRouter* r);
u64 router_take_activated(InputRouter* r);
inline bool router_needs_redraw(const InputRouter* r) { return r->redraw; }
void router_frame_begin(InputRouter* r);

u64 router_bar_at(InputRouter* r, double x, double y);
u64 router_scroll_target(InputRouter* r);
u32 router_activate_focused(InputRouter* r);
u32 router_context_menu(InputRouter* r, i64 trigger, u64 node, double x, double y, double anchor_top);
u32 router_context_menu_key(InputRouter* r, i64 trigger);
i64 router_app_key_code(i64 code);
u32 router_step_code(i64 code);
u32 router_flush_move(InputRouter* r);
u32 router_handle_move(InputRouter* r, double x, double y);
u32 router_call_pointer_hook(InputRouter* r, i64 kind, double x, double y);
bool router_delegate_active(InputRouter* r);
u32 router_delegate_pointer(InputRouter* r, i64 kind, i64 button, double x, double y);
