// Index of this file
// - building a scene
// - the field: box distances, smooth minima, merged distance, colours
// - rendering in tiles

#include "lib/qex/gfx/blob.h"

#include <cmath>

#include "lib/qex/gfx/canvas.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/gpu_hooks.h"
#include "lib/qex/gfx/numeric.h"

namespace {

constexpr double SQRT2 = 1.4142135623730951;

// The hardware square root: this runs per pixel, and geom_sqrt's Newton
// steps would make the field 2.5 times slower.
inline double root(double v) { return std::sqrt(v); }

// A lower bound of box i's distance without the square root: the exact
// distance is this plus the length of the outside part, less its larger leg.
// A box whose bound lies at least k beyond the running distance can change
// neither the smooth minimum nor the running normal, so it is passed over.
inline double distance_bound(const BlobScene* s, u64 i, double px, double py) {
  double r = s->radius[i];
  double qx = (px < s->centre_x[i] ? s->centre_x[i] - px : px - s->centre_x[i]) - s->half_w[i] + r;
  double qy = (py < s->centre_y[i] ? s->centre_y[i] - py : py - s->centre_y[i]) - s->half_h[i] + r;
  // With qx 3, qy 4 and r 2 this gives 2 where the exact distance is 3; the two differ only when
  // qx and qy are both above 0.
  return (qx > qy ? qx : qy) - r;
}

}  // namespace

// ---------------------------------------------------------------- building a scene

BlobScene* blob_init(BlobScene* scene, double blend) {
  scene->count = 0;
  for (u64 i = 0; i < BLOB_MAX; i++) {
    scene->centre_x[i] = scene->centre_y[i] = 0;
    scene->half_w[i] = scene->half_h[i] = scene->radius[i] = 0;
    scene->colour[i] = 0xFF000000u;
  }
  scene->blend = blend;
  scene->mode = BLOB_NORMAL_WEIGHTED;
  scene->tiles_solid = scene->tiles_per_pixel = scene->tiles_skipped = scene->evaluations = 0;
  return scene;
}

u64 blob_count(const BlobScene* scene) { return scene->count; }

bool blob_add(BlobScene* scene, double x, double y, double w, double h, double radius) {
  // Written as !(w > 0) so that a NaN size is refused too.
  if (scene->count >= BLOB_MAX || !(w > 0) || !(h > 0)) return false;
  u64 i = scene->count;
  double hw = w / 2, hh = h / 2;
  double r = radius;
  // The radius is cut to the smaller half side: a 10 by 4 box asked for radius 9 gets 5, then 2.
  if (r > hw) r = hw;
  if (r > hh) r = hh;
  // A NaN radius passes both tests above unchanged and becomes 0 here, as a negative one does.
  if (!(r > 0)) r = 0;
  scene->centre_x[i] = x + hw;
  scene->centre_y[i] = y + hh;
  scene->half_w[i] = hw;
  scene->half_h[i] = hh;
  scene->radius[i] = r;
  scene->colour[i] = 0xFF000000u;
  scene->count = i + 1;
  return true;
}

void blob_set_colour(BlobScene* scene, u64 i, Colour colour) {
  if (i < scene->count) scene->colour[i] = colour_alpha_default(colour);
}

// ---------------------------------------------------------------- the field

double blob_abs(double v) { return v < 0 ? -v : v; }

// By symmetry the point is folded into one quadrant and measured against the box shrunk by r, then
// r is taken off again to round the corners. Negative inside: at the centre of a box with half
// sides 10 and 5 and r 2, qx is -8 and qy -3, giving -3 - 2 = -5, the depth below the nearest
// edge.
double blob_shape_distance(const BlobScene* s, u64 i, double px, double py) {
  double r = s->radius[i];
  double qx = blob_abs(px - s->centre_x[i]) - s->half_w[i] + r;
  double qy = blob_abs(py - s->centre_y[i]) - s->half_h[i] + r;
  double ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
  double m = qx > qy ? qx : qy;
  return root(ox * ox + oy * oy) + (m < 0 ? m : 0) - r;
}

double blob_shape_distance_normal(const BlobScene* s, u64 i, double px, double py, double* nx, double* ny) {
  double r = s->radius[i];
  // Folding loses the side the point lies on, so the signs are kept to turn the normal back
  // outwards.
  double sx = px - s->centre_x[i] < 0 ? -1 : 1;
  double sy = py - s->centre_y[i] < 0 ? -1 : 1;
  double qx = blob_abs(px - s->centre_x[i]) - s->half_w[i] + r;
  double qy = blob_abs(py - s->centre_y[i]) - s->half_h[i] + r;
  double ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
  double len = root(ox * ox + oy * oy);
  if (len > 0) {
    *nx = sx * ox / len;
    *ny = sy * oy / len;
    return len - r;
  }
  // Within the shrunk box there is no outward vector to divide by its length, so the normal is
  // that of the nearer edge; a tie goes to the y axis.
  if (qx > qy) {
    *nx = sx;
    *ny = 0;
    return qx - r;
  }
  *nx = 0;
  *ny = sy;
  return qy - r;
}

