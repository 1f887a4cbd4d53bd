// The canvas host: the one window-library canvas widget that fills the host
// window, the pixel buffers behind it, the toolkit bound to them, and the
// way a finished frame reaches the screen (only the changed rectangle is
// committed). It also turns the canvas widget's queued events into
// InputRecords and keeps the layer's millisecond clock.
//
// Modes: double-buffered (the window has a shared surface and double
// buffering is on: the toolkit draws into a back buffer that is diff-copied
// into the surface), direct (the surface is the drawing buffer) and private
// (no surface: a buffer of our own that the window library sends in bands).
// A double-buffered window draws its first frame directly, as nothing has
// been shown from the surface yet, and takes its back buffer when the next
// frame begins (or its pixels are asked for): the first frame touches the
// pages of one buffer, not of two.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct PaintContext;
struct UiTheme;

constexpr u64 CANVAS_HOST_MIN_W = 16;  // smaller windows are not followed
constexpr u64 CANVAS_HOST_MIN_H = 8;
constexpr u64 CANVAS_HOST_CHANGED_NONE = 4294967295u;
constexpr u64 CANVAS_HOST_MAX_WINDOW = 5;

struct CanvasHost {
  i64 window;         // wlib window index, -1 before creation
  i64 canvas_widget;  // wlib widget index, -1 before creation
  u64 changed_words;  // words the last double-buffered present copied
  u32* pixels;        // the buffer the toolkit draws into; bytes R, G, B, A
  u64 width, height;  // device pixels
  u8 bound;
  u64 container;
  u8 double_buffer;
  u32* surface;       // the window's shared surface while double-buffered
  u8 back_owned;      // pixels came from the page allocator
  u8 full_present;    // the next present commits the whole widget
  u64 diff_first, diff_end;          // byte offsets of the last present's changes
  u64 diff_col_first, diff_col_end;  // byte offsets within a row
  u8 frame_kept;      // pixels hold the last painted frame whole (damage may paint over it)
  u8 back_pending;    // double-buffered, but no back buffer yet (the first frame is drawn in the surface)
};

// A rectangle of canvas pixels, right and bottom exclusive.
struct CanvasRect {
  u64 x0, y0, x1, y1;
};
constexpr u64 CANVAS_HOST_MAX_RECTS = 4;  // damage rectangles one frame paints

// ---- Set-up -----------------------------------------------------------------------
// Double buffering for the window opened next, unless "/etc/paintdirect" exists.
void wlib_double_buffer_set(bool on);
bool canvas_host_open(u64 x, u64 y, u64 w, u64 h, const char* title);
bool canvas_host_create(u64 window, u64 w, u64 h);
bool canvas_host_follow_resize();

// ---- A frame ----------------------------------------------------------------------
void canvas_host_clear();
// Clips every drawing (and the keep-opaque marks) to one rectangle and fills
// it with the window background: the start of a damage-limited pass.
void canvas_host_clear_rect(const CanvasRect& r);
// Back to a whole-canvas clip (the end of the damage-limited passes).
void canvas_host_clip_whole();
void canvas_host_present();
// Presents only the given rectangles of a damage-limited frame: each is
// diff-copied on its own and the changed part of each is committed.
void canvas_host_present_rects(const CanvasRect* rects, u64 count);
// A frame in which nothing changed: nothing is copied or committed.
void canvas_host_present_nothing();
// A frame painted whole was handed over; false after a resize or a swap,
// until the next whole frame.
bool canvas_host_frame_kept();
void canvas_host_frame_kept_set();
// Copies 8 bytes at a time where they differ (frame_diff.h), rows of the
// canvas's width; the changed words counted. Records the first and last
// change and their columns in the host.
u64 host_diff_copy(u8* dst, const u8* src, u64 count);

// ---- Input ------------------------------------------------------------------------
bool canvas_host_next_record(InputRecord* record);

// ---- Clock and accessors ----------------------------------------------------------
u64 ui_clock_ms();  // monotonic milliseconds; 0 when the call fails
i64 ui_window();
u64 ui_window_handle();
u64 canvas_host_width();   // device pixels
u64 canvas_host_height();  // device pixels
u32* canvas_host_pixels();
u64 ui_canvas_changed_words();
PaintContext* ui_paint_context();
UiTheme* ui_theme();
bool canvas_host_alive();
const CanvasHost* canvas_host();
void canvas_host_save(CanvasHost* out);
void canvas_host_restore(const CanvasHost* in);
// Tests: the host back to its start values (buffers forgotten).
void canvas_host_reset_for_tests();
