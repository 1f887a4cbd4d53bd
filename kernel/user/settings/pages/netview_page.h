// The network-view page: which view of the network a process gets, and the
// system-wide fallback for processes without a view of their own.
#pragma once
#include "lib/base/types.h"

// Rows of the page table: the process list and the start selections, the
// layout.
void netview_load();
void netview_page_build(i64 left, i64 right);
// Routes of the dispatch: a process's mode, the fallback.
void netview_apply(i32 id);
void netview_fallback_apply(i32 id);
