#include "lib/qex/text/layout/text_arena.h"

#include "lib/qex/text/unicode/bidi.h"

u64 text_arena_size() {
  // The work area sits last, sized for the arena's capacity.
  return sizeof(TextArena) - TEXT_ARENA_WORK_BYTES + bidi_work_size(TEXT_ARENA_CAPACITY);
}
