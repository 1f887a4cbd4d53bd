// The text arena: the working memory of the bidirectional text path, one
// block per draw context, taken from the page allocator when the context is
// bound. It holds every per-character array of one prepared text of up to
// TEXT_ARENA_CAPACITY code points and the work area of the bidi algorithm,
// so preparing, breaking, laying out and drawing allocate nothing.
//
// Each preparation overwrites the arena and each line layout its line
// arrays: results are valid only until the next text operation on the same
// context.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/shape/shape_arabic.h"

constexpr u64 TEXT_ARENA_CAPACITY = 4096;  // code points of one prepared text
constexpr u64 TEXT_ARENA_OFFSETS = TEXT_ARENA_CAPACITY + 2;
constexpr u64 TEXT_ARENA_WORK_BYTES = 103288;  // bidi_work_size(TEXT_ARENA_CAPACITY)
constexpr u64 TEXT_ARENA_BYTES = 279488;

struct TextArena {
  u32 code_points[TEXT_ARENA_CAPACITY];
  u32 offsets[TEXT_ARENA_OFFSETS];            // byte offset of each code point; [n] = text length
  u8 classes[TEXT_ARENA_CAPACITY];            // lookup classes (the table's)
  u8 resolved[TEXT_ARENA_CAPACITY];           // resolved classes
  u8 levels[TEXT_ARENA_CAPACITY];
  u8 paragraph_levels[TEXT_ARENA_CAPACITY];
  u8 skip[TEXT_ARENA_CAPACITY];               // 1: taken into a ligature
  u8 forms[TEXT_ARENA_CAPACITY];
  u8 line_levels[TEXT_ARENA_CAPACITY];        // of the line laid out last
  u32 glyphs[TEXT_ARENA_CAPACITY];
  u32 visual_order[TEXT_ARENA_CAPACITY];      // line-relative logical index per visual position
  u32 visual_glyphs[TEXT_ARENA_CAPACITY];     // logical indexes of the drawn code points, left to right
  u32 components[SHAPE_LIGATURE_COMPONENTS];
  double advances[TEXT_ARENA_CAPACITY];       // pixels, without letter spacing
  double x_positions[TEXT_ARENA_CAPACITY];    // pixels from the line's left edge
  u8 work[TEXT_ARENA_WORK_BYTES];             // bidi work area
};
static_assert(sizeof(TextArena) == TEXT_ARENA_BYTES);

// Bytes of one arena: the arrays plus the bidi work area.
u64 text_arena_size();
