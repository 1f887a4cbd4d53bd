// Painting a single-line text field: a short field with a selection, and a
// long scrolled field, plain and secret (the first visible character is
// found by measuring prefixes); and the element layer's entry, which keeps
// its caret in view, with the caret walking through a long text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/qex/scene/paint/paint_text_field.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qexapp/text_entry.h"
#include "tests/support/scene_harness.h"

namespace {

struct FieldBench {
  std::unique_ptr<SceneHarness> h = std::make_unique<SceneHarness>();
  u8 memory[1024];
  EditBuffer buf;
  WidgetNode w;
  double scroll = 0;
  FieldBench(const std::string& text, bool secret) {
    harness_init(h.get(), 320, 48);
    widget_init(&w, WIDGET_TEXT_FIELD);
    widget_set_rect(&w, 10, 8, 300, 32);
    widget_set_focused(&w, true);
    widget_set_secret(&w, secret);
    editbuf_clear(&buf);
    editbuf_init(&buf, memory, sizeof memory);
    text.copy((char*)memory, text.size());
    editbuf_set_length(&buf, text.size());
    editbuf_move_end(&buf, false);
    scroll = paint_caret_scroll(&h->pc, &w, &buf, 0);
  }
};

void BM_TextFieldShortSelection(benchmark::State& state) {
  FieldBench f("user@example.org", false);
  editbuf_set_selection(&f.buf, 4, 0);
  for (auto _ : state) paint_text_field(&f.h->pc, &f.w, &f.buf, true, 0, 0, 0);
}
BENCHMARK(BM_TextFieldShortSelection);

void BM_TextFieldLongScrolled(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "word" + std::to_string(i) + " ";
  FieldBench f(text, state.range(0) != 0);
  for (auto _ : state) paint_text_field(&f.h->pc, &f.w, &f.buf, true, 0, 0, f.scroll);
}
BENCHMARK(BM_TextFieldLongScrolled)->Arg(0)->Arg(1);

void BM_EntryCaretKeptInView(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "word" + std::to_string(i) + " ";
  FieldBench f(text, false);
  u64 n = text.size(), at = n;
  double scroll = 0;
  for (auto _ : state) {
    // The caret walks from end to start and back: the view follows it.
    at = at == 0 ? n : at - 1;
    editbuf_set_selection(&f.buf, at, at);
    text_field_draw(&f.h->pc, &f.w, &f.buf, true, &scroll);
  }
}
BENCHMARK(BM_EntryCaretKeptInView);

}  // namespace
