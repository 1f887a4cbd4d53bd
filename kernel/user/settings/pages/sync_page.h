// The sync page: the synchronisation account, its files and conflicts.
#pragma once
#include "lib/base/types.h"

// Row of the page table: the layout.
void sync_page_build(i64 left, i64 right);
