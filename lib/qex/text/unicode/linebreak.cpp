/*
 * Walks UTF-8 text once and marks, for each byte offset, whether a line may, must or must not
 * break there. linebreak_opportunities decodes each character, looks up its class, and settles
 * hard breaks, spaces and combining marks itself; other pairs go to linebreak_pair_allows together
 * with the context gathered so far. That context is a handful of local variables, so the table is
 * only read during a walk. Without a table the walk still breaks at spaces and line ends.
 */
#include "lib/qex/text/unicode/linebreak.h"

#include "lib/base/mem.h"
#include "lib/qex/text/unicode/linebreak_words.h"

namespace {

constexpr u32 REPLACEMENT = 0xFFFD;

u32 range_first(u64 r) { return (u32)(r & 0x1FFFFF); }
u32 range_last(u64 r) { return (u32)((r >> 21) & 0x1FFFFF); }
// Class, wide and pictograph bits sit in the range word in the same order as in the property byte,
// so one shift moves them all into place.
u8 range_props(u64 r) { return (u8)((r >> 42) & 0xFF); }

bool is_one_of(u8 c, u8 a, u8 b) { return c == a || c == b; }
bool is_alpha(u8 c) { return c == LB_AL || c == LB_HL; }

// Classes of the walk. Without a table the few characters that end lines or
// words keep their classes, so text still breaks after spaces and at hard
// breaks; every other character is AL.
inline u8 walk_props(const LineBreakTable* table, u32 cp) {
  if (table) return linebreak_lookup(table, cp);
  switch (cp) {
    case 0x20: return LB_SP;
    case 0x0A: return LB_LF;
    case 0x0D: return LB_CR;
    case 0x85: return LB_NL;
    case 0x0B:
    case 0x0C:
    case 0x2028:
    case 0x2029: return LB_BK;
    case 0x200B: return LB_ZW;
    default: return 0;
  }
}

}  // namespace

LineBreakTable* linebreak_table_create() {
  LineBreakTable* table = (LineBreakTable*)mem_alloc_pages(LINEBREAK_TABLE_BYTES);
  if (!table) return nullptr;
  linebreak_table_fill(table);
  return table;
}

void linebreak_table_fill(LineBreakTable* table) {
  for (u32 i = 0; i < LINEBREAK_RANGE_COUNT; i++) table->ranges[i] = LINEBREAK_RANGES[i];
}

u8 linebreak_lookup(const LineBreakTable* table, u32 cp) {
  if (!table) return 0;
  // Every table holds LINEBREAK_RANGES (linebreak_table_fill is its only
  // writer), so the direct table answers for it below its bound.
  if (cp < LINEBREAK_DIRECT_COUNT) return LINEBREAK_DIRECT.props[cp];
  // The ranges ascend and do not overlap, so a code point below a range's first can only lie to
  // its left. One that falls in a gap ends the search and gets 0.
  u32 lo = 0, hi = LINEBREAK_RANGE_COUNT;
  while (lo < hi) {
    u32 mid = (lo + hi) / 2;
    u64 r = table->ranges[mid];
    if (cp < range_first(r)) hi = mid;
    else if (cp <= range_last(r)) return range_props(r);
    else lo = mid + 1;
  }
  return 0;
}

u8 linebreak_class(const LineBreakTable* table, u32 cp) { return linebreak_lookup(table, cp) & 0x3F; }

bool linebreak_is_hard(u8 c) { return c == LB_BK || c == LB_CR || c == LB_LF || c == LB_NL; }
bool linebreak_is_alphabetic(u8 c) { return is_alpha(c); }
bool linebreak_is_hangul(u8 c) { return c == LB_JL || c == LB_JT || c == LB_JV || c == LB_H2 || c == LB_H3; }

// The reported length stays 1 until the whole sequence has passed, so a caller always advances and
// resumes at the very next byte after a bad one. E2 82 AC gives 2, then 130, then 0x20AC with
// length 3.
u32 linebreak_utf8_decode(const u8* text, u64 length, u64 position, u64* out_length) {
  *out_length = 1;
  if (position >= length) return REPLACEMENT;
  u8 b = text[position];
  if (b < 0x80) return b;
  u32 count, value, smallest;
  // C0 and C1 could only begin overlong forms, and bytes above F4 only values past 0x10FFFF, so
  // neither is accepted as a lead byte.
  if (b >= 0xC2 && b <= 0xDF) {
    count = 1, value = b & 0x1F, smallest = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    count = 2, value = b & 0x0F, smallest = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    count = 3, value = b & 0x07, smallest = 0x10000;
  } else {
    return REPLACEMENT;
  }
  // position + count is the index of the sequence's last byte, which must lie inside the text
  // before the loop reads it.
  if (position + count >= length) return REPLACEMENT;
  for (u32 k = 1; k <= count; k++) {
    u8 c = text[position + k];
    if ((c & 0xC0) != 0x80) return REPLACEMENT;
    value = value << 6 | (c & 0x3F);
  }
  // Rejects overlong forms, such as E0 80 80, which decodes to 0 but needs at least 0x800, as well
  // as surrogates and values past the Unicode range.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return REPLACEMENT;
  *out_length = count + 1;
  return value;
}

