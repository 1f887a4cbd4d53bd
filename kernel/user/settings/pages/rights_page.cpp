#include "kernel/user/settings/pages/rights_page.h"

void rights_page_enter(SettingsPage) { rights_page_load(); }

// The service's rights, the buttons' actions and the page's elements come
// with its content.
void rights_page_load() {}
void rights_button(i32) {}
void rights_page_build(i64, i64) {}
