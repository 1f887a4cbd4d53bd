// Frames compared with the one on screen: after a rebuild only the elements
// whose look changed are repainted (an element the application draws counts
// as changed unless it declares its look), a frame in which nothing changed
// paints and presents nothing, and what is shown equals the frame painted
// whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/qexapp/frame_damage.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

// What the page shows, from the application's globals.
char g_title[32];
u32 g_colour[3];     // tiles 0 and 2 declare their colour as their look; tile 1 does not
i64 g_node[4];       // the label, then the three tiles

void draw_tile(u64 value, i64 x, i64 y, i64 w, i64 h, u32) { ui_test_fill(x, y, w, h, g_colour[value]); }

void build_page() {
  i64 root = ui_content_parent();
  g_node[0] = label_create(root, g_title);
  spacer_create(root, 0, 100);  // ink bounds reach some way past a node: these stay apart
  i64 row = row_create(root);
  element_set_gap(row, 120);
  for (u64 i = 0; i < 3; ++i) {
    g_node[1 + i] = custom_tile_create(row, (ElementId)(10 + i), "", 60, 40, i, draw_tile);
    if (i != 1) element_set_look(g_node[1 + i], g_colour[i]);
  }
}

std::vector<u32> shown() {
  std::vector<u32> px(canvas_host_width() * canvas_host_height());
  for (u64 y = 0; y < canvas_host_height(); ++y)
    for (u64 x = 0; x < canvas_host_width(); ++x) px[y * canvas_host_width() + x] = UiRoot::pixel((i64)x, (i64)y);
  return px;
}

// True when a damaged rectangle of the last frame reaches the node.
bool repainted(i64 node) {
  for (u64 i = 0; i < frame_damage_last_rects(); ++i) {
    CanvasRect r = frame_damage_last_rect(i);
    if ((i64)r.x0 < element_x(node) + element_width(node) && element_x(node) < (i64)r.x1 &&
        (i64)r.y0 < element_y(node) + element_height(node) && element_y(node) < (i64)r.y1)
      return true;
  }
  return false;
}

}  // namespace

