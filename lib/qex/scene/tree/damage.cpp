// Damage region and frame pacer.
#include "lib/qex/scene/tree/damage.h"

namespace {

double lo(double a, double b) { return a < b ? a : b; }
double hi(double a, double b) { return a > b ? a : b; }

// Fills the gap with the last rectangle, so the order is not kept and slot i holds a rectangle the
// caller has yet to look at.
void remove_at(DamageRegion* r, u64 i) {
  u64 last = r->count - 1;
  r->x0[i] = r->x0[last];
  r->y0[i] = r->y0[last];
  r->x1[i] = r->x1[last];
  r->y1[i] = r->y1[last];
  r->count = last;
}

}  // namespace

void damage_region_init(DamageRegion* r) { *r = DamageRegion{}; }

void damage_region_reset(DamageRegion* r) {
  r->count = 0;
  r->everything = false;
}

void damage_region_mark_all(DamageRegion* r) { r->everything = true; }

bool damage_region_is_empty(const DamageRegion* r) { return !r->everything && r->count == 0; }

bool damage_region_touches(const DamageRegion* r, u64 i, double x0, double y0, double x1, double y1) {
  return r->x0[i] <= x1 && x0 <= r->x1[i] && r->y0[i] <= y1 && y0 <= r->y1[i];
}

void damage_region_add(DamageRegion* r, double x0, double y0, double x1, double y1) {
  if (x0 >= x1 || y0 >= y1) return;
  bool merged = true;
  // A grown box can reach rectangles already passed over, so the scan repeats until a pass merges
  // nothing. It ends because each merge removes a stored rectangle.
  while (merged) {
    merged = false;
    for (u64 i = 0; i < r->count;) {
      if (!damage_region_touches(r, i, x0, y0, x1, y1)) {
        ++i;
        continue;
      }
      x0 = lo(x0, r->x0[i]);
      y0 = lo(y0, r->y0[i]);
      x1 = hi(x1, r->x1[i]);
      y1 = hi(y1, r->y1[i]);
      // The index stays put here, since the slot now holds the former last rectangle.
      remove_at(r, i);
      merged = true;
    }
  }
  if (r->count == DAMAGE_MAX_RECTS) {
    for (u64 i = 0; i < DAMAGE_MAX_RECTS; ++i) {
      x0 = lo(x0, r->x0[i]);
      y0 = lo(y0, r->y0[i]);
      x1 = hi(x1, r->x1[i]);
      y1 = hi(y1, r->y1[i]);
    }
    r->count = 0;
  }
  r->x0[r->count] = x0;
  r->y0[r->count] = y0;
  r->x1[r->count] = x1;
  r->y1[r->count] = y1;
  ++r->count;
}

FramePacer pacer_init(i64 fps) {
  // The default interval goes in first, so a refused rate still leaves a usable pacer.
  FramePacer p{PACER_DEFAULT_INTERVAL_US, 0, 0};
  pacer_set_fps(&p, fps);
  return p;
}

bool pacer_set_fps(FramePacer* p, i64 fps) {
  if (fps < PACER_MIN_FPS || fps > PACER_MAX_FPS) return false;
  // Integer division truncates: 60 frames per second give 16666 microseconds.
  p->interval = 1000000 / fps;
  return true;
}

void pacer_advance(FramePacer* p, i64 now_ms) {
  i64 t = now_ms * 1000;
  // With an interval of 16666 and a deadline of 100000, times from 95834 to 116665 keep the
  // cadence and move the deadline to 116666. A frame at 120 ms restarts it at 136666.
  if (p->started && p->deadline - p->interval / 4 <= t && t < p->deadline + p->interval) {
    p->deadline += p->interval;
    return;
  }
  p->deadline = t + p->interval;
  p->started = 1;
}
