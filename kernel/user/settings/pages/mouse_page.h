// The mouse page: speed, acceleration, natural scrolling, gestures and the
// frame-rate display, stored the moment they change.
#pragma once
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/page_rows.h"
#include "lib/base/types.h"

// Rows of the page table: entry, layout, trace names.
void mouse_page_enter(SettingsPage page);
void mouse_page_build(i64 left, i64 right);
inline constexpr TraceName MOUSE_TRACE_NAMES[] = {{"mspeed", ID_MOUSE_SPEED},
                                                  {"maccel", ID_MOUSE_ACCEL},
                                                  {"mnat", ID_MOUSE_NATURAL},
                                                  {"mges", ID_MOUSE_GESTURES},
                                                  {"mfps", ID_MOUSE_FPS}};

// The five values from /etc/mouse.conf (entry).
void mouse_conf_load();
// Routes of the dispatch: the two sliders and the three switches.
void mouse_slider_changed(i32 id);
void mouse_natural_changed(i32 id);
void mouse_gestures_changed(i32 id);
void mouse_fps_changed(i32 id);
