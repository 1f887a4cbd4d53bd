// The single-line text field (`feld`, kind 4): its painter, the text as
// shown (plain, or masked with one bullet per character), the window x of a
// byte offset for the caret and for hit tests, and the reveal eye, the square
// at a secret field's right end that shows or masks its text.
//
// Fields of the row: data = the text (NUL-terminated UTF-8, owned by the
// application), aux_b = caret, aux_c = selection anchor (byte offsets),
// aux_d = capacity in bytes including the NUL; flags 0x040 masked, 0x100
// secret (it has the eye, which clears and sets 0x040).
#pragma once
#include "lib/base/types.h"

constexpr u64 WLIB_MASK_BYTES = 384;  // 128 bullets of three bytes
constexpr u32 WLIB_EYE_SHOWN = 0xE0AB;
constexpr u32 WLIB_EYE_MASKED = 0xE0AA;

void wlib_field_paint(u64 widget);

// The text's length: up to its NUL, and never past its capacity.
u64 wlib_field_text_length(u64 widget);
// The text itself, or while masked the shared mask buffer (valid until the
// next call); its length goes to *len.
const char* wlib_field_shown_text(u64 widget, u64* len);
// The byte offset in the shown text of offset n of the text.
u64 wlib_field_shown_offset(u64 widget, u64 n);
// Window x of offset n: the text inset plus the width of the shown text
// before it.
u64 wlib_field_caret_x(u64 widget, u64 n);
// The character boundary under window x: before the first character whose
// right edge lies right of x, the text's end when there is none.
u64 wlib_field_offset_at(u64 widget, u64 x);

u64 wlib_field_eye_width(u64 widget);  // the field's height with the eye, else 0
bool wlib_field_in_eye(u64 widget, u64 x);
bool wlib_field_revealed(u64 widget);
// Shows (clears the mask flag) or masks a field that has the eye; damages it
// and prints the eye trace line (without the text's length).
void wlib_field_reveal_set(u64 widget, bool show);
void wlib_field_eye_paint(u64 widget);

// Tests: the eye trace forgets the last eye it printed.
void wlib_field_reset_for_tests();
