// One pass of the window library's loop: drains the window server's events of
// every open window, turns them into widget actions, settles an open menu or
// dialog, runs the theme watcher, animations and caret, paints, publishes the
// accessibility tree, and yields or sleeps when nothing happened.
//
// The element layer calls wlib_event_step whenever its canvas ring is empty
// and reads the canvas's events from the ring afterwards; the returned widget
// and wlib_result() tell what one of the library's own controls reported.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_EVENTS_PER_WINDOW = 64;
constexpr u64 WLIB_IDLE_YIELD_PASSES = 200;  // idle passes that only yield
constexpr u64 WLIB_IDLE_SHORT_PASSES = 500;  // up to here an idle pass sleeps 8 ms
constexpr u64 WLIB_IDLE_SHORT_MS = 8;
constexpr u64 WLIB_IDLE_LONG_MS = 40;
constexpr u64 WLIB_ANIM_STEP_MS = 10;        // a running animation moves once per clock tick
constexpr u64 WLIB_TICK_MS = 10;             // one clock tick
constexpr u64 WLIB_THEME_WATCH_TICKS = 25;
constexpr u64 WLIB_MENU_CANCELLED = 0xffff;
constexpr u64 WLIB_DIALOG_BUTTONS = 8;

enum DialogState : u64 { DIALOG_OPEN = 0, DIALOG_ACCEPTED = 2, DIALOG_CANCELLED = 3 };

// The widget index of the step's result, 224 when none.
u64 wlib_event_step();
// Lets idle passes sleep. Where the window server offers the wait for input
// (call 2117), every pass that took no event and painted nothing waits there until
// input may have come (a change of a watched file counts) or the earliest
// work that is due (wlib_wake_within, the caret, the theme watcher's next
// work, the next step of a running animation), without a time limit: an
// untouched window does not wake, and no pass runs without input or due work. Without that call passes 1..200 yield,
// 201..500 sleep 8 ms and later ones 40 ms, and a running animation keeps the
// loop busy. Without the switch idle passes only yield.
void wlib_idle_sleep_enable();
// Work of the layers above that polls the clock (a blinking caret, a tooltip
// delay, a page's timer): the next idle wait ends within ms from now. Each
// idle pass uses up what was asked before it; 0 keeps it from waiting.
void wlib_wake_within(u64 ms);
u64 wlib_idle_count();
u64 wlib_theme_change_count();
// At most every 25 clock ticks: re-checks the theme, damages every open
// window whole on a change. Every call asks the idle wait to end when the
// re-check next has work (wlib_wake_within).
void wlib_theme_watch();

// The open popup menu (a window of type 1) whose items the pointer and keys
// highlight; the step closes it once it has a result.
void wlib_menu_attach(u64 window);
u64 wlib_menu_window();  // 6 when no menu is open
u64 wlib_menu_result();  // the last menu result, 0xffff = cancelled
void wlib_menu_close();

// The open dialog (a window of type 2). With a button list, a result on one
// of its buttons chooses it; without one, the default and cancel buttons and
// Enter in the text field settle it. Widget 224 = none.
struct WlibDialog {
  u64 window;
  u64 default_button;
  u64 cancel_button;
  u64 field;
  u64 buttons[WLIB_DIALOG_BUTTONS];
  u64 button_count;
  u64 choice;
  u64 state;  // DialogState
};
void wlib_dialog_attach(const WlibDialog* dialog);
u64 wlib_dialog_window();  // 6 when no dialog is open
const WlibDialog* wlib_dialog();
void wlib_dialog_detach();

// Tests: loop state back to its start.
void wlib_event_loop_reset_for_tests();