u8 linebreak_class_after(const LineBreakTable* table, const u8* text, u64 length, u64 position) {
  while (position < length) {
    u64 n;
    u32 cp = linebreak_utf8_decode(text, length, position, &n);
    u8 c = walk_props(table, cp) & 0x3F;
    if (c != LB_CM && c != LB_ZWJ) return c;
    position += n;
  }
  return LINEBREAK_NONE;
}

// The first rule that matches decides, so the order of the tests is part of the result. x and y
// are the classes on either side, and s is the class before the run of spaces when x is a space.
int linebreak_pair_allows(u8 x, u8 y, u8 s, u8 before2, u32 regional_count, u32 numeric_state, u8 look_ahead,
                          bool before_wide, bool after_wide, bool before_pictograph) {
  if (x == LB_ZW || (x == LB_SP && s == LB_ZW)) return 1;                          // LB8
  if (x == LB_WJ || y == LB_WJ || x == LB_GL) return 0;                            // LB11, LB12
  if (y == LB_GL && x != LB_SP && x != LB_BA && x != LB_HY) return 0;              // LB12a
  if (y == LB_CL || y == LB_CP || y == LB_EX || y == LB_IS || y == LB_SY) return 0;  // LB13
  // The next four rules see through spaces: in "( a" the space is x but z is OP, so no break is
  // allowed before the letter.
  u8 z = x == LB_SP ? s : x;
  if (z == LB_OP) return 0;                                  // LB14
  if (z == LB_QU && y == LB_OP) return 0;                    // LB15
  if (is_one_of(z, LB_CL, LB_CP) && y == LB_NS) return 0;    // LB16
  if (z == LB_B2 && y == LB_B2) return 0;                    // LB17
  // From here on x is never a space, so the remaining rules apply only to characters that touch.
  if (x == LB_SP) return 1;                                  // LB18
  if (x == LB_QU || y == LB_QU) return 0;                    // LB19
  if (x == LB_CB || y == LB_CB) return 1;                    // LB20
  if (y == LB_BA || y == LB_HY || y == LB_NS || x == LB_BB) return 0;  // LB21
  if (before2 == LB_HL && is_one_of(x, LB_HY, LB_BA)) return 0;        // LB21a
  if (x == LB_SY && y == LB_HL) return 0;                              // LB21b
  if (y == LB_IN) return 0;                                            // LB22
  if ((is_alpha(x) && y == LB_NU) || (x == LB_NU && is_alpha(y))) return 0;  // LB23
  if (x == LB_PR && (y == LB_ID || y == LB_EB || y == LB_EM)) return 0;     // LB23a
  if ((x == LB_ID || x == LB_EB || x == LB_EM) && y == LB_PO) return 0;
  if (is_one_of(x, LB_PR, LB_PO) && is_alpha(y)) return 0;  // LB24
  if (is_alpha(x) && is_one_of(y, LB_PR, LB_PO)) return 0;
  // LB25 in its regular-expression form, with the numeric state carrying
  // NU (SY|IS)* (state 1) and a closing CL or CP after it (state 2).
  if (is_one_of(x, LB_PR, LB_PO) && y == LB_NU) return 0;
  // x is not tested here: linebreak_opportunities fills look_ahead only when x is PR or PO. In
  // "$(5" this keeps the dollar sign with the parenthesis.
  if (is_one_of(y, LB_OP, LB_HY) && look_ahead == LB_NU) return 0;
  if (is_one_of(x, LB_OP, LB_HY) && y == LB_NU) return 0;
  // In "1,234" the comma leaves the state at 1, so the 2 stays attached. In "(12)%" the closing
  // parenthesis moves it to 2, and the next line keeps the percent sign.
  if (numeric_state == 1 && y == LB_NU) return 0;
  if (numeric_state != 0 && is_one_of(y, LB_PO, LB_PR)) return 0;
  // LB26
  if (x == LB_JL && (y == LB_JL || y == LB_JV || y == LB_H2 || y == LB_H3)) return 0;
  if (is_one_of(x, LB_JV, LB_H2) && is_one_of(y, LB_JV, LB_JT)) return 0;
  if (is_one_of(x, LB_JT, LB_H3) && y == LB_JT) return 0;
  // LB27
  if (linebreak_is_hangul(x) && y == LB_PO) return 0;
  if (x == LB_PR && linebreak_is_hangul(y)) return 0;
  if (is_alpha(x) && is_alpha(y)) return 0;   // LB28
  if (x == LB_IS && is_alpha(y)) return 0;    // LB29
  // LB30: only parentheses that are not East Asian wide.
  if ((is_alpha(x) || x == LB_NU) && y == LB_OP && !after_wide) return 0;
  if (x == LB_CP && (is_alpha(y) || y == LB_NU) && !before_wide) return 0;
  // The count includes x, so an odd count means x still lacks its partner. Four indicators in a
  // row break only between the second and third.
  if (x == LB_RI && y == LB_RI && (regional_count & 1)) return 0;           // LB30a
  if (y == LB_EM && (x == LB_EB || before_pictograph)) return 0;             // LB30b
  return 1;                                                                  // LB31
}

