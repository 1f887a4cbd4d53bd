// Index of this file
//   table      the lazily built line-break class table
//   breaking   text_break_line
//   lines      counting and wrapped drawing, with the last line's ellipsis
#include "lib/qex/text/layout/text_wrap.h"

#include "lib/base/mem.h"
#include "lib/qex/text/font/font.h"
#include "lib/qex/text/draw/text_draw.h"
#include "lib/qex/text/layout/text_measure.h"
#include "lib/qex/text/layout/bidi_text.h"

namespace {

constexpr u32 SPACE = 0x20;

const LineBreakTable* g_table = nullptr;
bool g_table_tried = false;

bool is_trim_byte(u8 b) { return (b >= 0x0A && b <= 0x0D) || b == SPACE; }

// Characters that end a line by themselves (the classes BK, CR, LF and NL).
bool is_line_end(u32 c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The part of a line worth drawing: without the line-ending characters it
// starts with (which have no glyph) and without trailing whitespace and
// line ends.
void visible_part(const char* text, u64 length, u64* start, u64* end) {
  u64 s = 0;
  while (s < length) {
    u64 n;
    u32 c = text_utf8_decode(text, length, s, &n);
    if (!is_line_end(c)) break;
    s += n;
  }
  u64 e = s, i = s;
  while (i < length) {
    u64 n;
    u32 c = text_utf8_decode(text, length, i, &n);
    i += n;
    if (c != SPACE && !is_line_end(c)) e = i;
  }
  *start = s;
  *end = e;
}

// Where the pen goes for a run drawn uncut (width 0) so that it keeps the
// alignment inside the width.
double anchor(u64 align, double x, double width) {
  if (align == TEXT_ALIGN_CENTRE) return x + width / 2;
  if (align == TEXT_ALIGN_RIGHT) return x + width;
  return x;
}

// One line of wrapped text. A line whose first character is wider than the
// width is drawn uncut rather than cut to nothing.
void draw_content(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length, u64 align,
                  double x, double y, double width) {
  u64 s, e;
  visible_part(text, length, &s, &e);
  if (e == s) return;
  if (text_hit_index(ctx, style, text + s, e - s, width) == 0)
    text_draw_line(ctx, style, colour, text + s, e - s, align, anchor(align, x, width), y, 0);
  else
    text_draw_line(ctx, style, colour, text + s, e - s, align, x, y, width);
}

// The last visible line when text remains: the rest of the text up to its
// next hard line break, cut to the width and followed by "...". A line that
// ends at a hard break gets the ellipsis even when it fits, since text
// follows; a first character too wide for the line leaves "..." alone.
void draw_last(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length, u64 align,
               double x, double y, double width) {
  u64 s = 0;
  while (s < length) {
    u64 n;
    u32 c = text_utf8_decode(text, length, s, &n);
    if (!is_line_end(c)) break;
    s += n;
  }
  u64 h = s;
  bool hard = false;
  while (h < length) {
    u64 n;
    u32 c = text_utf8_decode(text, length, h, &n);
    if (is_line_end(c)) {
      hard = true;
      break;
    }
    h += n;
  }
  const char* seg = text + s;
  u64 seg_len = text_trim_end(seg, h - s);
  double m = text_measure(ctx, style, seg, seg_len);
  if (!hard && m <= width) {
    text_draw_line(ctx, style, colour, seg, seg_len, align, x, y, width);
    return;
  }
  double e = text_ellipsis_width(ctx, style);
  if (e > width) return;
  u64 keep = seg_len;
  if (m + e > width) {
    keep = text_hit_index(ctx, style, seg, seg_len, width - e);
    m = text_measure(ctx, style, seg, keep);
  }
  double x0 = x;
  if (align == TEXT_ALIGN_CENTRE) x0 = x + (width - (m + e)) / 2;
  else if (align == TEXT_ALIGN_RIGHT) x0 = x + width - (m + e);
  double xe = text_draw_line(ctx, style, colour, seg, keep, TEXT_ALIGN_LEFT, x0, y, 0);
  text_draw_line(ctx, style, colour, TEXT_ELLIPSIS, TEXT_ELLIPSIS_BYTES, TEXT_ALIGN_LEFT, xe, y, 0);
}

}  // namespace

// ---------------------------------------------------------------- table

const LineBreakTable* linebreak_table() {
  if (!g_table_tried) {
    g_table_tried = true;
    g_table = linebreak_table_create();
  }
  return g_table;
}

// ---------------------------------------------------------------- breaking

u64 text_trim_end(const char* text, u64 length) {
  while (length > 0 && is_trim_byte((u8)text[length - 1])) length--;
  return length;
}

bool text_all_spaces(const char* text, u64 length) {
  for (u64 i = 0; i < length; i++)
    if ((u8)text[i] != SPACE) return false;
  return true;
}

u64 text_break_line(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, u64* next,
                    double width) {
  *next = length;
  if (!font_loaded(ctx->font) || length == 0) return length;
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) {
    u64 start;
    u64 end = text_bidi_break_line(ctx, style, 0, n, &start, width);
    *next = text_bidi_byte_offset(ctx, start);
    return text_bidi_byte_offset(ctx, end);
  }

