// The toolkit's frame clock: the region of a window that must be repainted
// (at most four rectangles, merged as they come in, plus a whole-window flag)
// and the deadline of the next frame at a fixed rate. Window pixels; fixed
// storage, nothing allocates.
#pragma once
#include "lib/base/types.h"

constexpr u64 DAMAGE_MAX_RECTS = 4;
constexpr i64 PACER_DEFAULT_INTERVAL_US = 16667;
constexpr i64 PACER_MIN_FPS = 30;
constexpr i64 PACER_MAX_FPS = 240;

// Rectangle i is (x0[i], y0[i]) to (x1[i], y1[i]), right and bottom exclusive.
struct DamageRegion {
  double x0[DAMAGE_MAX_RECTS];
  double y0[DAMAGE_MAX_RECTS];
  double x1[DAMAGE_MAX_RECTS];
  double y1[DAMAGE_MAX_RECTS];
  u64 count;
  bool everything;
};

struct FramePacer {
  i64 interval;  // microseconds
  i64 deadline;  // microseconds
  u32 started;
};

void damage_region_init(DamageRegion* r);
// Count 0 and the flag cleared; the stale coordinates stay.
void damage_region_reset(DamageRegion* r);
void damage_region_mark_all(DamageRegion* r);
bool damage_region_is_empty(const DamageRegion* r);
// Overlapping, or sharing an edge or a corner.
bool damage_region_touches(const DamageRegion* r, u64 index, double x0, double y0, double x1, double y1);
// Empty rectangles are ignored; touching ones merge into their bounding box;
// a fifth rectangle folds all four stored ones into itself.
void damage_region_add(DamageRegion* r, double x0, double y0, double x1, double y1);

FramePacer pacer_init(i64 fps);
// False, and the interval unchanged, outside 30..240 frames per second.
bool pacer_set_fps(FramePacer* p, i64 fps);
// now in milliseconds. A frame from a quarter interval early to less than one
// interval late keeps the cadence; any other restarts it from now.
void pacer_advance(FramePacer* p, i64 now_ms);
