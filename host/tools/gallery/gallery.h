// A window with one widget of each of the window library's kinds (and a few
// of their states): what the demo program shows, and what the tests paint
// and drive.
#pragma once
#include <cstdint>

struct Gallery {
  uint64_t window;
  uint64_t menubar, tabs, label, apply, cancel, disabled, gear, check_on, check_off, field, secret, slider, dropdown,
      divider, canvas, picture, editor, list, table, scrollbar, card, tile, chart;
};

constexpr uint64_t GALLERY_W = 760;
constexpr uint64_t GALLERY_H = 560;

// Opens the gallery's window at (x, y) (logical pixels, as the library's
// window opening takes them) and registers its widgets; false when the
// window cannot be opened. The library must be started.
bool gallery_open(Gallery* g, uint64_t x, uint64_t y);
// Answers a result of the event step: a dropdown opens its choices and takes
// the one chosen, the menu bar opens a small menu under its item.
void gallery_answer(const Gallery* g, uint64_t widget);