TEST(FrameDamage, RebuildsRepaintWhatChanged) {
  std::strcpy(g_title, "Anzeige");
  g_colour[0] = 0xD02020, g_colour[1] = 0x20A040, g_colour[2] = 0x2050E0;
  UiRoot r;
  ASSERT_TRUE(r.start(build_page));
  struct Case {
    const char* name;
    void (*change)();
    bool label, tile0, tile1, tile2;  // repainted
  } cases[] = {
      {"the title", [] { std::strcpy(g_title, "Netzwerk"); }, true, false, true, false},
      {"the colour of a tile with a look", [] { g_colour[0] = 0xF0F000; }, false, true, true, false},
      {"the colour of a tile without one", [] { g_colour[1] = 0x101010; }, false, false, true, false},
      {"a longer title", [] { std::strcpy(g_title, "Netzwerk und Internet"); }, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    ui_request_rebuild();
    ui_step();
    ASSERT_GT(frame_damage_last_rects(), 0u) << "painted whole";
    EXPECT_EQ(repainted(g_node[0]), c.label);
    EXPECT_EQ(repainted(g_node[1]), c.tile0);
    EXPECT_EQ(repainted(g_node[2]), c.tile1);
    EXPECT_EQ(repainted(g_node[3]), c.tile2);
    std::vector<u32> limited = shown();
    ui_request_repaint_whole();
    ui_step();
    EXPECT_EQ(frame_damage_last_rects(), 0u);
    EXPECT_EQ(ui_canvas_changed_words(), 0u) << "the whole frame changed nothing on screen";
    EXPECT_TRUE(limited == shown());
  }
}

TEST(FrameDamage, NothingChangedNothingPresented) {
  std::strcpy(g_title, "Anzeige");
  UiRoot r("");
  ASSERT_TRUE(r.start([] {
    i64 root = ui_content_parent();
    label_create(root, g_title);
    i64 tile = custom_tile_create(root, 10, "", 60, 40, 0, draw_tile);
    element_set_look(tile, 0);
  }));
  u64 presents = host_wm_stats().presents, frames = ui_state()->frames_painted;
  ui_request_rebuild();
  ui_step();
  EXPECT_EQ(ui_state()->frames_painted, frames + 1);
  EXPECT_EQ(frame_damage_last_rects(), 0u);
  EXPECT_EQ(ui_canvas_changed_words(), 0u);
  EXPECT_EQ(host_wm_stats().presents, presents) << "nothing was committed";
}

// A hover repainted from the router's damage takes no looks; the next
// compared frame still repaints what it changed: here the hover goes away
// with a rebuild, and the button shows as the whole frame shows it.
TEST(FrameDamage, RouterFramesAreRepaintedByTheNextComparedFrame) {
  static i64 button;
  UiRoot r;
  ASSERT_TRUE(r.start([] {
    i64 root = ui_content_parent();
    spacer_create(root, 0, 100);
    button = button_create(root, "Anwenden", 30);
  }));
  std::vector<u32> before = shown();
  UiRoot::move(UiRoot::cx(button), UiRoot::cy(button));
  ui_step();
  ASSERT_GT(frame_damage_last_rects(), 0u);
  ASSERT_FALSE(before == shown()) << "the hover shows";
  UiRoot::move(470, 310);
  ui_request_rebuild();
  ui_step();
  std::vector<u32> after = shown();
  ui_request_repaint_whole();
  ui_step();
  EXPECT_TRUE(after == shown());
  EXPECT_TRUE(before == shown());
}

namespace {

// A tile, and below it in a row a plain column (no fill, border or
// callback: it draws nothing itself) holding a tile and a faded column whose tile reaches far
// below it (a group layer covers only the box and a margin around it).
i64 g_plain_height = 40, g_faded_height = 10;
i64 g_plain, g_faded, g_beside;

void build_containers() {
  SceneTree* scene = ui_scene();
  i64 root = ui_content_parent();
  g_beside = custom_tile_create(root, 22, "", 60, 40, 1, draw_tile);
  element_set_look(g_beside, g_colour[1]);
  spacer_create(root, 0, 60);  // ink bounds reach some way past a node: these stay apart
  i64 row = row_create(root);
  scene_set_layout(scene, (u64)row, FLEX_ROW, FLEX_JUSTIFY_START, FLEX_ALIGN_START);  // the columns keep their tops
  element_set_gap(row, 100);
  g_plain = column_create(row);
  scene_set_fixed_size(scene, (u64)g_plain, 80, (double)g_plain_height);
  i64 inner = custom_tile_create(g_plain, 20, "", 60, 20, 0, draw_tile);
  element_set_look(inner, g_colour[0]);
  g_faded = column_create(row);
  scene_set_fixed_size(scene, (u64)g_faded, 80, (double)g_faded_height);
  scene_set_opacity(scene, (u64)g_faded, 128);
  i64 deep = custom_tile_create(g_faded, 21, "", 60, 160, 2, draw_tile);
  scene_set_flex(scene, (u64)deep, 0, 0);
  element_set_look(deep, g_colour[2]);
}

}  // namespace

// A container that draws nothing itself damages nothing when only its size
// changes: what it holds is compared element by element. A faded one draws
// its children through a layer of its own box, so its size counts for them.
// Every frame equals the frame painted whole.
TEST(FrameDamage, ContainersThatDrawNothing) {
  g_colour[0] = 0xD02020, g_colour[1] = 0x20A040, g_colour[2] = 0x2050E0;
  UiRoot r;
  ASSERT_TRUE(r.start(build_containers));
  struct Case {
    const char* name;
    i64 plain, faded;
    bool beside;  // the tile above both is repainted
  } cases[] = {
      {"the plain column grows", 120, 10, false},
      {"the plain column shrinks", 30, 10, false},
      {"the faded column grows over more of its tile", 30, 150, false},
      {"the faded column shrinks", 30, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_plain_height = c.plain;
    g_faded_height = c.faded;
    ui_request_rebuild();
    ui_step();
    ASSERT_EQ(element_height(g_plain), c.plain);
    ASSERT_EQ(element_height(g_faded), c.faded);
    if (frame_damage_last_rects() > 0) {
      EXPECT_EQ(repainted(g_beside), c.beside);
    }
    std::vector<u32> limited = shown();
    ui_request_repaint_whole();
    ui_step();
    EXPECT_EQ(frame_damage_last_rects(), 0u);
    EXPECT_TRUE(limited == shown());
  }
}
