// The password, PIN and screen-lock page: the buffers of its four secret
// fields; the screen-lock idle time is lock_idle.h's, its controls
// lock_page.h's.
#pragma once
#include "lib/base/types.h"

// Text fields 74 and 75 hold as much as a text field can (255 bytes and a
// NUL): a password is kept whole, never cut to a smaller buffer. A field
// filled to the last byte may have refused what was typed after it, so such
// a password is refused: at most 254 bytes are set.
constexpr u64 PASSWORD_FIELD_CAP = 256;
constexpr u64 PIN_FIELD_CAP = 14;  // text fields 110 and 113

extern char password_new[PASSWORD_FIELD_CAP];
extern char password_again[PASSWORD_FIELD_CAP];
extern char pin_new[PIN_FIELD_CAP];
extern char pin_old[PIN_FIELD_CAP];

// Rows of the page table: the start selection of the idle time, the layout.
void password_load();
void password_page_build(i64 left, i64 right);
// Routes of the dispatch: set the password, set or remove the PIN.
void password_set(i32 id);
void pin_action(i32 id);
