// The assistant bridge page: the bridge's state, rights and counters, and
// the button that switches it off.
#pragma once
#include "lib/base/types.h"

// Rows of the page table: the texts at start-up, the layout.
void bridge_load();
void bridge_page_build(i64 left, i64 right);
// Route of the dispatch: switch the bridge off.
void bridge_switch_off_pressed(i32 id);
