// The language and keyboard page.
#pragma once
#include "lib/base/types.h"

// Rows of the page table: the start selections from the catalogue's language
// and the kernel's keyboard layout, the layout.
void language_load();
void language_page_build(i64 left, i64 right);
// Route of the dispatch: apply the language and the keyboard layout.
void language_apply(i32 id);
