// The Unicode Bidirectional Algorithm (UAX #9, in its form since Unicode 8.0):
// paragraph levels, explicit embeddings, overrides and isolates, isolating run
// sequences, the weak and neutral rules with paired brackets, implicit levels,
// and per line the whitespace reset (L1) and the visual order (L2).
//
// Combining marks are not moved (no L3); mirroring (L4) belongs to shaping.
// Everything works on caller-owned per-character arrays and a work area; no
// memory is allocated.
//
// Calling order: bidi_needs_reorder; when it answers 1, bidi_context_init and
// bidi_resolve_paragraphs; then per line bidi_line_levels and bidi_reorder_line.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/text/unicode/chardata.h"

constexpr u32 BIDI_MAX_DEPTH = 125;          // deepest explicit level
constexpr u32 BIDI_STACK_ENTRIES = 126;      // directional status stack (125 + 1)
constexpr u32 BIDI_STACK_BYTES = 384;        // 3 bytes per entry, 128 entries of room
constexpr u32 BIDI_OPENER_ENTRIES = 63;      // bracket opener stack (rule BD16)
constexpr u32 BIDI_OPENER_BYTES = 504;       // two u32 per entry
constexpr u32 BIDI_NO_INDEX = 0xFFFFFFFF;
constexpr u8 BIDI_NO_DIRECTION = 255;

// Direction modes (a text style's base direction).
enum BidiDirection : u32 {
  BIDI_DIR_AUTO = 0,  // each paragraph from its first strong character (P2, P3)
  BIDI_DIR_LTR = 1,   // also any value other than 0 and 2
  BIDI_DIR_RTL = 2,
};

// The per-text state: eight words, all arrays owned by the caller and holding
// at least n entries, the work area at least bidi_work_size(n) bytes.
struct BidiContext {
  const CharPropsTable* table;
  const u32* code_points;
  u64 count;
  u8* classes;          // lookup classes as the table gives them
  u8* resolved;         // resolved classes: L, R, EN, AN for kept characters, BN for removed
  u8* levels;           // resolved embedding levels
  u8* paragraph_levels; // level (0 or 1) of each character's paragraph
  u8* work;             // BidiWorkArea
};

// Work area bytes for n characters: 25 n + 888 rounded up to a multiple of 8.
u64 bidi_work_size(u64 n);
BidiContext* bidi_context_init(BidiContext* ctx, const CharPropsTable* table, const u32* code_points, u64 n,
                               u8* classes, u8* resolved, u8* levels, u8* paragraph_levels, u8* work);

// 1 when the text needs the algorithm: mode RTL, or a character of class R,
// AL, AN, RLE, RLO or RLI.
int bidi_needs_reorder(const CharPropsTable* table, const u32* code_points, u64 n, u32 mode);
// Resolves every paragraph; returns the first paragraph's level (0 for n = 0).
// A paragraph of one strong direction alone (L, or R and AL, with marks after
// the first character) is resolved at once, as the rules would resolve it.
u8 bidi_resolve_paragraphs(BidiContext* ctx, u32 mode);
// The same with every paragraph taken through all the rules.
u8 bidi_resolve_paragraphs_in_full(BidiContext* ctx, u32 mode);
// Levels of [start, end) with rule L1 applied, into out[0 .. end - start).
void bidi_line_levels(const BidiContext* ctx, u64 start, u64 end, u8* out);
// Visual order by rule L2: order[visual position] = logical index in the line.
void bidi_reorder_line(const u8* line_levels, u64 count, u32* order);

// Characters that rule X9 removes (BN and the embedding and override codes).
int bidi_is_removed(u8 cls);
int bidi_is_isolate_initiator(u8 cls);
int bidi_is_neutral_or_isolate(u8 cls);
// L gives 0; R, AL, EN and AN give 1; anything else BIDI_NO_DIRECTION.
u8 bidi_strong_direction(u8 cls);
inline u8 bidi_next_odd(u8 level) { return (u8)((level + 1) | 1); }
inline u8 bidi_next_even(u8 level) { return (u8)((level + 2) & 0xFE); }
// First strong direction (P2, P3) in classes[from, to): 0, 1 or -1 for none.
// With `stop_at_unmatched_pdi` a PDI outside any isolate ends the search.
int bidi_first_strong(const u8* classes, u64 from, u64 to, bool stop_at_unmatched_pdi);
