// The canvas host and the frame paint: elements appear where their arranged
// rectangles say, and a present commits only the rectangle that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/qex/text/draw/run_cache.h"
#include "lib/theme/shape.h"
#include "lib/wlib/window.h"
#include "lib/theme/theme_file.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

// Tiles the application draws itself, one solid colour each.
u32 g_tile_colour[3] = {0xD02020, 0x20A040, 0x2050E0};
i64 g_tile_node[3], g_button_node, g_label_node, g_primary_node;

void draw_tile(u64 value, i64 x, i64 y, i64 w, i64 h, u32) { ui_test_fill(x, y, w, h, g_tile_colour[value]); }

void build_page() {
  i64 root = ui_content_parent();
  g_label_node = label_create(root, "Einstellungen");
  i64 row = row_create(root);
  element_set_gap(row, 12);
  for (u64 i = 0; i < 3; ++i) g_tile_node[i] = custom_tile_create(row, (ElementId)(10 + i), "", 60, 40, i, draw_tile);
  i64 buttons = row_create(root);
  g_button_node = button_create(buttons, "Abbrechen", 20);
  g_primary_node = button_primary_create(buttons, "Speichern", 21);
}

struct Box {
  i64 x, y, w, h;
};
Box rect_of(i64 node) { return {element_x(node), element_y(node), element_width(node), element_height(node)}; }

// The "host: present" lines of the server's log: x, y, w, h each.
std::vector<Box> presents(const std::string& log) {
  std::vector<Box> out;
  size_t at = 0;
  while ((at = log.find("host: present ", at)) != std::string::npos) {
    unsigned long long win, x, y, w, h;
    if (sscanf(log.c_str() + at, "host: present win=%llu x=%llu y=%llu w=%llu h=%llu", &win, &x, &y, &w, &h) == 5)
      out.push_back({(i64)x, (i64)y, (i64)w, (i64)h});
    ++at;
  }
  return out;
}

}  // namespace

TEST(UiFrame, ElementsStandWhereTheirRectanglesSay) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_page));
  EXPECT_EQ(ui_state()->frames_painted, 1u);
  r.save_png("qexapp_frame");
  u32 background = r.pixel(470, 310);
  for (u64 i = 0; i < 3; ++i) {
    Box t = rect_of(g_tile_node[i]);
    SCOPED_TRACE(i);
    EXPECT_EQ(t.w, 60);
    EXPECT_EQ(t.h, 40);
    EXPECT_EQ(r.pixel(t.x, t.y), g_tile_colour[i]);
    EXPECT_EQ(r.pixel(t.x + t.w - 1, t.y + t.h - 1), g_tile_colour[i]);
    EXPECT_NE(r.pixel(t.x + t.w, t.y + t.h / 2), g_tile_colour[i]);
    EXPECT_NE(r.pixel(t.x - 1, t.y + t.h / 2), g_tile_colour[i]);
  }
  // The tiles sit in a row below the label, 12 apart, inside the root's padding.
  EXPECT_EQ(rect_of(g_tile_node[1]).x, rect_of(g_tile_node[0]).x + 72);
  EXPECT_GE(rect_of(g_tile_node[0]).y, rect_of(g_label_node).y + rect_of(g_label_node).h);
  EXPECT_EQ(rect_of(g_label_node).x, 8);
  // The label's text and both buttons' faces show inside their rectangles.
  for (i64 node : {g_label_node, g_button_node, g_primary_node}) {
    Box b = rect_of(node);
    bool drawn = false;
    for (i64 y = b.y; y < b.y + b.h && !drawn; ++y)
      for (i64 x = b.x; x < b.x + b.w && !drawn; ++x) drawn = r.pixel(x, y) != background;
    EXPECT_TRUE(drawn) << node;
  }
  // The primary button's accent face differs from the plain button's face.
  EXPECT_NE(r.pixel(rect_of(g_primary_node).x + 4, UiRoot::cy(g_primary_node)),
            r.pixel(rect_of(g_button_node).x + 4, UiRoot::cy(g_button_node)));
}

