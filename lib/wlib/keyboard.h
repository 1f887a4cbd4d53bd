// Keyboard input of the window library: the window server delivers keys as
// bytes in the manner of a terminal (UTF-8 text, control bytes, VT escape
// sequences). The decoder turns that stream into key codes and keeps the
// modifier of the last sequence; the router hands each key to an open dialog
// or menu, to focus cycling, to a focused canvas's event ring, or to the
// focused widget's kind. Single-line text fields are edited through the
// toolkit's edit buffer.
#pragma once
#include "lib/base/types.h"

// Key codes: bytes 0..255 stand for themselves; decoded keys from 257 up.
enum WlibKey : u64 {
  WKEY_SELECT_ALL = 1,  // Ctrl+A
  WKEY_COPY = 3,        // Ctrl+C
  WKEY_BACKSPACE = 8,
  WKEY_TAB = 9,
  WKEY_LINE_FEED = 10,  // decoded as Enter
  WKEY_ENTER = 13,
  WKEY_UP_BYTE = 14,    // decoded as Up
  WKEY_PASTE = 22,      // Ctrl+V
  WKEY_CUT = 24,        // Ctrl+X
  WKEY_ESC = 27,
  WKEY_SPACE = 32,
  WKEY_DEL_BACK = 127,
  WKEY_UP = 257,
  WKEY_DOWN = 258,
  WKEY_LEFT = 259,
  WKEY_RIGHT = 260,
  WKEY_HOME = 261,
  WKEY_END = 262,
  WKEY_PAGE_UP = 263,
  WKEY_PAGE_DOWN = 264,
  WKEY_DELETE = 265,
  WKEY_SHIFT_DELETE = 266,
  WKEY_BACK_TAB = 267,
  WKEY_VT11 = 272,       // ESC [ 11 ~ .. 15 ~ give 272..276
  WKEY_VT17 = 277,       // ESC [ 17 ~ .. 21 ~ give 277..281
  WKEY_ALT_VT27 = 288,   // ESC [ 27 ; 3 ~
  WKEY_ALT_VT20 = 289,   // ESC [ 20 ; 3 ~
  WKEY_ALT_VT21 = 290,   // ESC [ 21 ; 3 ~
  WKEY_ALT_VT22 = 291,   // ESC [ 22 ; 3 ~
  WKEY_ALT_VT80 = 292,   // ESC [ 80 ; 3 ~
  WKEY_CTRL_VT30 = 304,  // ESC [ 30 ; 5 ~
  WKEY_CTRL_VT31 = 305,  // ESC [ 31 ; 5 ~
};

constexpr u64 WLIB_CLIP_COPY_MAX = 4096;  // bytes a copy or cut takes
constexpr u64 WLIB_PASTE_MAX = 127;       // bytes a paste reads
constexpr u64 WLIB_LIST_PAGE_ROWS = 10;   // rows Page Up and Page Down move
constexpr u64 WLIB_EDITOR_MAX_LINES = 10000;

// Decoder states.
enum KeyDecodeState : u64 { KDS_PLAIN = 0, KDS_ESC = 1, KDS_CSI = 2, KDS_FIRST = 3, KDS_SECOND = 4 };

// One byte into the decoder: the key code, 0 when the byte only advanced a
// sequence (or ended one that names no key).
u64 wlib_key_decode(u8 byte);
// Decodes and routes a finished key to the window.
void wlib_key_input(u64 window, u8 byte);
// A lone ESC still held by the decoder becomes the Esc key for the window.
void wlib_key_flush_escape(u64 window);
void wlib_key_route(u64 window, u64 key);
u64 wlib_key_modifier();  // of the last finished sequence, 0 = none
bool wlib_key_shift();    // modifier 2, 4, 6 or 8
bool wlib_key_ctrl();     // modifier above 4

void wlib_focus_cycle(u64 window, bool backwards);
void wlib_field_edit(u64 widget, u64 key);

// The clipboard as the element layer reaches it.
void wlib_clipboard_put(const char* text, u64 length);
u64 wlib_clipboard_get(char* buffer, u64 capacity);

// The editor widget's shared line store.
u64 wlib_editor_max_lines();
u64 wlib_editor_line_base(u64 slot);

// Tests: decoder back to its start.
void wlib_keyboard_reset_for_tests();
