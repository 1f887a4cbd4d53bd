// The mouse page: speed, acceleration, natural scrolling, gestures and the
// frame-rate display, read on every entry as the settings service holds them
// (/etc/mouse.conf fills in what it does not give) and stored the moment they
// change: through the service, and in the file only when the service is
// absent.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/bus_client.h"
#include "lib/base/conf_rewrite.h"
#include "lib/base/types.h"

constexpr const char* MOUSE_CONF = "/etc/mouse.conf";
constexpr u64 MOUSE_SPEED_MIN = 10;  // per cent
constexpr u64 MOUSE_SPEED_MAX = 400;
constexpr u64 MOUSE_SPEED_DEFAULT = 100;
constexpr u64 MOUSE_ACCEL_MAX = 5;

struct MouseSettings {
  u64 speed;
  u64 accel;
  u64 natural;   // 0 or 1
  u64 gestures;  // 0 or 1
  u64 fps;       // 0 or 1: the frame-rate display
};
extern MouseSettings mouse;

// The kinds of mouse_store.
enum MouseKind : u64 { MOUSE_SPEED = 0, MOUSE_ACCEL = 1, MOUSE_NATURAL = 2, MOUSE_GESTURES = 3, MOUSE_FPS = 4 };

// Defaults, then the values in force over them (the service's, the file's
// where the service gave none), clamped. The service's answer: BUS_TIMEOUT
// means the values shown may not be the ones in force.
BusResult mouse_conf_load();
// Reads the values of a file text over the defaults (not clamped).
void mouse_conf_parse(const char* text);
void mouse_clamp();
// Rewrites the five values' lines of the file, keeping every other line.
ConfRewrite mouse_conf_write();
// Stores one value: the service first, the file when it is absent; sets the
// status line and writes the trace lines.
void mouse_store(u64 kind);
void trace_mouse(bool ok);

// Rows of the page table: entry, tick, layout, trace names.
void mouse_page_enter(SettingsPage page);
void mouse_page_tick();
void mouse_page_build(i64 left, i64 right);
inline constexpr TraceName MOUSE_TRACE_NAMES[] = {{"mspeed", ID_MOUSE_SPEED},
                                                  {"maccel", ID_MOUSE_ACCEL},
                                                  {"mnat", ID_MOUSE_NATURAL},
                                                  {"mges", ID_MOUSE_GESTURES},
                                                  {"mfps", ID_MOUSE_FPS}};

// Routes of the dispatch: the two sliders and the three switches.
void mouse_slider_changed(i32 id);
void mouse_natural_changed(i32 id);
void mouse_gestures_changed(i32 id);
void mouse_fps_changed(i32 id);
