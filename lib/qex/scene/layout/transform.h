// The transform stack and drawing through it.
//
// A TransformStack holds the current 2D affine transform of one drawing, on
// the caller's side. Each operation multiplies the top transform on the
// right, so the newest operation applies to points first: translate then
// rotate turns the shape about the local origin before moving it. With y
// pointing down a positive angle turns clockwise on the screen.
//
// Shapes are rasterised into a coverage mask that covers their transformed
// bounding box plus one pixel on each side, and composited in one colour, so
// rotated edges stay exactly anti-aliased. Pictures are sampled per device
// pixel through the inverse transform; text is drawn from glyph outlines
// mapped before rasterisation. Everything is given in local coordinates
// except where a name says device.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/gfx/colour.h"
#include "lib/qex/gfx/geom.h"
#include "lib/qex/gfx/raster.h"

struct DrawContext;
struct Picture;
struct WidgetNode;

constexpr u64 XFORM_STACK_CAPACITY = 16;
// Glyph outline decoding room of one xform_draw_text call.
constexpr u64 XFORM_TEXT_SCRATCH_BYTES = 65536;

enum XformAlign : u32 {
  XFORM_ALIGN_LEFT = 0,
  XFORM_ALIGN_CENTRE = 1,
  XFORM_ALIGN_RIGHT = 2,
};

struct TransformStack {
  Affine matrices[XFORM_STACK_CAPACITY];
  i64 depth;     // levels in use, 1 after xform_init; the top is matrices[depth - 1]
  u64 refused;   // pushes refused because every level was in use
};

// The hit data of xform_hit_callback: the stack to test through, and the
// one widget tested through it (null: every widget).
struct XformHitContext {
  const TransformStack* stack;
  const WidgetNode* only;
};

// The coverage mask of one shape, in page-allocator memory for one call.
struct ShapeMask {
  Raster raster;  // origin at (x, y)
  void* buffer;
  u64 bytes;
  i64 x, y;       // device pixel of the top-left cell
  bool ok;
};

// Stack. Every operation works on the top transform.
TransformStack* xform_init(TransformStack* stack);
Affine xform_top(const TransformStack* stack);
// top = top x m: m applies first.
void xform_multiply(TransformStack* stack, const Affine& m);
void xform_translate(TransformStack* stack, double tx, double ty);
// Scale about (px, py), which stays in place.
void xform_scale_at(TransformStack* stack, double sx, double sy, double px, double py);
void xform_rotate(TransformStack* stack, double degrees);
void xform_rotate_about(TransformStack* stack, double degrees, double px, double py);
// Saving and restoring: push copies the top onto a new level (refused and
// counted, answering false, when all XFORM_STACK_CAPACITY levels are in use);
// pop drops the top and does nothing at the last level.
bool xform_push(TransformStack* stack);
void xform_pop(TransformStack* stack);

// Masks. The bounds are device coordinates; the cells run from one pixel
// left of and above them (not below 0) to one pixel right of and below them.
ShapeMask shape_mask_begin(double x0, double y0, double x1, double y1);
void shape_mask_free(ShapeMask* mask);
// A line and a cubic Bezier in local coordinates, mapped through m.
void xform_raster_line(ShapeMask* mask, const Affine& m, double x0, double y0, double x1, double y1);
void xform_raster_cubic(ShapeMask* mask, const Affine& m, double x0, double y0, double c1x, double c1y, double c2x,
                        double c2y, double x1, double y1);

// Drawing. Colours whose alpha byte is 0 draw opaque, as the draw context's
// shapes do.
// The quadrilateral p0-p1-p2-p3 in device coordinates.
void xform_fill_quad(DrawContext* dc, Colour colour, double x0, double y0, double x1, double y1, double x2, double y2,
                     double x3, double y3);
// The radius is limited to half the shorter side; 0 or less fills the plain
// quadrilateral.
void xform_fill_rrect(DrawContext* dc, const TransformStack* stack, Colour colour, double x, double y, double w,
                      double h, double radius);
// The whole picture into the transformed box, bilinear at every scale, edges
// anti-aliased by their distance in device pixels. A tint other than 0
// replaces the colour and keeps the picture's alpha; opacity runs 0..1.
void xform_draw_picture_tinted(DrawContext* dc, const TransformStack* stack, const Picture* picture, Colour tint,
                               double x, double y, double w, double h, double opacity);
void xform_draw_picture(DrawContext* dc, const TransformStack* stack, const Picture* picture, double x, double y,
                        double w, double h, double opacity);
// One line of text in the draw context's current font, cut to what fits in
// the width and aligned in it (XformAlign); answers the x where it ends, or
// x when nothing is drawn. No wrapping, ellipsis or reordering.
double xform_draw_text(DrawContext* dc, const TransformStack* stack, Colour colour, const char* text, u64 length,
                       u32 alignment, double x, double baseline, double width, double size);
// Lenient UTF-8: the code point at offset i and its byte count in *n. Cut
// sequences fall back to shorter forms; continuation bytes are not checked.
u32 xform_utf8_next(const char* text, u64 length, u64 i, u64* n);

// Hit tests: whether the device point (px, py) lies in the transformed box;
// right and bottom edges are outside, a singular transform hits nothing.
bool xform_hit_rect(const TransformStack* stack, double x, double y, double w, double h, double px, double py);
// A disabled widget is never hit; otherwise its rectangle through the stack.
bool xform_hit_widget(const TransformStack* stack, const WidgetNode* widget, double px, double py);
// A hit test of the interaction state's shape, with an XformHitContext (or
// null) as its data: the context's widget (every widget when it names none)
// is tested through the stack, any other with the plain widget_hit.
bool xform_hit_callback(void* data, const WidgetNode* widget, double px, double py);
