// Line breaking: the first line of a text that fits a width, the number of
// lines a text takes, and wrapped drawing, one line below the other with the
// last visible line cut by "..." when text remains.
//
// Breaking is greedy: a line takes as many characters as fit and ends at the
// last break opportunity before the first character that does not fit.
// Opportunities come from the Unicode line-break rules (linebreak.h), worked
// out afresh from each line's start over at most TEXT_BREAK_SCAN_LIMIT bytes;
// without the class table or its working memory lines break after spaces
// only. A line always takes at least one character, so a character wider
// than the width stands on a line of its own and is still drawn there.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/text/unicode/linebreak.h"
#include "lib/qex/text/layout/text_style.h"

constexpr u64 LINE_BREAK_SCAN_LIMIT = 8192;  // bytes of break flags per line

// The program's line-break class table, built on the first call; a failed
// build is remembered and not tried again (null).
const LineBreakTable* linebreak_table();

// The byte length of the first line's content (trailing whitespace trimmed
// when the line ends at a break); *next is where the following line starts.
// Both are the whole length when the text fits.
u64 text_break_line(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, u64* next,
                    double width);
// Lines the text takes, at most max_lines.
u64 text_count_lines(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, u64 max_lines,
                     double width);
// Draws up to max_lines lines, the first on baseline y and each further one
// line_step lower, aligned inside the width; the number of lines drawn. When
// text remains after the last line, that line ends in "...": it shows the
// rest of the text up to its next hard line break.
u64 text_draw_wrapped(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                      u64 align, double x, double y, double width, double line_step, u64 max_lines);

// The length without trailing 0x0A..0x0D and 0x20 bytes.
u64 text_trim_end(const char* text, u64 length);
// True when every byte is 0x20 (and for an empty text).
bool text_all_spaces(const char* text, u64 length);
