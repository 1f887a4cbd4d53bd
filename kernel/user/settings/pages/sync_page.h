// The sync page: the synchronisation account, its files and conflicts.
#pragma once
#include "lib/base/types.h"

// Rows of the page table: the texts at start-up, the layout.
void sync_load();
void sync_page_build(i64 left, i64 right);
