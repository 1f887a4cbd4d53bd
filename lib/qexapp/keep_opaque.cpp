#include "lib/qexapp/keep_opaque.h"

namespace {

// Where the marks may land while a damage-limited frame paints.
struct MarkLimit {
  bool on;
  CanvasRect r;
};
MarkLimit g_mark = {false, {0, 0, 0, 0}};

// Clips a rectangle to the canvas; false when nothing of it is inside.
bool clip_to_canvas(i64* x, i64* y, i64* w, i64* h) {
  const CanvasHost& host = *canvas_host();
  if (!host.bound) return false;
  if (*x < 0) {
    *w += *x;
    *x = 0;
  }
  if (*y < 0) {
    *h += *y;
    *y = 0;
  }
  i64 cw = (i64)host.width, ch = (i64)host.height;
  if (*x >= cw || *y >= ch || *w <= 0 || *h <= 0) return false;
  if (*x + *w > cw) *w = cw - *x;
  if (*y + *h > ch) *h = ch - *y;
  return true;
}

u8* pixel_at(i64 x, i64 y) {
  const CanvasHost& h = *canvas_host();
  return (u8*)h.pixels + ((u64)y * h.width + (u64)x) * 4;
}

// Where marks may land: the canvas, or the mark limit while one is on.
CanvasRect mark_area() {
  CanvasRect a = {0, 0, canvas_host()->width, canvas_host()->height};
  if (!g_mark.on) return a;
  if (g_mark.r.x0 > a.x0) a.x0 = g_mark.r.x0;
  if (g_mark.r.y0 > a.y0) a.y0 = g_mark.r.y0;
  if (g_mark.r.x1 < a.x1) a.x1 = g_mark.r.x1;
  if (g_mark.r.y1 < a.y1) a.y1 = g_mark.r.y1;
  return a;
}

i64 max_i(i64 a, i64 b) { return a > b ? a : b; }
i64 min_i(i64 a, i64 b) { return a < b ? a : b; }

}  // namespace

void keep_opaque_rect(i64 x, i64 y, i64 w, i64 h) {
  if (!clip_to_canvas(&x, &y, &w, &h)) return;
  CanvasRect a = mark_area();
  for (i64 j = max_i(y, (i64)a.y0); j < min_i(y + h, (i64)a.y1); ++j)
    for (i64 i = max_i(x, (i64)a.x0); i < min_i(x + w, (i64)a.x1); ++i) pixel_at(i, j)[3] = 1;
}

void keep_opaque_text(i64 x, i64 y, i64 w, i64 h) {
  if (!clip_to_canvas(&x, &y, &w, &h)) return;
  const u8* bg = pixel_at(x, y);
  u8 r = bg[0], g = bg[1], b = bg[2];
  // A differing pixel marks the 5 x 5 block around it: only pixels within two
  // of the mark area can reach it.
  CanvasRect a = mark_area();
  i64 ax0 = (i64)a.x0, ay0 = (i64)a.y0, ax1 = (i64)a.x1, ay1 = (i64)a.y1;
  for (i64 j = max_i(y, ay0 - 2); j < min_i(y + h, ay1 + 2); ++j) {
    for (i64 i = max_i(x, ax0 - 2); i < min_i(x + w, ax1 + 2); ++i) {
      const u8* p = pixel_at(i, j);
      if (p[0] == r && p[1] == g && p[2] == b) continue;
      for (i64 v = max_i(j - 2, ay0); v <= min_i(j + 2, ay1 - 1); ++v)
        for (i64 u = max_i(i - 2, ax0); u <= min_i(i + 2, ax1 - 1); ++u) pixel_at(u, v)[3] = 1;
    }
  }
}

void keep_opaque_limit(const CanvasRect& r) {
  if (!canvas_host()->bound) return;
  g_mark = {true, r};
  CanvasRect a = mark_area();
  for (u64 j = a.y0; j < a.y1; ++j)
    for (u64 i = a.x0; i < a.x1; ++i) pixel_at((i64)i, (i64)j)[3] = 0xFF;
}

void keep_opaque_area_limit(const CanvasRect& r) { g_mark = {true, r}; }
void keep_opaque_area_whole() { g_mark.on = false; }
