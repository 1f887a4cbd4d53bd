#include "kernel/user/settings/pages/protocol_page.h"

void protocol_page_enter(SettingsPage) { protocol_page_load(); }

void protocol_refresh(i32) { protocol_page_load(); }

// The audit log and the page's elements come with its content.
void protocol_page_load() {}
void protocol_page_build(i64, i64) {}
