// Input paths of the toolkit: editing keystrokes on a single-line field
// (insert and backspace of multi-byte characters in the middle of a nearly
// full buffer) and the interaction state's pointer moves over a page of
// widgets (a hit search from the top and the hover update). Both report
// operations per second.
#include <benchmark/benchmark.h>

#include "lib/qex/scene/input/edit_buffer.h"
#include "lib/qex/scene/input/interaction.h"

namespace {

void BM_EditBufferTyping(benchmark::State& state) {
  static u8 mem[1024];
  EditBuffer b;
  editbuf_clear(&b);
  editbuf_init(&b, mem, sizeof mem);
  for (u64 i = 0; i < 900; ++i) mem[i] = (u8)('a' + i % 26);
  editbuf_set_length(&b, 900);
  editbuf_set_cursor(&b, 450, false);
  const u8 ch[] = {0xC3, 0xA9};
  for (auto _ : state) {
    editbuf_insert(&b, ch, 2);
    editbuf_move_left(&b, false);
    editbuf_move_right(&b, false);
    editbuf_backspace(&b);
    benchmark::DoNotOptimize(b.length);
  }
  state.SetItemsProcessed((i64)state.iterations() * 4);
}
BENCHMARK(BM_EditBufferTyping);

void BM_InteractPointerMove(benchmark::State& state) {
  constexpr u64 N = 200;  // a 10 x 20 grid of 60 x 20 buttons
  static WidgetNode w[N];
  for (u64 i = 0; i < N; ++i) {
    widget_init(&w[i], WIDGET_BUTTON);
    widget_set_rect(&w[i], (double)(i % 10) * 60, (double)(i / 10) * 20, 60, 20);
  }
  InteractionState s;
  interact_init(&s);
  interact_bind(&s, w, N);
  u64 k = 0;
  u64 out[INTERACT_CHANGED_CAP];
  for (auto _ : state) {
    double x = (double)(k * 37 % 600), y = (double)(k * 53 % 400);
    benchmark::DoNotOptimize(interact_pointer_move(&s, x, y));
    interact_take_changed(&s, out);
    ++k;
  }
  state.SetItemsProcessed((i64)state.iterations());
}
BENCHMARK(BM_InteractPointerMove);

}  // namespace