TEST(UiFrame, OnlyTheChangedRectangleIsCommitted) {
  UiRoot r("wm_log=1\n");
  ASSERT_TRUE(r.start(build_page));
  Box t = rect_of(g_tile_node[1]);

  // Nothing changed: the frame is painted, nothing is copied or committed.
  testing::internal::CaptureStderr();
  ui_request_repaint();
  EXPECT_EQ(ui_step(), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ui_state()->frames_painted, 2u);
  EXPECT_EQ(ui_canvas_changed_words(), 0u);
  EXPECT_TRUE(presents(log).empty()) << log;

  // One tile changes colour: only its rows and (word-widened) columns go out.
  g_tile_colour[1] = 0x808000;
  testing::internal::CaptureStderr();
  ui_request_repaint();
  EXPECT_EQ(ui_step(), 0);
  log = testing::internal::GetCapturedStderr();
  g_tile_colour[1] = 0x20A040;
  std::vector<Box> sent = presents(log);
  ASSERT_EQ(sent.size(), 1u) << log;
  EXPECT_EQ(sent[0].y, t.y);
  EXPECT_EQ(sent[0].h, t.h);
  EXPECT_LE(sent[0].x, t.x);
  EXPECT_GE(sent[0].x, t.x - 1);
  EXPECT_GE(sent[0].x + sent[0].w, t.x + t.w);
  EXPECT_LE(sent[0].x + sent[0].w, t.x + t.w + 1);
  EXPECT_EQ(ui_canvas_changed_words(), (u64)(t.h * ((t.x + t.w + 1) / 2 - t.x / 2)));
  EXPECT_EQ(r.pixel(t.x + 5, t.y + 5), 0x808000u);
}

// The first frame is drawn into the window's surface and goes out whole, in
// one present: nothing is shown before it. The back buffer comes with the
// next frame, a copy of what the surface shows, so that frame commits only
// what it changes.
TEST(UiFrame, FirstFrameGoesOutOnceFromTheSurface) {
  UiRoot r("wm_log=1\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(r.start(build_page));
  std::vector<Box> sent = presents(testing::internal::GetCapturedStderr());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].x, 0);
  EXPECT_EQ(sent[0].y, 0);
  EXPECT_EQ(sent[0].w, 480);
  EXPECT_EQ(sent[0].h, 320);
  const u32* surface = (const u32*)wlib_window_surface((u64)ui_window());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(canvas_host()->pixels, surface) << "no back buffer before the second frame";

  u32* back = canvas_host_pixels();
  EXPECT_NE(back, surface);
  EXPECT_EQ(canvas_host()->surface, surface);
  EXPECT_EQ(std::memcmp(back, surface, 480 * 320 * 4), 0);
  Box t = rect_of(g_tile_node[2]);
  g_tile_colour[2] = 0x808000;
  testing::internal::CaptureStderr();
  ui_request_repaint();
  EXPECT_EQ(ui_step(), 0);
  sent = presents(testing::internal::GetCapturedStderr());
  g_tile_colour[2] = 0x2050E0;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].y, t.y);
  EXPECT_EQ(sent[0].h, t.h);
  EXPECT_EQ(r.pixel(t.x + 5, t.y + 5), 0x808000u);
}

// The first frame keeps no text runs; the next frame painted whole keeps
// them and shows the same pixels, the runs now composited from the cache.
TEST(UiFrame, FirstFrameKeepsNoTextRuns) {
  UiRoot r;
  u64 before = run_cache_get()->count;
  ASSERT_TRUE(r.start(build_page));
  EXPECT_EQ(run_cache_get()->count, before);
  std::vector<u32> first;
  for (i64 y = 0; y < 320; ++y)
    for (i64 x = 0; x < 480; ++x) first.push_back(r.pixel(x, y));
  ui_request_repaint_whole();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_GT(run_cache_get()->count, before);
  u64 kept = run_cache_get()->count;
  ui_request_repaint_whole();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(run_cache_get()->count, kept) << "the third frame finds every run";
  std::vector<u32> cached;
  for (i64 y = 0; y < 320; ++y)
    for (i64 x = 0; x < 480; ++x) cached.push_back(r.pixel(x, y));
  EXPECT_TRUE(first == cached);
}

TEST(UiFrame, CommitRectangleOfScatteredChanges) {
  // Changes written straight into the back buffer of a 100-pixel-wide canvas.
  struct Case {
    std::vector<std::pair<i64, i64>> pixels;  // (x, y)
    Box want;
  };
  const Case cases[] = {
      {{{5, 10}}, {4, 10, 2, 1}},             // the word holding pixels 4 and 5
      {{{90, 2}, {3, 40}}, {2, 2, 90, 39}},  // one bounding box over both
      {{{0, 0}}, {0, 0, 2, 1}},
      {{{99, 59}}, {98, 59, 2, 1}},
  };
  for (const Case& c : cases) {
    UiRoot r("wm_log=1\n");
    ASSERT_TRUE(r.start([] {}, 100, 60));
    u32* px = canvas_host_pixels();
    for (auto [x, y] : c.pixels) px[y * 100 + x] ^= 0x00FFFFFFu;
    testing::internal::CaptureStderr();
    canvas_host_present();
    std::vector<Box> sent = presents(testing::internal::GetCapturedStderr());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].x, c.want.x);
    EXPECT_EQ(sent[0].y, c.want.y);
    EXPECT_EQ(sent[0].w, c.want.w);
    EXPECT_EQ(sent[0].h, c.want.h);
    EXPECT_EQ(ui_canvas_changed_words(), c.pixels.size());
  }
}

