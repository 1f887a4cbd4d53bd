// Scans over rows of coverage cells (doubles) for the raster's row finish
// and the canvas's fill loops: where a run of equal-handling cells ends.
// Two cells a compare on SSE2, eight per step; a plain loop elsewhere. The
// answers are exactly those of the plain loops (NaN never joins a run, -0
// counts as 0).
#pragma once
#include "lib/base/types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Sets the cells of the zero run starting at `from` to v; returns the first
// i in [from, end) with cells[i] != 0, or end.
inline u64 cells_fill_zero_run(double* cells, u64 from, u64 end, double v) {
  u64 i = from;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd(), vv = _mm_set1_pd(v);
  for (; i + 8 <= end; i += 8) {
    __m128d a = _mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(cells + i), zero), _mm_cmpeq_pd(_mm_loadu_pd(cells + i + 2), zero));
    __m128d b =
        _mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(cells + i + 4), zero), _mm_cmpeq_pd(_mm_loadu_pd(cells + i + 6), zero));
    if (_mm_movemask_pd(_mm_and_pd(a, b)) != 3) break;
    _mm_storeu_pd(cells + i, vv);
    _mm_storeu_pd(cells + i + 2, vv);
    _mm_storeu_pd(cells + i + 4, vv);
    _mm_storeu_pd(cells + i + 6, vv);
  }
#endif
  for (; i < end && cells[i] == 0; i++) cells[i] = v;
  return i;
}

// First i in [from, end) with !(cells[i] >= limit), or end.
inline u64 cells_at_least_run_end(const double* cells, u64 from, u64 end, double limit) {
  u64 i = from;
#if defined(__SSE2__)
  const __m128d lim = _mm_set1_pd(limit);
  for (; i + 8 <= end; i += 8) {
    __m128d a = _mm_and_pd(_mm_cmpge_pd(_mm_loadu_pd(cells + i), lim), _mm_cmpge_pd(_mm_loadu_pd(cells + i + 2), lim));
    __m128d b =
        _mm_and_pd(_mm_cmpge_pd(_mm_loadu_pd(cells + i + 4), lim), _mm_cmpge_pd(_mm_loadu_pd(cells + i + 6), lim));
    if (_mm_movemask_pd(_mm_and_pd(a, b)) != 3) break;
  }
#endif
  while (i < end && cells[i] >= limit) i++;
  return i;
}
