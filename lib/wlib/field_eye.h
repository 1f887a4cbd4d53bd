// The reveal eye of a secret text field: the square at the field's right end
// that shows or masks its text.
#pragma once
#include "lib/base/types.h"

u64 wlib_field_eye_width(u64 widget);  // the field's height with the eye, else 0
bool wlib_field_in_eye(u64 widget, u64 x);
bool wlib_field_revealed(u64 widget);
// Shows (clears the mask flag) or masks a field that has the eye; damages it
// and prints the eye trace line (without the text's length).
void wlib_field_reveal_set(u64 widget, bool show);
