// Index of this file
// - placing points: the transform and the pen
// - simple glyphs: decoding points, contours to segments
// - composite glyphs
// - entry points

#include "lib/qex/text/font/font_outline.h"

#include "lib/qex/text/font/font_contour.h"
#include "lib/qex/text/font/font_read.h"

namespace {

// Component flags of composite glyphs.
constexpr u16 ARGS_ARE_WORDS = 0x0001;
constexpr u16 ARGS_ARE_XY = 0x0002;
constexpr u16 HAVE_SCALE = 0x0008;
constexpr u16 MORE_COMPONENTS = 0x0020;
constexpr u16 HAVE_XY_SCALE = 0x0040;
constexpr u16 HAVE_TWO_BY_TWO = 0x0080;

// Three 32-bit words per point and one per contour end; buffer capacities are counted in bytes,
// not words.
constexpr u64 BYTES_PER_POINT = 12;
constexpr u64 BYTES_PER_CONTOUR = 4;

// ----------------------------------------------------------- placing points

struct Place {
  // The pen and scale stay the same through a whole draw; only the affine map below changes from
  // component to component.
  double x, y, scale;              // pen in raster coordinates, units to pixels
  double m0, m1, m2, m3, tx, ty;   // font-unit affine map
};

struct Pt {
  double x, y;
};

// Font y grows upwards and raster y downwards, hence the minus. With the pen at (10, 20), scale
// 0.5 and the identity map, point (4, 6) lands on (12, 17).
Pt place(const Place& p, i32 px, i32 py) {
  return Pt{p.x + (px * p.m0 + py * p.m2 + p.tx) * p.scale, p.y - (px * p.m1 + py * p.m3 + p.ty) * p.scale};
}


// One count is shared by pointer through the whole recursion. The depth limit alone would still
// let the number of visits multiply at each level.
struct Budget {
  u64 components;  // component visits left
};

// ----------------------------------------------------------- simple glyphs

// The decoded points live in the buffer after the contour end points.
struct Points {
  u32* ends;
  u32* words;  // x, y, flags per point
};

// Coordinates are kept as unsigned words and cast back, so -5 is stored as 0xFFFFFFFB and read as
// -5.
i32 px_of(const Points& p, u64 i) { return (i32)p.words[3 * i]; }
i32 py_of(const Points& p, u64 i) { return (i32)p.words[3 * i + 1]; }

// One closed contour of points first..last as lines and quadratic curves.
void draw_contour(Raster* r, const Points& pts, u64 first, u64 last, const Place& pl) {
  // Points are placed as they are fetched, so the walk works in raster coordinates. Curves allow
  // this because mapping the control points of a quadratic with an affine map maps the curve
  // itself.
  font_contour_walk<Pt>(
      first, last, [&](u64 i) { return place(pl, px_of(pts, i), py_of(pts, i)); },
      [&](u64 i) { return (pts.words[3 * i + 2] & FONT_ON_CURVE) != 0; },
      [&](Pt a, Pt b) { raster_line(r, a.x, a.y, b.x, b.y); },
      [&](Pt a, Pt c, Pt b) { raster_quad(r, a.x, a.y, c.x, c.y, b.x, b.y); });
}

bool draw_simple(const FontFace* f, u64 at, i32 contours, Raster* r, u32* buffer, u64 capacity, const Place& pl) {
  if (contours == 0) return true;
  // The glyph header is 10 bytes: the contour count and four bounds, 16 bits each.
  FontCursor c = font_cursor(f->data, f->length, at + 10);
  u64 nc = (u64)contours;
  // The last end point gives the point count; it is read before anything is
  // written so that a glyph too large for the buffer adds nothing.
  u64 points = (u64)font_cursor_u16_at(&c, at + 10 + 2 * (nc - 1)) + 1;
  // Two contours with 10 points need 12 * 10 + 4 * 2 = 128 bytes. The point count comes from a
  // 16-bit value plus one, so it is at most 65536 and the sum cannot overflow.
  if (capacity < BYTES_PER_POINT * points + BYTES_PER_CONTOUR * nc) return false;
  Points pts{buffer, buffer + nc};
  for (u64 i = 0; i < nc; i++) pts.ends[i] = font_cursor_next_u16(&c);
  u64 instructions = font_cursor_next_u16(&c);
  // Steps over the instruction bytes to the first flag.
  c.pos += instructions;

  // All flags come before the coordinates, so they are stored first and read again by both loops
  // below. A repeat byte counts extra copies: a flag with repeat 3 covers four points. The test on
  // the point count cuts off a run that would write past the buffer.
  for (u64 i = 0; i < points;) {
    u8 flag = font_cursor_next_u8(&c);
    pts.words[3 * i + 2] = flag;
    i++;
    if (flag & FONT_REPEAT) {
      u64 repeat = font_cursor_next_u8(&c);
      for (; repeat > 0 && i < points; repeat--, i++) pts.words[3 * i + 2] = flag;
    }
  }
  i32 x = 0;
  for (u64 i = 0; i < points; i++) {
    u8 flag = (u8)pts.words[3 * i + 2];
    // Each x is a step from the previous point. A short step is one unsigned byte whose sign is in
    // the flag; otherwise the same flag bit means no step and no bytes, and without it a signed
    // 16-bit step follows. Steps of 10, -3 and none give 10, 7, 7. Even 65536 steps of the largest
    // size fit in 32 bits.
    if (flag & FONT_X_SHORT) {
      i32 d = font_cursor_next_u8(&c);
      x += (flag & FONT_X_SAME_OR_POSITIVE) ? d : -d;
    } else if (!(flag & FONT_X_SAME_OR_POSITIVE)) {
      x += font_cursor_next_s16(&c);
    }
    pts.words[3 * i] = (u32)x;
  }
  // The y steps begin where the x steps ended, so the x loop must consume exactly its own bytes.
  i32 y = 0;
  for (u64 i = 0; i < points; i++) {
    u8 flag = (u8)pts.words[3 * i + 2];
    if (flag & FONT_Y_SHORT) {
      i32 d = font_cursor_next_u8(&c);
      y += (flag & FONT_Y_SAME_OR_POSITIVE) ? d : -d;
    } else if (!(flag & FONT_Y_SAME_OR_POSITIVE)) {
      y += font_cursor_next_s16(&c);
    }
    pts.words[3 * i + 1] = (u32)y;
  }

  u64 first = 0;
  for (u64 k = 0; k < nc; k++) {
    u64 last = pts.ends[k];
    // End points 3 and 7 give contours 0..3 and 4..7. An end that goes backwards or lies past the
    // last point is skipped, which keeps the walk inside the decoded points; a single point has no
    // outline to draw.
    if (last >= first && last < points && last - first + 1 >= 2) draw_contour(r, pts, first, last, pl);
    first = last + 1;
  }
  return true;
}

// -------------------------------------------------------- composite glyphs

bool draw_glyph(const FontFace* face, u32 glyph, Raster* r, u32* buffer, u64 capacity, u64 depth, const Place& pl,
                Budget* budget);

bool draw_composite(const FontFace* f, u64 at, Raster* r, u32* buffer, u64 capacity, u64 depth, const Place& pl,
                    Budget* budget) {
  FontCursor c = font_cursor(f->data, f->length, at + 10);
  bool all = true;
  u16 flags;
  // A list that runs past the end of the file reads its flags as 0, which lacks the continuation
  // bit and ends the loop.
  do {
    // A spent budget stops this composite at once, while a component that fails for another reason
    // only clears the result and the rest are still drawn.
    if (budget->components == 0) return false;
    budget->components--;
    flags = font_cursor_next_u16(&c);
    u32 component = font_cursor_next_u16(&c);
    i32 arg1, arg2;
    if (flags & ARGS_ARE_WORDS) {
      arg1 = font_cursor_next_s16(&c);
      arg2 = font_cursor_next_s16(&c);
    } else {
      arg1 = font_cursor_next_s8(&c);
      arg2 = font_cursor_next_s8(&c);
    }
    // Without a scale flag the component keeps its own size and orientation.
    double a = 1, b = 0, cc = 0, d = 1;
    if (flags & HAVE_SCALE) {
      a = d = font_cursor_next_f2dot14(&c);
    } else if (flags & HAVE_XY_SCALE) {
      a = font_cursor_next_f2dot14(&c);
      d = font_cursor_next_f2dot14(&c);
    } else if (flags & HAVE_TWO_BY_TWO) {
      a = font_cursor_next_f2dot14(&c);
      b = font_cursor_next_f2dot14(&c);
      cc = font_cursor_next_f2dot14(&c);
      d = font_cursor_next_f2dot14(&c);
    }
    // Point-matching arguments place the component at offset 0.
    double dx = (flags & ARGS_ARE_XY) ? arg1 : 0;
    double dy = (flags & ARGS_ARE_XY) ? arg2 : 0;
    Place sub = pl;
    // The component's map is applied first and the parent's second, so every term reads pl and
    // never a half-updated sub. The offset goes through the parent's map but not the component's
    // scale: under an identity parent, scale 0.5 and dx 100 move x 40 to 120.
    sub.m0 = a * pl.m0 + b * pl.m2;
    sub.m1 = a * pl.m1 + b * pl.m3;
    sub.m2 = cc * pl.m0 + d * pl.m2;
    sub.m3 = cc * pl.m1 + d * pl.m3;
    sub.tx = pl.tx + dx * pl.m0 + dy * pl.m2;
    sub.ty = pl.ty + dx * pl.m1 + dy * pl.m3;
    // Components are looked up in f, the face that holds this composite, which may be a fallback
    // of the face first asked. They can share the buffer because a simple glyph is fully drawn
    // before it returns and a composite keeps nothing there.
    if (!draw_glyph(f, component, r, buffer, capacity, depth + 1, sub, budget)) all = false;
  } while (flags & MORE_COMPONENTS);
  return all;
}

bool draw_glyph(const FontFace* face, u32 glyph, Raster* r, u32* buffer, u64 capacity, u64 depth, const Place& pl,
                Budget* budget) {
  // The top glyph is depth 0, so levels 0 to 6 are drawn and level 7 is refused.
  if (depth > FONT_COMPOSITE_DEPTH_MAX) return false;
  u32 local = 0;
  const FontFace* f = font_glyph_face(face, glyph, &local);
  if (!f) return true;
  u64 at = 0, len = 0;
  // A glyph with no outline, such as a space, is a success with nothing to add.
  if (!font_glyph_location(f, local, &at, &len)) return true;
  i32 contours = font_read_s16(f, at);
  // A negative contour count marks a composite glyph.
  if (contours < 0) return draw_composite(f, at, r, buffer, capacity, depth, pl, budget);
  return draw_simple(f, at, contours, r, buffer, capacity, pl);
}

}  // namespace

// ------------------------------------------------------------ entry points

bool font_glyph_rasterize(const FontFace* face, u32 glyph, Raster* raster, u32* points, u64 capacity, u64 depth,
                          double x, double y, double scale, double m0, double m1, double m2, double m3, double tx,
                          double ty) {
  Place pl{x, y, scale, m0, m1, m2, m3, tx, ty};
  // Each top-level draw gets a full budget, so one costly glyph does not use up the next one's.
  Budget budget{FONT_COMPONENTS_MAX};
  return draw_glyph(face, glyph, raster, points, capacity, depth, pl, &budget);
}

bool font_glyph_draw(const FontFace* face, u32 glyph, Raster* raster, u32* points, u64 capacity, u64 depth, double x,
                     double y, double scale) {
  return font_glyph_rasterize(face, glyph, raster, points, capacity, depth, x, y, scale, 1, 0, 0, 1, 0, 0);
}
