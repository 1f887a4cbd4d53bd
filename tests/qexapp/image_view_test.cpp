// Image views: drawn sizes, the picture read back from the window at every
// quarter turn, panning and pixel selection through the input step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/qexapp/image_view.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId VIEW = 80, OTHER = 81;
i64 g_view, g_other;

void build_views() {
  i64 row = row_create(ui_content_parent());
  g_view = image_view_create(row, VIEW, 200, 120);
  g_other = image_view_create(row, OTHER, 100, 60);
}

// Pictures in the window's own pixel words, 0xAARRGGBB, as the window
// library's images are.
using Pixels = std::vector<u32>;
const u8* bytes(const Pixels& p) { return (const u8*)p.data(); }

// An 8 x 8 picture in four 4 x 4 quadrants: red, green / blue, white.
constexpr u32 RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF;
Pixels quadrants() {
  Pixels p(8 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) p[y * 8 + x] = 0xFF000000u | (y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE));
  return p;
}

Pixels solid(u64 w, u64 h, u32 c) { return Pixels(w * h, 0xFF000000u | c); }

bool near(u32 a, u32 b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > 2) return false;
  return true;
}

u32 rgb(u32 entry) { return qexb_swap_rb(uitheme_palette(qexb_theme())[entry]) & 0xFFFFFF; }

}  // namespace

TEST(UiImageView, DrawnSize) {
  UiRoot r;
  ASSERT_TRUE(ui_init());
  struct Case {
    u64 w, h, zoom, rotation, dw, dh;
  };
  const Case cases[] = {{200, 100, 50, 1, 50, 100},  {200, 100, 100, 0, 200, 100}, {200, 100, 200, 2, 400, 200},
                        {200, 100, 33, 3, 33, 66},   {200, 100, 100, 5, 100, 200}, {3, 3, 50, 0, 1, 1},
                        {1, 1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    ImageView v{};
    v.width = c.w, v.height = c.h, v.zoom = c.zoom, v.rotation = c.rotation;
    EXPECT_EQ(image_view_drawn_width(v), c.dw) << c.w << "x" << c.h << " " << c.zoom << " " << c.rotation;
    EXPECT_EQ(image_view_drawn_height(v), c.dh) << c.w << "x" << c.h << " " << c.zoom << " " << c.rotation;
  }
}

TEST(UiImageView, QuarterTurnsReadBack) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_views, 480, 320));
  Pixels pic = quadrants();
  image_view_set(VIEW, bytes(pic), 8, 8);
  i64 x = element_x(g_view), y = element_y(g_view);
  // 8 x 8 at 500 % is 40 x 40, centred in 200 x 120: from (x + 80, y + 40).
  struct Turn {
    u64 rotation;
    u32 tl, tr, bl, br;  // the quadrants as shown
  };
  const Turn turns[] = {{0, RED, GREEN, BLUE, WHITE},
                        {1, BLUE, RED, WHITE, GREEN},
                        {2, WHITE, BLUE, GREEN, RED},
                        {3, GREEN, WHITE, RED, BLUE}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.rotation);
    image_view_set_zoom(VIEW, 500, t.rotation);
    EXPECT_EQ(ui_step(), 0);
    if (t.rotation == 1) r.save_png("qexapp_image_view_turned");
    i64 ix = x + 80, iy = y + 40;
    EXPECT_PRED2(near, UiRoot::pixel(ix + 10, iy + 10), t.tl);
    EXPECT_PRED2(near, UiRoot::pixel(ix + 30, iy + 10), t.tr);
    EXPECT_PRED2(near, UiRoot::pixel(ix + 10, iy + 30), t.bl);
    EXPECT_PRED2(near, UiRoot::pixel(ix + 30, iy + 30), t.br);
    // Around the picture: the view's own input background.
    EXPECT_EQ(UiRoot::pixel(ix - 3, iy + 10), rgb(UI_INPUT_BG));
    EXPECT_EQ(UiRoot::pixel(ix + 43, iy + 30), rgb(UI_INPUT_BG));
  }
  // A 200 x 100 picture turned once at 50 % is 50 wide and 100 high, centred.
  Pixels wide = solid(200, 100, 0xAA00AA);
  image_view_set(VIEW, bytes(wide), 200, 100);
  image_view_set_zoom(VIEW, 50, 1);
  EXPECT_EQ(ui_step(), 0);
  i64 left = x + 75, top = y + 10;
  EXPECT_PRED2(near, UiRoot::pixel(left + 1, top + 1), 0xAA00AA);
  EXPECT_PRED2(near, UiRoot::pixel(left + 48, top + 98), 0xAA00AA);
  EXPECT_EQ(UiRoot::pixel(left - 2, top + 50), rgb(UI_INPUT_BG));
  EXPECT_EQ(UiRoot::pixel(left + 52, top + 50), rgb(UI_INPUT_BG));
  EXPECT_EQ(UiRoot::pixel(left + 25, top - 2), rgb(UI_INPUT_BG));
  // Panned far to the right: cut at the view's edge.
  image_view_set_zoom(VIEW, 100, 0);
  image_view_set_pan(VIEW, 150, 0);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_PRED2(near, UiRoot::pixel(x + 190, y + 60), 0xAA00AA);
  EXPECT_NE(UiRoot::pixel(x + 203, y + 60), 0xAA00AAu);
}

