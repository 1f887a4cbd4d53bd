#include "kernel/user/settings/pages/bridge_page.h"

// The bridge texts, the action and the page's elements come with its content.
void bridge_load() {}
void bridge_switch_off_pressed(i32) {}
void bridge_page_build(i64, i64) {}
