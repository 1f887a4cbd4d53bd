// The screen lock's controls at the end of the password page: the idle-time
// dropdown (77) and its apply button (78).
#pragma once
#include "lib/base/types.h"

// The two controls and the dropdown's label, into the page's card.
void lock_section_build(i64 card);
// Route of the dispatch: store the chosen idle time.
void lock_apply(i32 id);
