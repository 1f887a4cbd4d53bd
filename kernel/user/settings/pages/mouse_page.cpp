#include "kernel/user/settings/pages/mouse_page.h"

void mouse_page_enter(SettingsPage) { mouse_conf_load(); }

// The mouse settings, their stores and the page's elements come with its
// content.
void mouse_conf_load() {}
void mouse_slider_changed(i32) {}
void mouse_natural_changed(i32) {}
void mouse_gestures_changed(i32) {}
void mouse_fps_changed(i32) {}
void mouse_page_build(i64, i64) {}
