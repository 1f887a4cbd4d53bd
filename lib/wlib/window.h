// The window library's start-up, its marker files, the caret, the state
// trace line and the window table: up to six windows with their server
// handle, size, type, damage count, shared surface and screen position.
//
// Window slots are handed out in creation order and not reused (the menu and
// popup code may hand the last slot out again); an index of 6 means "no
// window" wherever a window is answered.
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_WINDOWS = 6;
constexpr u64 WLIB_NO_WINDOW = WLIB_WINDOWS;
constexpr u64 WIN_FIELDS = 14;
constexpr u64 WLIB_TITLE_BYTES = 256;  // 255 text bytes and a NUL: the accessibility export names the window by it
constexpr u64 WLIB_TRACE_LINE = 180;  // state trace line, the newline aside
constexpr u64 WLIB_CARET_MS = 500;
// Client-area offsets used when the server does not answer.
constexpr u64 WLIB_CLIENT_DX_FALLBACK = 2;
constexpr u64 WLIB_CLIENT_DY_FALLBACK = 22;

enum WinField : u64 {
  WF_HANDLE = 0,
  WF_W = 1,
  WF_H = 2,
  WF_TYPE = 3,
  WF_MENU_HOT = 4,
  WF_MENU_TEXTS = 5,
  WF_MENU_COUNT = 6,
  WF_DAMAGE_COUNT = 7,
  WF_SURFACE = 8,
  WF_SURFACE_BYTES = 9,
  WF_OWNER = 11,
  WF_X = 12,
  WF_Y = 13,
};

enum WinType : u64 {
  WIN_NORMAL = 0,
  WIN_MENU = 1,
  WIN_DIALOG = 2,
  WIN_POPUP = 3,
  WIN_POPUP_PLAIN = 4,
};

// Start-up: band, fonts, colour-role overrides, trace switch and caret.
// False when the display is unusable or the band cannot be mapped.
bool wlib_init(bool hit_test_off, bool clipboard_off);
bool wlib_hit_test_off();

// Marker files under /etc, each tested once with an open for reading; the
// cache byte is 0 (not asked yet), 1 (present) or 2 (absent).
bool wlib_marker_file(u8* cache, const char* path);
// Marker files of the library.
bool wlib_paintlog_enabled();
bool wlib_fulldamage_enabled();
bool wlib_paintdirect_enabled();

// Switches.
void wlib_surface_request(bool on);
void wlib_canvas_tab_keys_set(bool on);
bool wlib_canvas_tab_keys();
bool wlib_trace_on();
void wlib_trace_set(bool on);  // tests and the start-up
u64 wlib_current_window();
void wlib_current_window_set(u64 window);
void wlib_resize_count_add();
u64 wlib_resize_count();
bool wlib_running();
void wlib_running_set(bool running);

// Clocks.
u64 wlib_clock_ms();  // monotonic milliseconds; 0 when the call fails
u64 wlib_ticks();     // 10 ms ticks of the system clock

// Caret.
bool wlib_caret_blink_enabled();
bool wlib_caret_visible();
u64 wlib_caret_toggles();
void wlib_caret_restart();
void wlib_caret_tick();

// State trace line: appended while it holds fewer than 180 characters.
void wlib_trace_append(const char* text);
void wlib_trace_append_int(i64 value);
void wlib_trace_append_pid();
void wlib_trace_flush();

// The window table.
u64 wlib_win_get(u64 window, u64 field);
void wlib_win_set(u64 window, u64 field, u64 value);
u64 wlib_window_count();
void wlib_window_count_set(u64 count);  // the menu and popup code
bool wlib_window_open_slot(u64 window);  // index below 6 with a handle
const char* wlib_window_title_store(u64 window);  // "" beyond the table
// The title the accessibility export names the window by, given anew (the
// window's title in another language); the window server's title stays.
void wlib_window_title_store_set(u64 window, const char* title);

u64 wlib_window_open(u64 x, u64 y, u64 w, u64 h, const char* title);
u64 wlib_window_create(u64 x, u64 y, u64 w, u64 h, const char* title, u64 type);
void wlib_window_destroy(u64 window);
void wlib_window_title_set(u64 window, const char* title);
bool wlib_window_prop6_set(u64 window, u64 low, u64 high);
bool wlib_window_active(u64 window);
u64 wlib_window_surface(u64 window);
bool wlib_window_surface_ok(u64 window);
u64 wlib_window_surface_resize(u64 window, u64 w, u64 h);
u64 wlib_window_handle(u64 window);
u64 wlib_window_width(u64 window);
u64 wlib_window_height(u64 window);
u64 wlib_window_x(u64 window);
u64 wlib_window_y(u64 window);
u64 wlib_window_client_x(u64 window);
u64 wlib_window_client_y(u64 window);
u64 wlib_window_inner_x(u64 window);
u64 wlib_window_inner_y(u64 window);
void wlib_window_refresh_pos(u64 window);

// Tests: back to the state before wlib_init (windows forgotten, not destroyed).
void wlib_window_reset_for_tests();