void linebreak_opportunities(const LineBreakTable* table, const u8* text, u64 length, u8* flags) {
  // Offsets inside a multi-byte character and offset 0 are not written again below, so this fill
  // is their final value. Empty text gets just this one BREAK_NONE.
  for (u64 i = 0; i <= length; i++) flags[i] = BREAK_NONE;
  if (length == 0) return;

  // prev is the class the pair rules see, with absorbed marks left out; raw is the class of the
  // character immediately before, marks included. Hard breaks and joiners are tested on raw.
  u8 prev = LINEBREAK_NONE, raw = LINEBREAK_NONE, before2 = LINEBREAK_NONE, before_spaces = LINEBREAK_NONE;
  u32 regional = 0, numeric = 0;
  bool before_wide = false, before_pictograph = false;

  for (u64 p = 0; p < length;) {
    u64 n = 1;
    u32 cp = text[p] < 0x80 ? text[p] : linebreak_utf8_decode(text, length, p, &n);
    u8 props = walk_props(table, cp);
    u8 c = props & 0x3F;
    bool wide = (props & LINEBREAK_WIDE) != 0;
    bool pictograph = (props & LINEBREAK_PICTOGRAPH) != 0;
    bool mark = c == LB_CM || c == LB_ZWJ;
    // A mark with no base to join, at the start or after a space, is treated as AL (LB10).
    u8 e = mark ? (u8)LB_AL : c;

    if (p == 0) {
      regional = e == LB_RI ? 1 : 0;
      numeric = e == LB_NU ? 1 : 0;
      if (e == LB_SP) before_spaces = LINEBREAK_NONE;
      prev = e;
      raw = c;
      before_wide = wide;
      before_pictograph = pictograph;
      p += n;
      continue;
    }

    u8 f;
    if (raw == LB_BK) {
      f = BREAK_REQUIRED;  // LB4
    } else if (raw == LB_CR) {
      f = c == LB_LF ? BREAK_NONE : BREAK_REQUIRED;  // LB5
    } else if (raw == LB_LF || raw == LB_NL) {
      f = BREAK_REQUIRED;  // LB5
    } else if (linebreak_is_hard(c)) {
      f = BREAK_NONE;  // LB6
    } else if (c == LB_SP || c == LB_ZW) {
      // No break comes before a space, so the opportunity falls after the whole run, when the next
      // character is judged.
      f = BREAK_NONE;  // LB7
    } else if (prev == LB_ZW || (prev == LB_SP && before_spaces == LB_ZW)) {
      f = BREAK_ALLOWED;  // LB8
    } else if (raw == LB_ZWJ && !mark) {
      f = BREAK_NONE;  // LB8a
    } else if (mark && (raw == LB_ZWJ || (prev != LB_SP && prev != LB_ZW))) {
      // LB9: the mark joins the character before it and changes no state. A
      // mark right after a joiner joins too: LB8a only forbids the break, and
      // the joiner itself joined the character before it (or, after a space,
      // counts as AL).
      flags[p] = BREAK_NONE;
      raw = c;
      p += n;
      continue;
    } else {
      u8 look_ahead = LINEBREAK_NONE;
      // Only this pair needs the class beyond the next character, so the extra scan, which may
      // cross a long run of marks, is skipped otherwise.
      if (is_one_of(prev, LB_PR, LB_PO) && is_one_of(e, LB_OP, LB_HY))
        look_ahead = linebreak_class_after(table, text, length, p + n);
      f = (u8)linebreak_pair_allows(prev, e, before_spaces, before2, regional, numeric, look_ahead, before_wide,
                                    wide, before_pictograph);
    }
    flags[p] = f;

    // Set at the first space of a run only; later spaces must not replace the class that stood
    // before the run.
    if (e == LB_SP && prev != LB_SP) before_spaces = prev;
    regional = e == LB_RI ? (prev == LB_RI ? regional + 1 : 1) : 0;
    if (e == LB_NU) numeric = 1;
    else if (numeric == 1 && is_one_of(e, LB_SY, LB_IS)) numeric = 1;
    else if (numeric == 1 && is_one_of(e, LB_CL, LB_CP)) numeric = 2;
    else numeric = 0;
    before_pictograph = pictograph;
    before_wide = wide;
    // before2 takes the old prev, as do the updates of before_spaces and regional above, so prev
    // may be overwritten only after them.
    before2 = prev;
    prev = e;
    raw = c;
    p += n;
  }
  flags[length] = BREAK_REQUIRED;  // LB3
}
