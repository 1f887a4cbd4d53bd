// An animated value: the record a scroll view keeps for each of its axes.
// It is filled at creation and not stepped by anything yet; the three words
// hold their creation values for the code that will advance it.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/animation/easing.h"

struct AnimTrack {
  double* target;       // the value the track drives; may be null
  double value;         // current value, 0 at creation
  i64 count;            // at least 1
  double from;
  double to;
  EaseCurve curve;      // a copy of the curve given at creation
  i64 word_a;           // 1 at creation
  i32 word_b;           // 0 at creation
  i32 word_c;           // 1 at creation
  double* target_copy;  // the target pointer again
};

// Fills the whole record; a count below 1 is stored as 1. Returns track.
AnimTrack* anim_track_init(AnimTrack* track, double* target, i64 count, const EaseCurve* curve, double from,
                           double to);
