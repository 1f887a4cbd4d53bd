/*
 * Shows an image in a widget with zoom in per cent, quarter turns and panning, and converts window
 * positions back to image pixels. Size and corner are derived from the widget's fields on each
 * call, so painting and position lookup agree without stored layout. Painting narrows the clip to
 * the widget, tries the toolkit's image drawing, falls back to sampling pixel by pixel, marks the
 * picked area and then restores the clip before the frame.
 */
#include "lib/wlib/picture.h"

#include "lib/base/sys_abi.h"
#include "lib/theme/roles.h"
#include "lib/wlib/bridge.h"
#include "lib/wlib/framebuffer.h"
#include "lib/wlib/painter.h"
#include "lib/wlib/pointer.h"
#include "lib/wlib/widgets.h"

namespace {

constexpr u64 MIN_SIDE = 4;  // a smaller widget shows only its frame

u64 min2(u64 a, u64 b) { return a < b ? a : b; }
u64 max2(u64 a, u64 b) { return a > b ? a : b; }
u64 role(u64 r) { return theme_role_colour(r); }
// Odd rotations, 1 and 3, are the ones that swap width and height.
bool turned(u64 widget) { return (wd_get(widget, WD_ROTATION) & 1) != 0; }

u64 shown_w(u64 widget) { return wlib_picture_view_w(widget) * wlib_picture_zoom(widget) / 100; }
u64 shown_h(u64 widget) { return wlib_picture_view_h(widget) * wlib_picture_zoom(widget) / 100; }

// The corner of the centred place: centred where the picture is smaller than
// the widget, else at the widget's edge.
u64 centred(u64 at, u64 room, u64 size) { return size < room ? at + (room - size) / 2 : at; }

// Copies out all four words on each call. Words 0 and 1 are one corner's x and y, words 2 and 3
// the other's, in no fixed order.
u64 pick(u64 i) {
  u64 r[4];
  wlib_pick_rect(r);
  return r[i];
}

// Mixes the three colour bytes separately; adding 127 rounds to the nearest value. New 200 over
// old 100 at alpha 128 is (25600 + 12700 + 127) / 255 = 150. The top byte of the result is 0.
u64 blend(u64 old, u64 fresh, u64 a) {
  u64 out = 0;
  for (u64 shift = 0; shift < 24; shift += 8) {
    u64 n = (fresh >> shift) & 0xFF, o = (old >> shift) & 0xFF;
    out |= ((n * a + o * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// Samples the picture for every pixel of the widget inside the clip.
void sample(u64 widget, const u32* pixels, i64 left, i64 top, u64 dw, u64 dh) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  u64 pw = wd_get(widget, WD_RANGE_MAX), ph = wd_get(widget, WD_PIC_H);
  u64 zoom = wlib_picture_zoom(widget);
  u64 rot = wd_get(widget, WD_ROTATION);
  u64 x0 = max2(x, fb_clip_x0()), x1 = min2(x + w, fb_clip_x1());
  // Rows are limited by the band as well as by the widget and the clip, so only rows held in the
  // current band are touched.
  u64 y0 = max2(max2(y, fb_clip_y0()), fb_band_top()), y1 = min2(min2(y + h, fb_clip_y1()), fb_band_top() + fb_band_rows());
  for (u64 wy = y0; wy < y1; ++wy) {
    // Unsigned offsets: points left of or above the picture fall outside.
    u64 i = (u64)((i64)wy - top);
    if (i >= dh) continue;
    // Takes the nearest source pixel at or before the point: at zoom 200, offset 5 reads pixel 2.
    // The zoom is never 0, since the getter replaces 0 by the default.
    u64 dr = i * 100 / zoom;
    for (u64 wx = x0; wx < x1; ++wx) {
      u64 k = (u64)((i64)wx - left);
      if (k >= dw) continue;
      u64 dc = k * 100 / zoom;
      u64 col = dc, row = dr;
      // A quarter turn clockwise: the top left of the view shows the image's bottom left pixel,
      // column 0 and row ph - 1.
      if (rot == 1) {
        col = dr;
        row = ph - 1 - dc;
      } else if (rot == 2) {
        col = pw - 1 - dc;
        // Subtractions here and in the other turns that go below 0 wrap to huge values, which the
        // range test after them rejects.
        row = ph - 1 - dr;
      } else if (rot == 3) {
        col = pw - 1 - dr;
        row = dc;
      }
      // Must stand before the pixel read, as it is what keeps the index inside the image.
      if (col >= pw || row >= ph) continue;
      u32 p = pixels[col + pw * row];
      u64 a = p >> 24;
      if (a == 0) continue;
      // Opaque pixels are written directly; only partly transparent ones need the old pixel read
      // back.
      fb_put(wx, wy, a == 255 ? p & PIXEL_RGB : (u32)blend(fb_get(wx, wy), p, a));
    }
  }
}

}  // namespace

u64 wlib_picture_zoom(u64 widget) {
  u64 zoom = wd_get(widget, WD_ZOOM);
  return zoom ? zoom : WLIB_ZOOM_DEFAULT;
}

// The image's width as seen after turning, in image pixels before zoom.
u64 wlib_picture_view_w(u64 widget) {
  return turned(widget) ? wd_get(widget, WD_PIC_H) : wd_get(widget, WD_RANGE_MAX);
}

u64 wlib_picture_view_h(u64 widget) {
  return turned(widget) ? wd_get(widget, WD_RANGE_MAX) : wd_get(widget, WD_PIC_H);
}

// The pan word holds a signed value, so the corner may lie left of the widget or even of the
// window; hence the signed result.
i64 wlib_picture_left(u64 widget) {
  return (i64)centred(wd_get(widget, WD_X), wd_get(widget, WD_W), shown_w(widget)) + (i64)wd_get(widget, WD_PAN_X);
}

i64 wlib_picture_top(u64 widget) {
  return (i64)centred(wd_get(widget, WD_Y), wd_get(widget, WD_H), shown_h(widget)) + (i64)wd_get(widget, WD_PAN_Y);
}

namespace {

// The image pixel under a window coordinate along one axis, at a zoom in per
// cent: 0 up to the image's origin, the last pixel past its end.
u64 pixel_along(u64 at, i64 origin, u64 zoom, u64 extent) {
  // Also keeps the subtraction below from going negative.
  if ((i64)at <= origin) return 0;
  // Undoes the zoom: with origin 100 and zoom 50, position 110 is pixel 10 * 100 / 50 = 20.
  u64 p = (u64)((i64)at - origin) * 100 / zoom;
  return extent == 0 ? 0 : min2(p, extent - 1);
}

}  // namespace

u64 wlib_picture_col_at(u64 widget, u64 x) {
  i64 left = wlib_picture_left(widget);
  return pixel_along(x, left, wlib_picture_zoom(widget), wd_get(widget, WD_RANGE_MAX));
}

u64 wlib_picture_row_at(u64 widget, u64 y) {
  i64 top = wlib_picture_top(widget);
  return pixel_along(y, top, wlib_picture_zoom(widget), wd_get(widget, WD_PIC_H));
}

// The smaller of the two corners, so a pick drawn from right to left gives the same edges as one
// drawn the other way.
u64 wlib_pick_left() { return min2(pick(0), pick(2)); }
u64 wlib_pick_top() { return min2(pick(1), pick(3)); }
u64 wlib_pick_right() { return max2(pick(0), pick(2)); }
u64 wlib_pick_bottom() { return max2(pick(1), pick(3)); }

void wlib_picture_pan(u64 widget, i64 dx, i64 dy) {
  if (!wlib_widget_exists(widget) || wd_get(widget, WD_KIND) != WK_PICTURE) return;
  // Adding the delta as unsigned gives the right signed sum by wrap-around, so negative steps
  // work. The pan is not limited here.
  wd_set(widget, WD_PAN_X, wd_get(widget, WD_PAN_X) + (u64)dx);
  wd_set(widget, WD_PAN_Y, wd_get(widget, WD_PAN_Y) + (u64)dy);
  wlib_widget_damage(widget);
}

void wlib_picture_paint(u64 widget) {
  u64 x = wd_get(widget, WD_X), y = wd_get(widget, WD_Y), w = wd_get(widget, WD_W), h = wd_get(widget, WD_H);
  const u32* pixels = (const u32*)wd_get(widget, WD_RANGE_MIN);
  u64 pw = wd_get(widget, WD_RANGE_MAX), ph = wd_get(widget, WD_PIC_H);
  qexb_fill_rect(x, y, w, h, role(ROLE_INPUT_BG));
  // Without pixels or with too little room only background and frame appear, and the focus ring is
  // left out too.
  if (!pixels || pw == 0 || ph == 0 || w < MIN_SIDE || h < MIN_SIDE) {
    qexb_frame_rect(x, y, w, h, role(ROLE_BORDER));
    return;
  }
  u64 dw = shown_w(widget), dh = shown_h(widget);
  i64 left = wlib_picture_left(widget), top = wlib_picture_top(widget);
  // Drawing stays inside the widget (and inside the band's clip).
  u64 cx0 = fb_clip_x0(), cy0 = fb_clip_y0(), cx1 = fb_clip_x1(), cy1 = fb_clip_y1();
  // Intersected with the clip already in force, never widening it; the old one is put back below.
  fb_set_clip(max2(cx0, x), max2(cy0, y), min2(cx1, x + w), min2(cy1, y + h));
  // The toolkit draws the picture smoothed where its corner lies in the
  // window; otherwise each pixel is sampled here.
  bool drawn = left >= 0 && top >= 0 &&
               qexb_image(pixels, pw, ph, wd_get(widget, WD_ROTATION), (u64)left, (u64)top, dw, dh);
  if (!drawn) sample(widget, pixels, left, top, dw, dh);
  if (wd_get(widget, WD_PICK_MODE) == 1 && wlib_pick_active()) {
    u64 zoom = wlib_picture_zoom(widget);
    i64 fx = left + (i64)(zoom * wlib_pick_left() / 100), fy = top + (i64)(zoom * wlib_pick_top() / 100);
    // Both edges belong to the pick, hence the + 1: columns 3 to 5 at zoom 200 are 6 pixels wide.
    u64 fw = zoom * (wlib_pick_right() - wlib_pick_left() + 1) / 100;
    u64 fh = zoom * (wlib_pick_bottom() - wlib_pick_top() + 1) / 100;
    // The frame call takes unsigned positions, so a corner left of or above the window must not
    // reach it.
    if (fx >= 0 && fy >= 0) {
      qexb_frame_rect((u64)fx, (u64)fy, fw, fh, role(ROLE_ACCENT));
      // A second frame one pixel further in makes the mark 2 pixels thick; tiny picks have no room
      // for it.
      if (fw > 2 && fh > 2) qexb_frame_rect((u64)fx + 1, (u64)fy + 1, fw - 2, fh - 2, role(ROLE_ACCENT));
    }
  }
  fb_set_clip(cx0, cy0, cx1, cy1);
  qexb_frame_rect(x, y, w, h, role(ROLE_BORDER));
  wlib_focus_ring(widget);
}