TEST(UiFrame, FullDamageMarkerAndPaintLog) {
  UiRoot r("wm_log=1\n");
  r.root.write("/etc/fulldamage", "");
  r.root.write("/etc/paintlog", "");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(r.start(build_page, 200, 120));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("qexapp: canvas w=200 h=120\n"), std::string::npos) << out;
  size_t at = out.find("qex: paint n=1 ms=");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.find(" chg=", at), std::string::npos);
  EXPECT_EQ(out.find(" chg=0\n", at), std::string::npos);

  u32* px = canvas_host_pixels();
  px[5] ^= 0x00FFFFFFu;
  testing::internal::CaptureStderr();
  canvas_host_present();
  std::vector<Box> sent = presents(testing::internal::GetCapturedStderr());
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().w, 200);
  EXPECT_EQ(sent.back().h, 120);
}

namespace {

i64 g_opaque_label, g_opaque_box;
void build_marked() {
  i64 root = ui_content_parent();
  g_opaque_label = label_create(root, "Durchsichtig");
  g_opaque_box = spacer_create(root, 40, 20);
  element_keep_opaque(g_opaque_box);
}

// Canvas pixels whose alpha byte is the keep-opaque mark, inside a rectangle.
u64 marked(i64 x, i64 y, i64 w, i64 h) {
  const u8* px = (const u8*)canvas_host_pixels();
  u64 n = 0;
  for (i64 j = y; j < y + h; ++j)
    for (i64 i = x; i < x + w; ++i) n += px[(j * (i64)canvas_host_width() + i) * 4 + 3] == 1;
  return n;
}

struct Translucent {
  explicit Translucent(u64 alpha) {
    g_shape_metrics.slot[METRIC_WINDOW_ALPHA] = alpha;
    theme_set_transparency(THEME_TRANSPARENCY_STRONG);
  }
  ~Translucent() { theme_set_transparency(THEME_TRANSPARENCY_OFF); }
};

}  // namespace

TEST(UiFrame, KeepOpaqueMarksOnlyOnATranslucentWindow) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_marked));
  u64 w = canvas_host_width(), h = canvas_host_height();
  EXPECT_EQ(marked(0, 0, (i64)w, (i64)h), 0u);  // opaque window: no marks
  {
    Translucent t(80);
    ASSERT_EQ(theme_window_alpha_effective(), 80u);
    ui_request_repaint();
    EXPECT_EQ(ui_step(), 0);
    Box l = rect_of(g_opaque_label), b = rect_of(g_opaque_box);
    EXPECT_GT(marked(l.x, l.y, l.w, l.h), 0u);             // around the label's text
    EXPECT_EQ(marked(b.x, b.y, b.w, b.h), (u64)(b.w * b.h));  // the class-7773 box whole
    EXPECT_EQ(marked(300, 200, 100, 100), 0u);              // empty window background
    // The marks are the last thing drawn: the frame still reaches the server unmarked.
    EXPECT_NE(r.pixel(b.x, b.y), 0u);
  }
  ui_request_repaint();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(marked(0, 0, (i64)w, (i64)h), 0u);
}

TEST(UiFrame, ResizeIsFollowedAndCommittedWhole) {
  UiRoot r("wm_log=1\n");
  ASSERT_TRUE(r.start(build_page));
  struct Case {
    u64 w, h;
    bool followed;
  };
  const Case cases[] = {{300, 200, true}, {15, 100, false}, {100, 7, false}, {420, 260, true}};
  u64 cw = 480, ch = 320;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    host_wm_inject_resize(UiRoot::handle(), c.w, c.h);
    u64 rebuilds = ui_state()->rebuild_count;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui_step(), 0);  // takes the event; the next step follows it
    EXPECT_EQ(ui_step(), 0);
    std::vector<Box> sent = presents(testing::internal::GetCapturedStderr());
    if (c.followed) {
      cw = c.w, ch = c.h;
      EXPECT_EQ(ui_state()->rebuild_count, rebuilds + 1);
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back().w, (i64)c.w);
      EXPECT_EQ(sent.back().h, (i64)c.h);
      EXPECT_GE(ui_canvas_changed_words(), 1u);
      EXPECT_EQ(element_width(0), (i64)c.w);  // the root column takes the new width
    }
    EXPECT_EQ(canvas_host_width(), cw);
    EXPECT_EQ(canvas_host_height(), ch);
  }
  r.save_png("qexapp_resized");
  Box t = rect_of(g_tile_node[0]);
  EXPECT_EQ(r.pixel(t.x + 1, t.y + 1), g_tile_colour[0]);
}

