// The look as the window server needs it: the style parameters of call 2115,
// the window-shadow switch, and the names of the taskbar edges.
//
// The window server draws frames, shadows, title bars and glass itself; it
// learns the look from 21 numbered parameters, sent only when the shell
// applies the window-shadow switch. Lengths are sent in design pixels.
#pragma once
#include "lib/base/types.h"

constexpr u64 WM_STYLE_PARAMS = 21;
constexpr u64 WM_SUBTLE_BLUR = 12;
constexpr u64 WM_SUBTLE_BLUR_TINT = 58;
constexpr u64 WM_SUBTLE_FLAG = 28;
constexpr u64 WM_SUBTLE_TASKBAR_ALPHA = 82;
constexpr u64 WM_SUBTLE_WINDOW_ALPHA = 100;

// Parameter indices of the window server (8 is never sent).
enum WmStyleParam : u64 {
  WM_RADIUS = 0,
  WM_SHADOW = 1,
  WM_SHADOW_R = 2,
  WM_SHADOW_COLOUR = 3,
  WM_SHADOW_OFF = 4,
  WM_SHADOW_OFF_R = 5,
  WM_GRAD = 6,
  WM_CAPTION = 7,
  WM_LIFT = 9,
  WM_TILT = 10,
  WM_SWING = 11,
  WM_BLUR = 12,
  WM_BLUR_TINT = 13,
  WM_BLUR_NOISE = 14,
  WM_TASKBAR_ALPHA = 15,
  WM_WINDOW_ALPHA = 16,
  WM_PANEL_COLOUR = 17,
  WM_TITLE_BAR = 18,
  WM_CAP_W = 19,
  WM_FRAME = 20,
  WM_SUBTLE = 21,
};

enum TaskbarEdge : u64 {
  TASKBAR_BOTTOM = 0,
  TASKBAR_TOP = 1,
  TASKBAR_LEFT = 2,
  TASKBAR_RIGHT = 3,
  TASKBAR_EDGE_UNKNOWN = 4,
};

// The edge names, NUL-separated and filled with NULs to 24 bytes.
extern const char TASKBAR_EDGE_NAMES[24];

// Sends the 21 parameters in order; how many the system accepted.
u64 theme_push_wm_style();
// Call 2115 (index, value, 0); true when it did not fail.
bool sys_wm_style_set(u64 index, u64 value);
void theme_set_shadow(u64 on);
bool theme_shadow_on();
u64 theme_shadow_gate(u64 value);
u64 theme_subtle_flag();
u64 theme_wm_blur(u64 blur);
u64 theme_wm_blur_tint(u64 tint);
u64 theme_wm_blur_noise(u64 noise);
u64 theme_wm_alpha(u64 configured, u64 subtle);

// "bottom", "top", "left", "right"; "" for any other index.
const char* taskbar_edge_name(u64 edge);
// 0..3 for an exact name, 4 otherwise.
u64 taskbar_edge_from_name(const char* text);