  // Flags for at most the scan limit, ending on a character start.
  u64 lim = length;
  if (length > LINE_BREAK_SCAN_LIMIT) {
    lim = LINE_BREAK_SCAN_LIMIT;
    while (lim > 0 && ((u8)text[lim] & 0xC0) == 0x80) lim--;
  }
  u8* flags = nullptr;
  const LineBreakTable* table = linebreak_table();
  if (table) {
    flags = (u8*)mem_alloc_pages(lim + 1);
    if (flags) linebreak_opportunities(table, (const u8*)text, lim, flags);
  }

  u64 result = length;
  u64 b = 0;  // last break position, 0 = none
  double t = 0;
  for (TextChars k = text_chars(text, length); k.at < length; text_chars_step(&k)) {
    u64 i = k.at, len = k.len;
    u32 c = k.c;
    if (flags) {
      if (i > 0 && i < lim && flags[i] != BREAK_NONE) {
        // A break counts only after something other than whitespace.
        u64 content = text_trim_end(text, i);
        if (content != 0) {
          b = i;
          if (flags[i] == BREAK_REQUIRED) {
            *next = i;
            result = content;
            goto done;
          }
        }
      }
    } else if (c == SPACE && i != 0) {
      b = i + len;
    }
    double a = text_advance(ctx, style, c, k.next);
    // Spaces hang beyond the width; anything else that overflows ends the line.
    if (c != SPACE && t + a > width) {
      if (b == 0) {
        // Inside a word, or one character alone when not even it fits.
        u64 cut = i != 0 ? i : len;
        *next = cut;
        result = cut;
      } else {
        *next = b;
        result = text_trim_end(text, b);
      }
      goto done;
    }
    t += a;
  }
  *next = length;
  result = length;
done:
  if (flags) mem_free_pages(flags, lim + 1);
  return result;
}

// ---------------------------------------------------------------- lines

u64 text_count_lines(DrawContext* ctx, const TextStyle* style, const char* text, u64 length, u64 max_lines,
                     double width) {
  if (length == 0 || width <= 0) return 0;
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) return text_bidi_lines(ctx, style, 0, n, TEXT_ALIGN_LEFT, max_lines, 0, 0, width, 0, false);
  u64 lines = 0, p = 0;
  while (p < length && lines < max_lines) {
    if (text_all_spaces(text + p, length - p)) break;
    u64 next;
    text_break_line(ctx, style, text + p, length - p, &next, width);
    if (next == 0) break;  // no progress: never loop
    // A line of leading spaces before a word too long for it counts as a
    // blank line, and the word follows on the next.
    lines += 1;
    p += next;
  }
  return lines;
}

u64 text_draw_wrapped(DrawContext* ctx, const TextStyle* style, Colour colour, const char* text, u64 length,
                      u64 align, double x, double y, double width, double line_step, u64 max_lines) {
  if (!ctx->ready || !font_loaded(ctx->font) || length == 0) return 0;
  if (width <= 0 || max_lines == 0) return 0;
  u64 n = text_bidi_prepare(ctx, style, text, length);
  if (n) return text_bidi_lines(ctx, style, colour, n, align, max_lines, x, y, width, line_step, true);
  u64 lines = 0, p = 0;
  double yy = y;
  while (p < length && lines < max_lines) {
    if (text_all_spaces(text + p, length - p)) break;
    u64 next;
    u64 r = text_break_line(ctx, style, text + p, length - p, &next, width);
    if (next == 0) break;
    lines += 1;
    if (lines == max_lines && p + next < length)
      draw_last(ctx, style, colour, text + p, length - p, align, x, yy, width);
    else
      draw_content(ctx, style, colour, text + p, r, align, x, yy, width);
    yy += line_step;
    p += next;
  }
  return lines;
}