namespace {

// The diff-copy as the element layer states it: 8-byte words from the start
// of the buffer, the column of a word its offset modulo the row, a 4-byte
// tail compared alone and counted as covering every column.
struct RefDiff {
  u64 n, first, end, col_first, col_end;
};

RefDiff reference_diff(std::vector<u8>& dst, const std::vector<u8>& src, u64 width) {
  u64 count = src.size(), r = width * 4;
  RefDiff d = {0, count, 0, r, 0};
  u64 o = 0;
  for (; o + 8 <= count; o += 8) {
    if (memcmp(&dst[o], &src[o], 8) == 0) continue;
    memcpy(&dst[o], &src[o], 8);
    d.first = std::min(d.first, o);
    d.end = o + 8;
    d.col_first = std::min(d.col_first, o % r);
    d.col_end = std::max(d.col_end, o % r + 8);
    ++d.n;
  }
  if (o + 4 <= count && memcmp(&dst[o], &src[o], 4) != 0) {
    memcpy(&dst[o], &src[o], 4);
    d.first = std::min(d.first, o);
    d.end = count;
    d.col_first = 0;
    d.col_end = r;
    ++d.n;
  }
  return d;
}

}  // namespace

// Even and odd widths (whose words straddle rows), an odd pixel count (a
// 4-byte tail), and changes scattered, in runs and on row edges.
TEST(UiFrame, DiffCopyFollowsTheWordRule) {
  struct Case {
    u64 w, h;
  } sizes[] = {{100, 60}, {101, 60}, {101, 61}, {7, 9}, {64, 3}};
  for (const Case& c : sizes) {
    UiRoot r;
    ASSERT_TRUE(r.start([] {}, c.w, c.h));
    u64 count = c.w * c.h * 4;
    std::vector<u8> src(count), dst(count), ref(count);
    u32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 6; ++round) {
      for (u64 i = 0; i < count; ++i) src[i] = dst[i] = (u8)(i * 7);
      // Round 0 changes nothing, round 1 the very last pixel, the others
      // a few runs of random length.
      if (round == 1) src[count - 1] ^= 1;
      for (int k = 0; round > 1 && k < round; ++k) {
        u64 at = next() % count, len = 1 + next() % 40;
        for (u64 i = at; i < at + len && i < count; ++i) src[i] ^= 0x5A;
      }
      ref = dst;
      RefDiff want = reference_diff(ref, src, c.w);
      u64 n = host_diff_copy(dst.data(), src.data(), count);
      const CanvasHost* h = canvas_host();
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " round " + std::to_string(round));
      EXPECT_EQ(n, want.n);
      EXPECT_TRUE(dst == src);
      if (want.n == 0) continue;
      EXPECT_EQ(h->diff_first, want.first);
      EXPECT_EQ(h->diff_end, want.end);
      EXPECT_EQ(h->diff_col_first, want.col_first);
      EXPECT_EQ(h->diff_col_end, want.col_end);
    }
  }
}

// A damage-limited present copies and commits only inside the rectangles it
// is given; a change elsewhere waits for the next whole present.
TEST(UiFrame, PresentOfRectanglesCommitsOnlyThem) {
  UiRoot r("wm_log=1\n");
  ASSERT_TRUE(r.start([] {}, 100, 60));
  u32* px = canvas_host_pixels();
  px[20 * 100 + 30] ^= 0x00FFFFFFu;  // inside
  px[21 * 100 + 33] ^= 0x00FFFFFFu;  // inside
  px[50 * 100 + 90] ^= 0x00FFFFFFu;  // outside
  CanvasRect rects[] = {{25, 15, 45, 30}, {0, 0, 10, 10}};
  testing::internal::CaptureStderr();
  canvas_host_present_rects(rects, 2);
  std::vector<Box> sent = presents(testing::internal::GetCapturedStderr());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].x, 30);
  EXPECT_EQ(sent[0].y, 20);
  EXPECT_EQ(sent[0].w, 4);  // the words of pixels 30-31 and 32-33
  EXPECT_EQ(sent[0].h, 2);
  EXPECT_EQ(ui_canvas_changed_words(), 2u);
  EXPECT_EQ(r.pixel(30, 20), px[20 * 100 + 30] & 0x00FFFFFFu);

  testing::internal::CaptureStderr();
  canvas_host_present_rects(rects, 2);  // nothing changed inside
  EXPECT_TRUE(presents(testing::internal::GetCapturedStderr()).empty());

  testing::internal::CaptureStderr();
  canvas_host_present();
  sent = presents(testing::internal::GetCapturedStderr());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].x, 90);
  EXPECT_EQ(sent[0].y, 50);
}
