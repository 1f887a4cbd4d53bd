// The element layer's multi-line text area and modal dialog in a 1000 x 700
// double-buffered window of the host's headless server: a key typed into a
// nearly full text (the line scans of the caret, the view and the editing
// step), a frame with 20 visible rows of text and the caret, and a frame with
// the dialog over the tree.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ui_bench.h"
#include "host/host.h"
#include "host/window_server.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/dialog.h"
#include "lib/qexapp/text_area.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_step.h"
#include "lib/qexapp/ui_tree.h"

namespace {

constexpr ElementId AREA = 1;
i64 g_area;

void build_page() {
  i64 root = ui_content_parent();
  label_create(root, "Notizen");
  g_area = text_area_create(root, AREA, 900, 12 + 20 * 22);
  button_create(root, "Sichern", 2);
}

// 100 lines of 39 characters and a line feed: 4000 bytes.
std::string notes() {
  std::string t;
  for (int i = 0; i < 100; ++i) {
    std::string line = "Zeile " + std::to_string(i) + " mit etwas Text zum Zeichnen";
    line.resize(39, '.');
    t += line + "\n";
  }
  return t;
}

bool ready() { return ui_bench_ready(build_page); }

void fill_area() {
  text_area_set_text(notes().c_str());
  element_focus(AREA);
  for (int i = 0; i < 60; ++i) text_area_key(UKEY_DOWN, element_height(g_area));
}

}  // namespace

static void BM_TextAreaKey(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no window");
  fill_area();
  i64 h = element_height(g_area);
  // A letter and a backspace, so the text keeps its length.
  for (auto _ : state) {
    text_area_key('x', h);
    text_area_key(UKEY_BACKSPACE, h);
  }
  state.counters["keys"] = benchmark::Counter(2.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextAreaKey);

static void BM_TextAreaFrame(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no window");
  fill_area();
  ui_rebuild();
  for (auto _ : state) {
    ui_request_repaint();
    ui_paint_frame();
  }
}
BENCHMARK(BM_TextAreaFrame)->Unit(benchmark::kMillisecond);

static void BM_DialogFrame(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("no window");
  ui_rebuild();
  dialog_open_entry("Name", "Neuer Name fuer das Profil:", "OK", "Abbrechen", "Profil");
  dialog_set_progress(40);
  for (auto _ : state) {
    ui_request_repaint();
    ui_paint_frame();
  }
  dialog_close();
}
BENCHMARK(BM_DialogFrame)->Unit(benchmark::kMillisecond);