TEST(UiImageView, PictureCoordinates) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_views, 480, 320));
  Pixels pic = solid(100, 50, RED);
  image_view_set(VIEW, bytes(pic), 100, 50);
  i64 x = element_x(g_view), y = element_y(g_view);  // 100 x 50 in 200 x 120: from (x + 50, y + 35)
  struct Case {
    u64 zoom;
    i64 pan_x, pan_y, px, py;
    u64 want_x, want_y;
  };
  const Case cases[] = {
      {100, 0, 0, x + 50, y + 35, 0, 0},    {100, 0, 0, x + 149, y + 84, 99, 49},
      {100, 0, 0, x + 10, y + 5, 0, 0},     {100, 0, 0, x + 199, y + 119, 99, 49},  // clamped
      {200, 0, 0, x + 10, y + 10, 5, 0},  // 200 x 100 from (x, y + 10)
      {100, 20, -5, x + 70, y + 30, 0, 0},  {100, 20, -5, x + 80, y + 40, 10, 10},
  };
  for (const Case& c : cases) {
    image_view_set_zoom(VIEW, c.zoom, 0);
    image_view_set_pan(VIEW, c.pan_x, c.pan_y);
    u64 px = 99, py = 99;
    image_view_to_picture(image_view_index(VIEW), c.px, c.py, &px, &py);
    EXPECT_EQ(px, c.want_x) << c.zoom << " " << c.px - x << "," << c.py - y;
    EXPECT_EQ(py, c.want_y) << c.zoom << " " << c.px - x << "," << c.py - y;
  }
  EXPECT_EQ(image_view_at_point(x + 1, y + 1), image_view_index(VIEW));
  EXPECT_EQ(image_view_at_point(element_x(g_other) + 1, element_y(g_other) + 1), image_view_index(OTHER));
  EXPECT_EQ(image_view_at_point(x - 1, y), -1);
}

TEST(UiImageView, SelectingPixels) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_views, 480, 320));
  Pixels pic = solid(40, 20, GREEN);
  image_view_set(VIEW, bytes(pic), 40, 20);
  image_view_set_zoom(VIEW, 200, 0);  // 80 x 40 from (x + 60, y + 40)
  image_view_set_options(VIEW, true, true);
  i64 ox = element_x(g_view) + 60, oy = element_y(g_view) + 40;
  const ImageView& v = *image_view(image_view_index(VIEW));
  // A press and release without a move: the one pixel under the pointer;
  // a selectable view reports no id.
  UiRoot::click(ox + 11, oy + 7);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_TRUE(v.has_selection);
  EXPECT_EQ(v.sel_x0, 5u);
  EXPECT_EQ(v.sel_x1, 5u);
  EXPECT_EQ(v.sel_y0, 3u);
  EXPECT_EQ(v.sel_y1, 3u);
  // A drag up and left from the press: the corners sorted.
  UiRoot::press(ox + 30, oy + 30);
  UiRoot::move(ox + 4, oy + 2, 1);
  UiRoot::release(ox + 4, oy + 2);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(v.sel_x0, 2u);
  EXPECT_EQ(v.sel_y0, 1u);
  EXPECT_EQ(v.sel_x1, 15u);
  EXPECT_EQ(v.sel_y1, 15u);
  r.save_png("qexapp_image_view_selection");
  // The outline: 2 pixels in the accent colour around the selection.
  EXPECT_EQ(UiRoot::pixel(ox + 4, oy + 10), rgb(UI_ACCENT));
  EXPECT_PRED2(near, UiRoot::pixel(ox + 10, oy + 10), GREEN);
  // Dragged out of the view: clamped to the last column and row.
  UiRoot::press(ox + 2, oy + 2);
  i64 past_x = element_x(g_view) + 250, past_y = element_y(g_view) + 170;
  UiRoot::move(past_x, past_y, 1);
  UiRoot::release(past_x, past_y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(v.sel_x1, 39u);
  EXPECT_EQ(v.sel_y1, 19u);
  // After the release a move selects nothing more.
  UiRoot::move(ox + 3, oy + 3);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(v.sel_x1, 39u);
  // Turned, the view offers no selection: a press pans it (and reports it).
  image_view_set_zoom(VIEW, 200, 1);
  UiRoot::press(ox + 10, oy + 10);
  UiRoot::move(ox + 25, oy + 3, 1);
  UiRoot::release(ox + 25, oy + 3);
  EXPECT_EQ(ui_step(), VIEW);
  EXPECT_EQ(v.pan_x, 15);
  EXPECT_EQ(v.pan_y, -7);
  EXPECT_EQ(v.sel_x1, 39u) << "the selection stays as it was";
}