// Gives k, the difference in distance at which two boxes stop affecting each other. The factors
// make facing edges a gap of b apart just touch: halfway, both distances are b / 2, and the
// quadratic join with k = 2b takes off k / 4 = b / 2, reaching 0. The cubic (k / 6 with k = 3b)
// and the metaball field reach 0 there as well.
double blob_blend_radius(const BlobScene* s) {
  double b = s->blend;
  if (!(b > 0)) return 0;
  switch (s->mode) {
    case BLOB_CUBIC: return 3 * b;
    case BLOB_METABALL: return b / (2 - SQRT2);
    default: return 2 * b;
  }
}

double blob_smin_quadratic(double d1, double d2, double k) {
  double m = d1 < d2 ? d1 : d2;
  if (!(k > 0)) return m;
  double h = k - blob_abs(d1 - d2);
  if (!(h > 0)) return m;
  double s = h / k;
  // The dip is deepest, k / 4, at equal distances and fades to nothing when they differ by k. With
  // k 8, distances 4 and 4 give 2, while 4 and 8 give 3.5.
  return m - s * s * k * 0.25;
}

double blob_smin_cubic(double d1, double d2, double k) {
  double m = d1 < d2 ? d1 : d2;
  if (!(k > 0)) return m;
  double h = k - blob_abs(d1 - d2);
  if (!(h > 0)) return m;
  double s = h / k;
  // The cube makes the curvature fade out along with the slope where the blend ends; the deepest
  // dip is k / 6, so 4 and 4 with k 12 give 2.
  return m - s * s * s * k / 6;
}

// Sums what each box adds at the point: 1 on its own edge, more inside, 0 from k outwards. k must
// be above 0, since it divides; blob_distance tests that first.
double blob_field(const BlobScene* s, double px, double py, double k) {
  double f = 0;
  for (u64 i = 0; i < s->count; i++) {
    if (distance_bound(s, i, px, py) >= k) continue;
    double d = blob_shape_distance(s, i, px, py);
    if (d < k) {
      double u = 1 - d / k;
      f += u * u;
    }
  }
  return f;
}

double blob_distance(BlobScene* s, double px, double py) {
  s->evaluations++;
  if (s->count == 0) return BLOB_EMPTY_DISTANCE;
  double k = blob_blend_radius(s);
  if (s->mode == BLOB_METABALL && k > 0) {
    double f = blob_field(s, px, py, k);
    // The root undoes the square, so a single box gives back its own distance. Where no box
    // reaches, k carries the field on without a jump.
    return f <= 0 ? k : k * (1 - root(f));
  }
  if (s->mode == BLOB_NORMAL_WEIGHTED && k > 0) {
    // Boundaries facing the same way (a straight edge continued across two
    // aligned boxes) do not blend; at right angles or facing each other they
    // blend fully.
    double nx, ny;
    // The boxes are folded in one by one, with d the merged distance so far and nx, ny the normal
    // of the box that last came out nearer. With three or more boxes the order of adding can
    // therefore change the result.
    double d = blob_shape_distance_normal(s, 0, px, py, &nx, &ny);
    for (u64 i = 1; i < s->count; i++) {
      if (distance_bound(s, i, px, py) >= d + k) continue;
      double mx, my;
      double di = blob_shape_distance_normal(s, i, px, py, &mx, &my);
      double h = blob_abs(d - di);
      double m = d < di ? d : di;
      if (k - h > 0) {
        double sk = (k - h) / k;
        // Equal normals give 0 and no dip, right angles give 1; opposite ones would give 2 and are
        // capped to the full dip.
        double c = 1 - (nx * mx + ny * my);
        if (c > 1) c = 1;
        m = m - sk * sk * k * 0.25 * c;
      }
      // The normal is chosen before d is overwritten, because the test needs the running distance
      // without this box's dip.
      if (d > di) {
        nx = mx;
        ny = my;
      }
      d = m;
    }
    return d;
  }
  double d = blob_shape_distance(s, 0, px, py);
  // Without a blend radius a box matters only if it is nearer than d, so the bound needs no
  // margin.
  double reach = k > 0 ? k : 0;
  for (u64 i = 1; i < s->count; i++) {
    if (distance_bound(s, i, px, py) >= d + reach) continue;
    double di = blob_shape_distance(s, i, px, py);
    if (!(k > 0) || s->mode == BLOB_METABALL)
      d = d < di ? d : di;
    else if (s->mode == BLOB_CUBIC)
      d = blob_smin_cubic(d, di, k);
    else
      d = blob_smin_quadratic(d, di, k);
  }
  return d;
}

