// The toolkit's code editor: loading a 5,000-line source, scrolling through
// it a line at a time with a paint of an 800 x 600 view after each step, and
// typing characters into texts of up to 10,000 of them (a snapshot of the
// whole text at every blank and punctuation mark). Each iteration is one
// load, one scroll step or one typed character.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "lib/qex/scene/editor/editor.h"
#include "lib/qex/text/font/font_manager.h"
#include "tests/support/scene_harness.h"
#include "tests/support/temp_root.h"

namespace {

SceneHarness* g_harness = nullptr;
i64 heap_map(u64 bytes) { return (i64)calloc(1, bytes); }
void heap_unmap(void* address, u64) { free(address); }
u64 line_height(u64 size) { return size + size / 4; }
u64 cell_width(u64) { return 10; }
u64 ascent(u64, u64 size) { return size * 3 / 4; }
PaintContext* paint_context() { return &g_harness->pc; }
UiTheme* theme() { return &g_harness->theme; }

// A source of the system's language: functions of indented statements with
// strings, numbers and comments.
std::string source(u64 lines) {
  std::string s;
  for (u64 i = 0; i < lines; ++i) {
    if (i % 20 == 0) s += "fn step_" + std::to_string(i) + "(count: u64) -> u64 {";
    else if (i % 20 == 19) s += "}";
    else
      s += "    let value_" + std::to_string(i) + " = compute(" + std::to_string(i * 7) + ", \"text\") // note";
    s += "\n";
  }
  return s;
}

struct EditorBench {
  TempRoot root;
  std::unique_ptr<SceneHarness> h = std::make_unique<SceneHarness>();
  EditorServices services{heap_map,   heap_unmap, nullptr,       nullptr, line_height,
                          cell_width, ascent,     paint_context, theme};
  std::string text = source(5000);

  EditorBench() {
    root.populate_default();
    font_manager_init();
    harness_init(h.get(), 800, 600);
    g_harness = h.get();
    editor_services_set(&services);
    editor_reset_for_tests();
    editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SYSTEM);
  }
  ~EditorBench() {
    editor_reset_for_tests();
    editor_services_set(nullptr);
    g_harness = nullptr;
  }
  void load() { editor_load(0, (const u8*)text.data(), text.size()); }
};

void BM_EditorLoad5000Lines(benchmark::State& state) {
  EditorBench b;
  for (auto _ : state) b.load();
}
BENCHMARK(BM_EditorLoad5000Lines)->Unit(benchmark::kMicrosecond);

void BM_EditorScrollAndPaint(benchmark::State& state) {
  EditorBench b;
  b.load();
  editor_layout(0, 800, 600);
  u64 last_top = 5000 - editor_get(0, EDITOR_VISIBLE_ROWS);
  for (auto _ : state) {
    if (editor_get(0, EDITOR_TOP_LINE) >= last_top) editor_set(0, EDITOR_TOP_LINE, 0);
    else editor_set(0, EDITOR_TOP_LINE, editor_get(0, EDITOR_TOP_LINE) + 1);
    editor_layout(0, 800, 600);
    editor_paint(0, 0, 0, 800, 600, true, true);
  }
}
BENCHMARK(BM_EditorScrollAndPaint)->Unit(benchmark::kMicrosecond);

void BM_EditorTypeCharacter(benchmark::State& state) {
  EditorBench b;
  const std::string words = "let total = value + 42; // sum\n";
  u64 typed = 10000;
  for (auto _ : state) {
    if (typed == 10000) {
      // A fresh text every 10,000 characters.
      state.PauseTiming();
      editor_load(0, nullptr, 0);
      editor_layout(0, 800, 600);
      typed = 0;
      state.ResumeTiming();
    }
    u8 c = (u8)words[typed++ % words.size()];
    editor_key(0, c == '\n' ? (u64)EDITOR_KEY_ENTER : c);
  }
}
BENCHMARK(BM_EditorTypeCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