TEST(UiImageView, PanningAndClicks) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_views, 480, 320));
  Pixels pic = solid(20, 20, BLUE);
  image_view_set(VIEW, bytes(pic), 20, 20);
  image_view_set(OTHER, bytes(pic), 20, 20);
  image_view_set_options(OTHER, true, false);
  const ImageView& v = *image_view(image_view_index(VIEW));
  i64 cx = UiRoot::cx(g_view), cy = UiRoot::cy(g_view);
  // Not clickable: a drag pans it and reports nothing.
  UiRoot::press(cx, cy);
  UiRoot::move(cx - 30, cy + 12, 1);
  UiRoot::move(cx - 40, cy + 20, 1);
  UiRoot::release(cx - 40, cy + 20);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(v.pan_x, -40);
  EXPECT_EQ(v.pan_y, 20);
  EXPECT_PRED2(near, UiRoot::pixel(cx - 40, cy + 20), BLUE);
  EXPECT_EQ(UiRoot::pixel(cx, cy), rgb(UI_INPUT_BG));
  // A second drag starts from where the first left it.
  UiRoot::press(cx, cy);
  UiRoot::move(cx + 5, cy, 1);
  UiRoot::release(cx + 5, cy);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(v.pan_x, -35);
  // Clickable: the press reports the id, once per click.
  UiRoot::click(UiRoot::cx(g_other), UiRoot::cy(g_other));
  EXPECT_EQ(ui_step(), OTHER);
  EXPECT_EQ(ui_step(), 0);
  // A rebuild keeps the views and links them to their new nodes.
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->images.nodes[image_view_index(VIEW)], g_view);
  EXPECT_EQ(v.pan_x, -35);
}

// Painted on a full clip stack, the view's refused push is paired with its
// own pop: the parent's next pop still removes the parent's level, and the
// picture does not spill past the view.
TEST(UiImageView, ARefusedClipPushKeepsThePushesAndPopsPaired) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_views, 480, 320));
  Pixels pic = solid(8, 8, RED);
  image_view_set(VIEW, bytes(pic), 8, 8);
  image_view_set_zoom(VIEW, 5000, 0);  // 400 x 400: far past the 200 x 120 view
  EXPECT_EQ(ui_step(), 0);
  PaintContext* pc = ui_paint_context();
  Canvas* c = draw_canvas(paint_ctx_draw(pc));
  ASSERT_NE(c, nullptr);
  u64 start = c->clip_depth, pushed = 0;
  while (canvas_push_clip(c, 0, 0, 480, 320)) ++pushed;
  canvas_pop_clip(c);  // pairs the push that found the stack full
  u64 full = c->clip_depth;
  ASSERT_EQ(c->clip_refused, 0u);
  i64 x = element_x(g_view), y = element_y(g_view);
  auto canvas_pixel = [c](i64 px, i64 py) {
    u32 v;
    memcpy(&v, canvas_pixels(c) + ((u64)py * c->width + (u64)px) * 4, 4);
    return v;
  };
  u32 outside = canvas_pixel(x + 100, y - 3);
  image_view_paint(0, pc, scene_widget(ui_scene(), (u64)g_view));
  EXPECT_EQ(c->clip_refused, 0u);
  EXPECT_EQ(c->clip_depth, full);
  canvas_pop_clip(c);
  EXPECT_EQ(c->clip_depth, full - 1) << "the parent's pop removes the parent's level";
  EXPECT_EQ(canvas_pixel(x + 100, y - 3), outside) << "nothing drawn past the view";
  while (c->clip_depth > start) canvas_pop_clip(c);
  EXPECT_GT(pushed, 0u);
}
