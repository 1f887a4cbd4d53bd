// A page of standard widgets painted into a 1000 x 700 canvas: 50 rows, each
// a label, a switch, a slider and a drop-down, in two columns of 25 rows.
// "Paint" paints the widgets directly with the standard painters (no layout);
// "Scene" builds the same rows as a scene tree and renders whole frames with
// these painters installed. IVRA_PNG_DIR=folder keeps the last frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lib/qex/scene/paint/paint_styled.h"
#include "lib/qex/scene/tree/scene_units.h"
#include "lib/qex/scene/tree/widget.h"
#include "tests/support/scene_harness.h"

namespace {

// Draws a grid of widgets in two ways, so the cost of the painters can be set against that of a
// whole scene frame. Page prepares the drawing harness and a flat array of positioned widgets; the
// direct benchmark walks that array, while the scene benchmark borrows only the harness and builds
// its own tree. Both check ok before drawing, build everything ahead of the timed loop, and clear
// the canvas within it.
constexpr int ROWS = 50;
// 25 rows of 28 fill the height of 700 and two columns of 500 the width of 1000. A change here
// also concerns the canvas size in Page and the literal 25 and 2 in the loops.
constexpr double ROW_H = 28;
constexpr double COL_W = 500;

const u8* txt(const char* s) { return reinterpret_cast<const u8*>(s); }

struct Page {
  SceneHarness h;
  WidgetNode widgets[ROWS * 4];
  bool ok;
  Page() {
    // The widgets are filled in even when this fails, so a caller must test ok before it paints.
    ok = harness_init(&h, 1000, 700);
    for (int i = 0; i < ROWS; ++i) {
      // Integer division picks the column and the remainder the row: i = 30 gives x = 500 and y =
      // 140.
      double x = (i / 25) * COL_W, y = (i % 25) * ROW_H;
      WidgetNode* w = &widgets[i * 4];
      const char* name = i % 2 ? "Automatic brightness" : "Bluetooth";
      widget_init(&w[0], WIDGET_LABEL);
      widget_set_rect(&w[0], x + 8, y, 160, ROW_H);
      widget_set_text(&w[0], txt(name), std::strlen(name));
      widget_init(&w[1], WIDGET_SWITCH);
      widget_set_rect(&w[1], x + 176, y + 3, 40, 22);
      widget_set_value(&w[1], u64(i % 2));
      widget_init(&w[2], WIDGET_SLIDER);
      widget_set_rect(&w[2], x + 226, y + 4, 130, 20);
      widget_set_value(&w[2], u64(i * 20));
      widget_init(&w[3], WIDGET_DROPDOWN);
      widget_set_rect(&w[3], x + 366, y + 2, 126, 24);
      widget_set_text(&w[3], txt("Automatic"), 9);
    }
  }
};

void BM_PaintWidgetPage(benchmark::State& state) {
  auto p = std::make_unique<Page>();
  if (!p->ok) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    // Starting from a plain background stops blended edges from building up over the previous
    // frame; the clear is part of the measured time.
    harness_clear(&p->h, p->h.theme.palette[0]);
    for (const WidgetNode& w : p->widgets) paint_node_widget(&p->h.pc, &w);
  }
  state.counters["widgets"] = double(ROWS * 4);
  if (const char* dir = std::getenv("IVRA_PNG_DIR")) harness_write_png(&p->h, std::string(dir) + "/widget_page.png");
}
BENCHMARK(BM_PaintWidgetPage)->Unit(benchmark::kMillisecond);

void BM_SceneWidgetPage(benchmark::State& state) {
  auto p = std::make_unique<Page>();
  auto tree = std::make_unique<SceneTree>();
  if (!p->ok) {
    state.SkipWithError("no font");
    return;
  }
  scene_init(tree.get());
  StyleSheet sheet{};
  SceneTree* t = tree.get();
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  for (int c = 0; c < 2; ++c) {
    u64 col = scene_add_box(t, root, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
    scene_set_flex(t, col, 1000, 1000);
    for (int i = 0; i < 25; ++i) {
      u64 row = scene_add_box(t, col, 0, FLEX_ROW, FLEX_JUSTIFY_SPACE_BETWEEN, FLEX_ALIGN_CENTER);
      scene_set_fixed_size(t, row, COL_W, ROW_H);
      u64 label = scene_add(t, row, SCENE_TEXT);
      scene_set_text(t, label, txt("Bluetooth"), 9);
      const u32 types[3] = {WIDGET_SWITCH, WIDGET_SLIDER, WIDGET_DROPDOWN};
      const double widths[3] = {40, 130, 126};
      for (int k = 0; k < 3; ++k) {
        u64 n = scene_add(t, row, SCENE_WIDGET);
        scene_set_widget_type(t, n, types[k]);
        // Widths match those in Page, but the height is 22 for all three, and the x positions come
        // from the row's space-between layout instead of fixed offsets.
        scene_set_fixed_size(t, n, widths[k], 22);
        widget_set_value(scene_widget(t, n), u64(i * 40));
        if (types[k] == WIDGET_DROPDOWN) scene_set_text(t, n, txt("Automatic"), 9);
      }
    }
  }
  for (auto _ : state) {
    harness_clear(&p->h, p->h.theme.palette[0]);
    harness_render(&p->h, t, &sheet);
  }
  // The code above adds one root, two columns and 50 rows of five nodes each, the row box
  // included: 253.
  state.counters["nodes"] = double(t->node_count);
  if (const char* dir = std::getenv("IVRA_PNG_DIR")) harness_write_png(&p->h, std::string(dir) + "/widget_page_scene.png");
}
BENCHMARK(BM_SceneWidgetPage)->Unit(benchmark::kMillisecond);

}  // namespace
