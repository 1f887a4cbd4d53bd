// Where a text field's caret and text stand, read from the pixels the window
// shows: the caret is the column (or the two columns it falls between) with
// a run of ink taller than any glyph of a text without capitals, digits or
// descenders; everything else that differs from the field's background is
// the text. Header only.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>

struct FieldScan {
  int64_t caret = -1;   // x of the caret's first column, -1 for none
  int64_t carets = 0;   // separate carets seen
  int64_t ink_left = -1, ink_right = -1;  // the text's first and last column
};

// pixel(x, y) answers 0x00RRGGBB; the field is x0, y0, w, h. The background
// is read just inside the field's left edge, halfway down.
inline FieldScan caret_scan(const std::function<uint32_t(int64_t, int64_t)>& pixel, int64_t x0, int64_t y0,
                            int64_t w, int64_t h, int64_t caret_min_run = 13) {
  auto distance = [](uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255));
    return d;
  };
  FieldScan f;
  uint32_t bg = pixel(x0 + 4, y0 + h / 2);
  bool caret_before = false;
  for (int64_t x = x0 + 3; x < x0 + w - 3; x++) {
    int64_t run = 0, best = 0;
    bool ink = false;
    for (int64_t y = y0 + 3; y < y0 + h - 3; y++) {
      bool on = distance(pixel(x, y), bg) > 120;
      run = on ? run + 1 : 0;
      if (run > best) best = run;
      ink = ink || on;
    }
    if (best >= caret_min_run) {
      if (f.caret < 0) f.caret = x;
      if (!caret_before) f.carets++;
      caret_before = true;
      continue;
    }
    caret_before = false;
    if (ink) {
      if (f.ink_left < 0) f.ink_left = x;
      f.ink_right = x;
    }
  }
  return f;
}
