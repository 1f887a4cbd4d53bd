// The run cache: the finished coverage of whole drawn text runs (one line in
// one style at one sub-pixel position), keyed by eight style words and the
// text bytes, so a run drawn again is one lookup and one composite.
//
// An entry drawn wholly inside the clip over pixels of one word (text on a
// flat background) keeps the words that composite gave, in a table of its
// own beside the cache, and is copied in from them when it is drawn in the
// same colour over the same word again: they are the words the composite
// would give, having been made by it over the same words.
//
// Entries live in blocks from the page allocator under a byte budget; when
// an insertion does not fit, the entries in the oldest quarter of the use
// stamps go first, in bucket order, until it fits. A budget of 0 switches
// the cache off.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/raster.h"

constexpr u64 RUN_CACHE_BUCKETS = 4096;
constexpr u64 RUN_CACHE_BUDGET = 24u << 20;               // bytes of entries
constexpr u64 RUN_CACHE_ENTRY_MAX = RUN_CACHE_BUDGET / 8;  // larger runs are never cached
constexpr u64 RUN_CACHE_KEY_WORDS = 8;
constexpr u64 RUN_CACHE_KEPT_SLOTS = 4096;      // kept words, two places per entry by its address
constexpr u64 RUN_CACHE_KEPT_WORDS = 1u << 20;  // words of them all; when full, all are dropped

// Word 0 is the key's kind (1 for every key of this program); the drawing
// code fills the rest (font, size, style and gamma level, spacings, the
// pen's sub-pixel fractions), compared as raw bits.
struct RunCacheKey {
  u64 words[RUN_CACHE_KEY_WORDS];
};

struct RunCacheEntry {
  RunCacheEntry* next;
  RunCacheEntry* prev;
  u64 hash;
  u64 key[RUN_CACHE_KEY_WORDS];
  u64 text_length;
  u64 width;     // cells of the stored raster
  u64 height;
  i64 x_offset;  // from the integer pen position to the top-left cell
  i64 y_offset;
  u64 stamp;     // use counter at the last insertion or hit
  u64 size;      // bytes of this block
  // Then the text bytes (padded to 8) and height rows of width coverages.
};
constexpr u64 RUN_CACHE_ENTRY_HEADER = 144;
static_assert(sizeof(RunCacheEntry) == RUN_CACHE_ENTRY_HEADER);

struct RunCache {
  RunCacheEntry** buckets;
  u64 budget;
  u64 used;   // bytes of all entries
  u64 count;
  u64 counter;  // use counter, starts at 1
};

void run_cache_key_init(RunCacheKey* key, u64 first_word);
bool run_cache_enabled();
// While held, runs are looked up but none is kept: a frame drawn once (a
// window's first) does not wait for the pages of entries it never reads.
void run_cache_hold(bool on);
// The cache, created on first use; null when off or memory is short.
RunCache* run_cache_get();
u64 run_cache_hash(const RunCacheKey* key, const u8* text, u64 text_length);
RunCacheEntry* run_cache_find(const RunCacheKey* key, const u8* text, u64 text_length);
// Stores the touched area of a finished raster whose top-left lies at the
// given canvas position, relative to the integer pen position.
void run_cache_insert(const RunCacheKey* key, const u8* text, u64 text_length, const Raster* raster, i64 pen_x,
                      i64 pen_y, double origin_x, double origin_y);
// Removes entries of the oldest quarter of stamps until `size` more fits.
void run_cache_evict(RunCache* cache, u64 size);
// Composites an entry at the pen position; false when it would start left
// of or above the canvas, true otherwise (drawn or wholly outside the clip).
bool run_cache_draw(const Canvas* canvas, RunCacheEntry* entry, i64 pen_x, i64 pen_y, Colour colour);
// Test hooks: the kept words on or off (on at start), and the draws they served.
void run_cache_kept_enable(bool on);
u64 run_cache_kept_draws();
const u8* run_cache_entry_text(const RunCacheEntry* entry);
double* run_cache_entry_cells(RunCacheEntry* entry);
