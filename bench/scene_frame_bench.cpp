// Whole frames of the scene into a 1000 x 700 canvas: a page-sized tree of
// about 300 nodes (rows of labels, switches and sliders, and a list) and a
// full tree of 4,096 nodes. "Full" styles, measures, arranges and paints
// everything without a cache; "Hover" flips the hover state of one widget and
// renders again with the measure cache attached and culling on, painting only
// the damaged rectangle (the widget's ink bounds) under a canvas clip.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "lib/qex/scene/tree/damage.h"
#include "lib/qex/scene/layout/measure_cache.h"
#include "tests/support/scene_harness.h"

namespace {

// Only reinterprets the pointer and copies nothing, so the bytes must outlive their use. The
// callers here pass string literals, which live as long as the program.
const u8* txt(const char* s) { return reinterpret_cast<const u8*>(s); }

u64 label(SceneTree* t, u64 parent, const char* s, u32 cls) {
  u64 n = scene_add(t, parent, SCENE_TEXT);
  scene_set_text(t, n, txt(s), std::strlen(s));
  scene_add_class(t, n, cls);
  return n;
}

// Class 3 is put on each widget because the sheet's hover rule selects on it, and hover_frame
// relies on that rule for a visible change.
u64 widget(SceneTree* t, u64 parent, u32 type, double w, double h) {
  u64 n = scene_add(t, parent, SCENE_WIDGET);
  scene_set_widget_type(t, n, type);
  scene_set_fixed_size(t, n, w, h);
  scene_add_class(t, n, 3);
  return n;
}

// Returns a widget whose hover state the benchmark flips.
u64 build_page(SceneTree* t) {
  scene_reset(t);
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  scene_set_padding(t, root, 16, 16, 16, 16);
  scene_set_gap(t, root, 4, 0);
  label(t, root, "Network and devices", 1);
  // The loop below must reach i == 5 to replace this. With fewer than six rows SCENE_NONE would be
  // returned, and hover_frame would look up a widget with it.
  u64 target = SCENE_NONE;
  for (int i = 0; i < 24; ++i) {
    u64 row = scene_add_box(t, root, 2, FLEX_ROW, FLEX_JUSTIFY_SPACE_BETWEEN, FLEX_ALIGN_CENTER);
    scene_set_padding(t, row, 8, 2, 8, 2);
    label(t, row, i % 2 ? "Automatic brightness" : "Bluetooth", 4);
    // Even rows get a switch 40 wide and odd rows a slider 160 wide, so the target at i == 5 is a
    // slider.
    u64 w = widget(t, row, i % 2 ? WIDGET_SLIDER : WIDGET_SWITCH, i % 2 ? 160 : 40, 18);
    if (i == 5) target = w;
  }
  u64 list = scene_add_box(t, root, 2, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
  scene_set_flex(t, list, 1000, 1000);
  for (int c = 0; c < 4; ++c) {
    u64 col = scene_add_box(t, list, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
    scene_set_flex(t, col, 1000, 1000);
    // Each item is a box with two labels, so the list's columns hold 4 * 16 * 3 = 192 of the
    // page's nodes.
    for (int i = 0; i < 16; ++i) {
      u64 item = scene_add_box(t, col, 0, FLEX_ROW, FLEX_JUSTIFY_SPACE_BETWEEN, FLEX_ALIGN_CENTER);
      label(t, item, "Printer", 4);
      label(t, item, "Ready", 4);
    }
  }
  return target;
}

// root column -> 15 rows -> 16 columns -> 16 leaves: 4,096 nodes.
u64 build_full(SceneTree* t) {
  scene_reset(t);
  u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_STRETCH);
  u64 target = SCENE_NONE;
  for (int r = 0; r < 15; ++r) {
    u64 row = scene_add_box(t, root, 2, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
    scene_set_flex(t, row, 1000, 1000);
    for (int c = 0; c < 16; ++c) {
      u64 col = scene_add_box(t, row, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
      scene_set_flex(t, col, 1000, 1000);
      for (int l = 0; l < 16; ++l) {
        // The first leaf of each column is a button and the other 15 are labels. The hover target
        // is the button in the fourth column of the fourth row.
        u64 n = l == 0 ? widget(t, col, WIDGET_BUTTON, 40, 2) : label(t, col, "ab", 4);
        if (r == 3 && c == 3 && l == 0) target = n;
      }
    }
  }
  return target;
}

void fill_sheet(StyleSheet* s) {
  // Frame's constructor does nothing else to set up the sheet, so both counters are zeroed before
  // the first rule is added.
  s->rule_count = 0;
  s->overflows = 0;
  stylesheet_add_rule(s, selector_for_class(1), style_with_font(style_initial(), 0, 20));
  stylesheet_add_rule(s, selector_for_class(2),
                      style_with_radius(style_with_background(style_initial(), colour_ref_rgb(0xF2F2F4)), 6));
  stylesheet_add_rule(s, selector_for_class(3),
                      style_with_radius(style_with_background(style_initial(), colour_ref_rgb(0x3070E0)), 9));
  // Hover sets a background and no size or font, so the flipped widget keeps its place and the
  // damage taken before the layout pass still covers it.
  stylesheet_add_rule(s, selector_with_state(selector_for_class(3), STYLE_STATE_HOVER),
                      style_with_background(style_initial(), colour_ref_rgb(0x4080F0)));
  stylesheet_add_rule(s, selector_for_class(4), style_with_font(style_initial(), 0, 13));
}

struct Frame {
  SceneHarness h;
  StyleSheet sheet;
  SceneTree tree;
  MeasureCache cache;
  bool ok;
  Frame() {
    // A failure here does not stop the constructor. Callers must test ok before they render.
    ok = harness_init(&h, 1000, 700);
    fill_sheet(&sheet);
    scene_init(&tree);
    cache_init(&cache);
  }
};

void full_frame(benchmark::State& state, u64 (*build)(SceneTree*), const char* name) {
  auto f = std::make_unique<Frame>();
  if (!f->ok) {
    state.SkipWithError("no font");
    return;
  }
  // The tree is built once, outside the timed loop, and no measure cache is attached to it, so
  // f->cache stays unused in this benchmark.
  build(&f->tree);
  for (auto _ : state) {
    harness_clear(&f->h, 0xFFFFFF);
    harness_render(&f->h, &f->tree, &f->sheet);
  }
  state.counters["nodes"] = double(f->tree.node_count);
  // IVRA_PNG_DIR=folder keeps the last frame for a person to look at.
  if (const char* dir = std::getenv("IVRA_PNG_DIR"))
    harness_write_png(&f->h, std::string(dir) + "/" + name + ".png");
}

void hover_frame(benchmark::State& state, u64 (*build)(SceneTree*)) {
  auto f = std::make_unique<Frame>();
  if (!f->ok) {
    state.SkipWithError("no font");
    return;
  }
  SceneTree* t = &f->tree;
  u64 target = build(t);
  // Cache and culling are switched on before the untimed first render, which paints the whole
  // canvas and gives the tree the layout that the first ink bounds are read from.
  scene_set_measure_cache(t, &f->cache);
  scene_set_culling(t, true);
  harness_clear(&f->h, 0xFFFFFF);
  harness_render(&f->h, t, &f->sheet);
  bool on = false;
  DamageRegion damage;
  damage_region_init(&damage);
  for (auto _ : state) {
    on = !on;
    widget_set_hover(scene_widget(t, target), on);
    double l, tp, r, b;
    damage_region_reset(&damage);
    // The bounds come from the previous frame's layout, as this frame's passes have not run yet.
    // If there are none, the region stays empty and the loop below paints nothing.
    if (scene_ink_bounds(t, target, &l, &tp, &r, &b)) damage_region_add(&damage, l, tp, r, b);
    // The passes are called one by one, not through harness_render, so that the clip encloses
    // painting alone while style, measure and layout still run over the tree.
    scene_style_pass(t, &f->sheet);
    scene_measure_pass(t, &f->h.pc);
    scene_layout_pass(t, &f->h.pc, 0, 0, 1000, 700);
    for (u64 i = 0; i < damage.count; ++i) {
      // Each push needs its pop before the next rectangle, or the clips would pile up across
      // rectangles and frames.
      canvas_push_clip(&f->h.canvas, damage.x0[i], damage.y0[i], damage.x1[i], damage.y1[i]);
      scene_paint_pass(t, &f->h.pc);
      canvas_pop_clip(&f->h.canvas);
    }
  }
  // Read once after the loop, so it is the tree's final value and not an average over the
  // iterations.
  state.counters["culled"] = double(t->culled);
  state.counters["nodes"] = double(t->node_count);
}

void BM_PageFull(benchmark::State& s) { full_frame(s, build_page, "page"); }
void BM_PageHover(benchmark::State& s) { hover_frame(s, build_page); }
void BM_TreeFull(benchmark::State& s) { full_frame(s, build_full, "tree"); }
void BM_TreeHover(benchmark::State& s) { hover_frame(s, build_full); }
BENCHMARK(BM_PageFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageHover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeHover)->Unit(benchmark::kMillisecond);

}  // namespace
