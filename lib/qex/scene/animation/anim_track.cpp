/*
 * Fills a caller-owned record without reading through the target, so a null target is accepted,
 * while the curve pointer must be valid because its record is copied.
 */
#include "lib/qex/scene/animation/anim_track.h"

AnimTrack* anim_track_init(AnimTrack* track, double* target, i64 count, const EaseCurve* curve, double from,
                           double to) {
  track->target = target;
  track->value = 0.0;
  track->count = count < 1 ? 1 : count;
  track->from = from;
  track->to = to;
  track->curve = *curve;
  track->word_a = 1;
  track->word_b = 0;
  track->word_c = 1;
  track->target_copy = target;
  return track;
}
