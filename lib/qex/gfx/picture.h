// Pictures: non-owning views of images with bytes R, G, B, A per pixel and
// straight alpha, placed in a box by a fit mode and drawn scaled onto the
// draw context's canvas. Shrinking in either direction averages the source
// area under each destination pixel; otherwise a bilinear sample is taken.
// The sample's alpha is the coverage of the draw; a tint replaces the colour.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"

struct DrawContext;

enum PictureFit : u32 {
  PICTURE_STRETCH = 0,
  PICTURE_CONTAIN = 1,
  PICTURE_NATURAL = 2,  // any other mode keeps the natural size too
};

struct Picture {
  const u8* pixels;  // not owned
  i64 width;
  i64 height;
  u64 stride;  // bytes from one row to the next
};

// The image behind a widget's icon, filled by the toolkit; the fields read here.
struct IconImage {
  const u8* pixels;
  i64 width;
  i64 height;
  u64 reserved;
  u64 valid;  // non-zero when the image can be drawn
};

// A placed box.
struct PictureBox {
  double x, y, w, h;
};

void picture_clear(Picture* p);
// A stride of 0 means w * 4.
Picture* picture_init(Picture* p, const u8* pixels, i64 w, i64 h, u64 stride);
bool icon_image_valid(const IconImage* image);
i64 icon_image_width(const IconImage* image);
i64 icon_image_height(const IconImage* image);
// A picture over a valid image, else a cleared picture.
Picture* picture_from_image(Picture* p, const IconImage* image);
bool picture_valid(const Picture* p);
i64 picture_width(const Picture* p);
i64 picture_height(const Picture* p);
// 0xAARRGGBB of pixel (x, y); 0 outside the picture (coordinates unsigned).
Colour picture_pixel(const Picture* p, u64 x, u64 y);

// Stretch: the box; contain: scaled by the smaller ratio; other modes: the
// natural size. Modes other than stretch are centred, offsets rounded.
PictureBox picture_fit(const Picture* p, u32 mode, double x, double y, double w, double h);
void picture_fit(const Picture* p, u32 mode, double* ox, double* oy, double* ow, double* oh, double x, double y,
                 double w, double h);
// Draws the whole picture scaled into the box; tint 0 keeps its colours.
void picture_draw(DrawContext* dc, const Picture* p, Colour tint, double x, double y, double w, double h);
void picture_draw_fit(DrawContext* dc, const Picture* p, u32 mode, Colour tint, double x, double y, double w, double h);

// Samplers, weighted by alpha so transparent pixels do not darken edges;
// results carry straight alpha.
Colour picture_sample_area(const Picture* p, double sx0, double sx1, double sy0, double sy1);
// Pixel centres at whole numbers; taps beyond any edge repeat the edge pixel.
Colour picture_sample_bilinear(const Picture* p, double fx, double fy);
