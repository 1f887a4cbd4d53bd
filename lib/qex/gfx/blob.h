// Blob union: up to 16 rounded boxes drawn as one merged, soft-edged shape
// whose parts flow into each other where they come close.
//
// Each box contributes its exact rounded-box distance; the distances are
// joined by a smooth minimum of one of four kinds, and the field is
// rasterised with half-pixel anti-aliasing in 16 x 16 tiles that are
// skipped, filled solid or split before any pixel is evaluated.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct DrawContext;

constexpr u64 BLOB_MAX = 16;
constexpr i64 BLOB_TILE = 16;       // pixels per side of a first-level tile
constexpr i64 BLOB_TILE_MIN = 4;    // tiles this small are evaluated per pixel
constexpr double BLOB_EMPTY_DISTANCE = 1e9;

enum BlobMode : u32 {
  BLOB_QUADRATIC = 0,
  BLOB_CUBIC = 1,
  BLOB_METABALL = 2,
  BLOB_NORMAL_WEIGHTED = 3,  // the mode after blob_init
};

struct BlobScene {
  u64 count;
  double centre_x[BLOB_MAX];
  double centre_y[BLOB_MAX];
  double half_w[BLOB_MAX];
  double half_h[BLOB_MAX];
  double radius[BLOB_MAX];  // 0 <= radius <= min(half_w, half_h)
  u32 colour[BLOB_MAX];     // 0xAARRGGBB
  double blend;             // b, in pixels
  u32 mode;
  // Statistics of the last render.
  u64 tiles_solid;
  u64 tiles_per_pixel;
  u64 tiles_skipped;
  u64 evaluations;  // calls of blob_distance
};

// Building a scene.
BlobScene* blob_init(BlobScene* scene, double blend);
u64 blob_count(const BlobScene* scene);
// False (and nothing changed) when 16 boxes are held or w, h are not above 0.
bool blob_add(BlobScene* scene, double x, double y, double w, double h, double radius);
// Alpha 0 reads as opaque; ignored for i >= count.
void blob_set_colour(BlobScene* scene, u64 i, Colour colour);

// Drawing.
void blob_draw(DrawContext* dc, BlobScene* scene, Colour colour);
void blob_draw_colours(DrawContext* dc, BlobScene* scene);
void blob_draw_fast(DrawContext* dc, BlobScene* scene, Colour colour, bool tiles);
// With tiles false every pixel of the covering area is evaluated.
void blob_render(DrawContext* dc, BlobScene* scene, Colour colour, bool tiles, bool per_box);

// The field.
double blob_shape_distance(const BlobScene* scene, u64 i, double px, double py);
double blob_shape_distance_normal(const BlobScene* scene, u64 i, double px, double py, double* nx, double* ny);
double blob_blend_radius(const BlobScene* scene);
double blob_smin_quadratic(double d1, double d2, double k);
double blob_smin_cubic(double d1, double d2, double k);
double blob_field(const BlobScene* scene, double px, double py, double k);
double blob_distance(BlobScene* scene, double px, double py);
double blob_coverage(double d);
Colour blob_colour_at(const BlobScene* scene, double px, double py);
// The only box that matters within slack of the point, or -1.
i64 blob_sole_shape(const BlobScene* scene, double px, double py, double slack);
double blob_abs(double v);
