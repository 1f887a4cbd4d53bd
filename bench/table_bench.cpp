// The table painter on the element layer's canvas: a two-column table of 30
// rows showing 10 with a selected row and the scroll thumb, drawn with the
// label painter and with the clipped text drawer (cells shortened with an
// ellipsis).
#include <benchmark/benchmark.h>

#include <string>

#include "lib/qex/scene/tree/scene.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/wlib/wlib_fixture.h"

namespace {

std::string g_rows;

void build() { table_create_from_text(ui_content_parent(), 1, 360, 28 * 11, 2, g_rows.c_str()); }

void BM_TablePaint(benchmark::State& state) {
  WlibRoot r;
  r.root.populate_default();
  r.root.host_conf("wm=headless\nclock=virtual\ndisplay_width=1280\ndisplay_height=960\ndisplay_scale=1\n");
  g_rows = "Program\tTraffic\n";
  for (int i = 0; i < 30; ++i) g_rows += "program number " + std::to_string(i) + " with a long name\t" + std::to_string(i * 37) + " KiB/s\n";
  ui_reset_for_tests();
  table_input_reset_for_tests();
  tooltip_reset_for_tests();
  ui_set_init_flags(false, false);
  if (!ui_start(0, 0, 400, 340, "bench", build)) {
    state.SkipWithError("no window");
    return;
  }
  ui_rebuild();
  table_select_row(1, 4);
  u64 slot = (u64)table_index(1);
  table_slot(slot)->toolkit_text = state.range(0) != 0 ? 1 : 0;
  WidgetNode* w = scene_widget(ui_scene(), (u64)table_slot(slot)->node);
  scene_render(ui_scene(), ui_paint_context(), ui_stylesheet(), 0, 0, 400, 340);
  for (auto _ : state) table_paint(ui_paint_context(), w);
}
BENCHMARK(BM_TablePaint)->Arg(0)->Arg(1);

}  // namespace
