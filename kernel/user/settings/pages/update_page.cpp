#include "kernel/user/settings/pages/update_page.h"

// Emptying the bus status line and the update state, the buttons' actions
// and the page's elements come with its content.
void update_page_enter(SettingsPage) {}
void update_button(i32) {}
void update_page_build(i64, i64) {}
