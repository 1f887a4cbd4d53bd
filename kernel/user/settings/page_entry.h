// Opening a page: its data is loaded (page_enter), it becomes current
// (page_switch), and a chosen navigation row turns the narrow layout to the
// page view (page_choose).
#pragma once
#include "kernel/user/settings/pages.h"

void page_enter(SettingsPage page);
void page_switch(SettingsPage page);
void page_choose(SettingsPage page);