// A pixel whose centre lies on the outline is half covered; the ramp runs from 1 at d = -0.5 to 0
// at d = 0.5, the same limits render_tile uses to judge whole tiles.
double blob_coverage(double d) { return num_clamp(0.5 - d, 0, 1); }

// Mixes the colours by closeness: the nearest box weighs 1, another (1 - gap / k) squared, where
// gap is how much farther it is. With k 10 and a gap of 5 the second weighs 0.25, so the nearest
// supplies 80 percent.
Colour blob_colour_at(const BlobScene* s, double px, double py) {
  double d[BLOB_MAX];
  u64 j = 0;
  for (u64 i = 0; i < s->count; i++) {
    d[i] = blob_shape_distance(s, i, px, py);
    if (d[i] < d[j]) j = i;
  }
  double k = blob_blend_radius(s);
  double sum_w = 0, sum[4] = {0, 0, 0, 0};
  for (u64 i = 0; i < s->count; i++) {
    double w = 0;
    if (i == j) {
      w = 1;
    } else if (k > 0) {
      double u = 1 - (d[i] - d[j]) / k;
      w = u > 0 ? u * u : 0;
    }
    if (w == 0) continue;
    sum_w += w;
    for (int ch = 0; ch < 4; ch++) sum[ch] += w * (double)((s->colour[i] >> (8 * ch)) & 0xFF);
  }
  Colour out = 0;
  if (sum_w == 0) return out;
  for (int ch = 0; ch < 4; ch++) out |= (Colour)num_trunc(sum[ch] / sum_w + 0.5) << (8 * ch);
  return out;
}

i64 blob_sole_shape(const BlobScene* s, double px, double py, double slack) {
  if (s->count == 0) return -1;
  double d[BLOB_MAX];
  u64 j = 0;
  for (u64 i = 0; i < s->count; i++) {
    d[i] = blob_shape_distance(s, i, px, py);
    if (d[i] < d[j]) j = i;
  }
  double k = blob_blend_radius(s);
  for (u64 i = 0; i < s->count; i++) {
    // Moving by slack changes each distance by at most slack, so a gap can shrink by twice that.
    // With k 10 and slack 5, another box must be at least 20 farther than the nearest to be ruled
    // out.
    if (i != j && k > d[i] - d[j] - 2 * slack) return -1;
  }
  return (i64)j;
}

// ---------------------------------------------------------------- rendering

namespace {

// The settings of one render, handed unchanged down the recursion of render_tile.
struct TileJob {
  DrawContext* dc;
  BlobScene* scene;
  Colour colour;
  bool tiles;
  bool per_box;
  double slack_factor;  // how fast the field can change per pixel
};

// Samples the field at the tile's centre and, from how much it can change on the way to the
// outermost pixels, decides to skip, fill or split into quarters. Tiles at the minimum size, or
// whole tiles when tiles are off, are evaluated per pixel.
void render_tile(const TileJob& job, i64 x0, i64 y0, i64 x1, i64 y1) {
  BlobScene* s = job.scene;
  const Canvas* canvas = draw_canvas(job.dc);
  i64 sole = -1;
  if (job.tiles) {
    double cx = (double)(x0 + x1) / 2, cy = (double)(y0 + y1) / 2;
    double hx = (double)(x1 - x0 - 1) / 2, hy = (double)(y1 - y0 - 1) / 2;
    double rad = root(hx * hx + hy * hy);  // centre to the outermost pixel centres
    double slack = job.slack_factor * rad;
    double D = blob_distance(s, cx, cy);
    if (job.per_box) sole = blob_sole_shape(s, cx, cy, rad);
    // A 16 by 16 tile has rad of about 10.6, so with slack factor 1 a centre distance of 12 leaves
    // at least 1.4 everywhere and no pixel is touched.
    if (D - slack >= 0.5) {
      s->tiles_skipped++;
      return;
    }
    if (D + slack <= -0.5) {
      s->tiles_solid++;
      if (!job.per_box) {
        canvas_fill_rect(canvas, job.colour, (double)x0, (double)y0, (double)x1, (double)y1);
        return;
      }
      // A solid tile in which several colours mix cannot be one fill, so it goes on to the split
      // below.
      if (sole >= 0) {
        canvas_fill_rect(canvas, s->colour[sole], (double)x0, (double)y0, (double)x1, (double)y1);
        return;
      }
    }
    if (x1 - x0 > BLOB_TILE_MIN || y1 - y0 > BLOB_TILE_MIN) {
      // Halves round up: a side of 5 splits into 3 and 2. A side of 1 puts the middle on the far
      // edge, and the tests below drop the empty quarters.
      i64 mx = x0 + ((x1 - x0 + 1) >> 1), my = y0 + ((y1 - y0 + 1) >> 1);
      render_tile(job, x0, y0, mx, my);
      if (x1 > mx) render_tile(job, mx, y0, x1, my);
      if (y1 > my) render_tile(job, x0, my, mx, y1);
      if (x1 > mx && y1 > my) render_tile(job, mx, my, x1, y1);
      return;
    }
  }
  s->tiles_per_pixel++;
  for (i64 y = y0; y < y1; y++) {
    double py = (double)y + 0.5;
    for (i64 x = x0; x < x1; x++) {
      double px = (double)x + 0.5;
      double cov = blob_coverage(blob_distance(s, px, py));
      if (!(cov > 0)) continue;
      Colour c = job.colour;
      // The sole box was found with rad as slack, so it holds for every pixel of this tile and
      // saves mixing colours.
      if (job.per_box) c = sole >= 0 ? s->colour[sole] : blob_colour_at(s, px, py);
      canvas_plot(canvas, (u64)x, (u64)y, c, cov);
    }
  }
}

}  // namespace

