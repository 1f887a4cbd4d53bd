// Text of the window library's painters, drawn and measured through the glyph
// cache; the band blit, the pointer shape and the pointer claim beside it.
// Text is UTF-8 read with the strict decoder: malformed bytes count as
// U+FFFD, and a NUL byte ends the text. Advances and kerning are 1/64 pixel.
#pragma once
#include "lib/base/types.h"

// Draws into the band; the pen's end x in pixels.
i64 wlib_text_draw(u64 font, u64 size, i64 x, i64 baseline_y, const char* text, u64 len, u32 colour);
u64 wlib_text_width(u64 font, u64 size, const char* text, u64 len);
// Pen x at a byte offset (the caret position); the full width at or past
// the end or inside a character.
u64 wlib_text_x_at(u64 font, u64 size, const char* text, u64 len, u64 offset);
// The byte offset and the pen x (as wlib_text_x_at gives it) of each of the
// first characters, at most cap, in one walk; their count.
u64 wlib_text_pens(u64 font, u64 size, const char* text, u64 len, u64* offsets, u64* pens, u64 cap);
// Bytes of the characters whose right edge stays within x.
u64 wlib_text_index_at(u64 font, u64 size, const char* text, u64 len, u64 x);
u64 wlib_text_cp_count(const char* text, u64 len);

u64 wlib_font_ascent(u64 font, u64 size);  // top of 'l', else the size
u64 wlib_line_height(u64 size);            // size + size / 4
u64 wlib_mono_cell_width(u64 size);        // advance of '0' in mono, rounded up

// Sends window rows y..y+h-1 (which must lie in the band) to the window;
// the raw result of call 1800, 0 when nothing was sent.
i64 wlib_band_blit(u64 handle, u64 x, u64 y, u64 w, u64 h);

void wlib_pointer_shape_set(u64 shape);
void wlib_pointer_claim();
bool wlib_pointer_claimed();