void blob_render(DrawContext* dc, BlobScene* s, Colour colour, bool tiles, bool per_box) {
  // Cleared before the early returns, so a render that draws nothing does not keep the previous
  // figures.
  s->tiles_solid = s->tiles_per_pixel = s->tiles_skipped = s->evaluations = 0;
  if (s->count == 0 || s->count > BLOB_MAX) return;
  Canvas* canvas = draw_canvas(dc);
  if (!canvas) return;
  Colour c = colour_alpha_default(colour);
  if (gpu_hook_for_canvas(canvas)) {
    // The renderer draws each box on its own; nothing is merged.
    for (u64 i = 0; i < s->count; i++)
      draw_fill_rrect(dc, per_box ? s->colour[i] : c, s->centre_x[i] - s->half_w[i], s->centre_y[i] - s->half_h[i],
                      2 * s->half_w[i], 2 * s->half_h[i], s->radius[i]);
    return;
  }
  double k = blob_blend_radius(s);
  double left = s->centre_x[0] - s->half_w[0], right = s->centre_x[0] + s->half_w[0];
  double top = s->centre_y[0] - s->half_h[0], bottom = s->centre_y[0] + s->half_h[0];
  for (u64 i = 1; i < s->count; i++) {
    left = num_min(left, s->centre_x[i] - s->half_w[i]);
    right = num_max(right, s->centre_x[i] + s->half_w[i]);
    top = num_min(top, s->centre_y[i] - s->half_h[i]);
    bottom = num_max(bottom, s->centre_y[i] + s->half_h[i]);
  }
  double W = (double)canvas_width(canvas), H = (double)canvas_height(canvas);
  // Blending can push the outline beyond the boxes, hence the margin of k, with 2 pixels more for
  // the soft edge. Clamping comes before the conversion to integers, so the tile coordinates stay
  // on the canvas.
  left = num_clamp(left - k - 2, 0, W);
  top = num_clamp(top - k - 2, 0, H);
  right = num_clamp(right + k + 2, 0, W);
  bottom = num_clamp(bottom + k + 2, 0, H);
  i64 ix0 = num_trunc(left), iy0 = num_trunc(top);
  i64 ix1 = num_trunc(num_ceil(right)), iy1 = num_trunc(num_ceil(bottom));
  if (ix1 <= ix0 || iy1 <= iy0) return;

  // Where n metaball boxes overlap evenly the field can change by root(n) per pixel, so 4 boxes
  // double the slack.
  TileJob job{dc, s, c, tiles, per_box, s->mode == BLOB_METABALL ? root((double)s->count) : 1.0};
  // Tiles are counted from the corner of the covering area, not of the canvas; the last ones are
  // trimmed to its edge.
  for (i64 ty = iy0; ty < iy1; ty += BLOB_TILE)
    for (i64 tx = ix0; tx < ix1; tx += BLOB_TILE)
      render_tile(job, tx, ty, num_imin(tx + BLOB_TILE, ix1), num_imin(ty + BLOB_TILE, iy1));
}

void blob_draw_fast(DrawContext* dc, BlobScene* scene, Colour colour, bool tiles) {
  blob_render(dc, scene, colour, tiles, false);
}

void blob_draw(DrawContext* dc, BlobScene* scene, Colour colour) { blob_draw_fast(dc, scene, colour, true); }

// The colour 0 is not drawn: with per_box set, each colour comes from the scene.
void blob_draw_colours(DrawContext* dc, BlobScene* scene) { blob_render(dc, scene, 0, true, true); }
