// The measure, style and arrange cache: its hashing, its hits on an identical
// rebuild, and a randomised comparison with full passes after random edits.
#include <gtest/gtest.h>

#include <random>

#include "lib/qex/scene/layout/measure_cache.h"
#include "tests/qex/scene/scene_test_util.h"

namespace {

// The length is mixed in first, then each full 8-byte word, then one tail word holding the
// leftover bytes with the first byte lowest: 1, 2, 3 becomes 0x030201. Mixing the length keeps
// inputs that differ only in trailing zero bytes apart.
TEST(MeasureCache, HashBytesPacksTheTailLittleEndian) {
  const u8 three[] = {1, 2, 3};
  const u8 eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
  u64 seed = 99;
  // A null pointer stops the hash after the length, even though the length given is 3.
  EXPECT_EQ(cache_hash_bytes(seed, nullptr, 3), cache_mix(seed, 3));
  EXPECT_EQ(cache_hash_bytes(seed, three, 3), cache_mix(cache_mix(seed, 3), 0x030201));
  // A length that is a multiple of 8 still mixes in an empty tail of 0.
  EXPECT_EQ(cache_hash_bytes(seed, eight, 8), cache_mix(cache_mix(cache_mix(seed, 8), 0x0807060504030201ull), 0));
  // The mix itself: t ^ (t >> 29) with t = (a ^ v) * the golden-ratio constant.
  u64 t = (5ull ^ 9ull) * 0x9e3779b97f4a7c15ull;
  EXPECT_EQ(cache_mix(5, 9), t ^ (t >> 29));
  double x = 1.5;
  // The double is hashed by its IEEE bit pattern: 1.5 has sign 0, exponent field 0x3FF and the top
  // fraction bit set, which gives 0x3FF8 followed by zeros.
  EXPECT_EQ(cache_mix_double(5, x), cache_mix(5, 0x3FF8000000000000ull));
}

// A tree description that random edits change and both trees are built from.
struct Spec {
  // Index into World::specs. build() passes it on as a scene node index, so specs must be added in
  // order with parents first.
  u64 parent;
  u32 kind;
  int text;  // -1 none
  u32 cls;
  double fw, fh;
  u64 grow;
  i64 basis;
  u64 max_lines;
  // Starts false in every spec; only edit() flips it.
  bool hover;
  i32 direction;
};

const char* const TEXTS[] = {"Wi-Fi", "Bluetooth devices nearby", "Display brightness and colour",
                             "A longer sentence that needs to wrap over two or three lines of a narrow column", "OK"};

// Holds the one description that build() turns into a tree. The same seed replays the same specs
// and edits, so a failure can be repeated from its seed and frame number.
struct World {
  std::vector<Spec> specs;
  std::mt19937 rng;
  explicit World(u32 seed) : rng(seed) {
    // The root must be a box: spec 1 can only draw parent 0, and the parent loop in random_spec()
    // ends only when it meets a box.
    specs.push_back({SCENE_NONE, SCENE_BOX, -1, 0, 0, 0, 0, -1, 0, false, FLEX_COLUMN});
    for (int i = 1; i < 120; ++i) specs.push_back(random_spec(i));
  }
  // Gives 0 to n - 1, as the distribution includes both ends. n must be at least 1, since n - 1
  // would wrap at 0.
  u64 pick(u64 n) { return std::uniform_int_distribution<u64>(0, n - 1)(rng); }
  Spec random_spec(u64 index) {
    Spec s{};
    // Parents are earlier boxes.
    do s.parent = pick(index); while (specs[s.parent].kind != SCENE_BOX);
    u64 k = pick(4);
    // One quarter boxes, one quarter widgets and half text nodes, as k of 2 and 3 both give text.
    s.kind = k == 0 ? SCENE_BOX : k == 1 ? SCENE_WIDGET : SCENE_TEXT;
    s.text = s.kind == SCENE_BOX ? -1 : int(pick(5));
    s.cls = u32(pick(4));
    s.fw = pick(4) == 0 ? double(20 + pick(200)) : 0;
    s.fh = pick(4) == 0 ? double(10 + pick(40)) : 0;
    s.grow = pick(3) == 0 ? 1000 : 0;
    // A basis of 0 can be drawn too and is a different input from -1.
    s.basis = pick(5) == 0 ? i64(pick(60)) : -1;
    s.max_lines = s.kind == SCENE_TEXT && pick(3) == 0 ? 1 + pick(3) : 0;
    s.direction = pick(2) ? FLEX_ROW : FLEX_COLUMN;
    return s;
  }
  // Changes at most one property of one spec. Kind and parent are left alone, so the tree keeps
  // its shape and node count from frame to frame.
  void edit() {
    // The added 1 skips the root: with 120 specs the index runs from 1 to 119.
    Spec& s = specs[1 + pick(specs.size() - 1)];
    switch (pick(7)) {
      // The draw can return the text already there, which makes this an unchanged frame as well.
      case 0: s.text = s.kind == SCENE_BOX ? -1 : int(pick(5)); break;
      case 1: s.fh = pick(2) ? double(10 + pick(40)) : 0; break;
      case 2: s.cls = u32(pick(4)); break;
      case 3: s.hover = !s.hover; break;
      case 4: s.grow = s.grow ? 0 : 1000; break;
      case 5: s.direction = s.direction == FLEX_ROW ? FLEX_COLUMN : FLEX_ROW; break;
      default: break;  // an unchanged frame
    }
  }
  // Rebuilds the whole tree from the specs. It returns void because ASSERT_NE needs that; on
  // failure it leaves only build(), so callers have to check for it.
  void build(SceneTree* t) const {
    scene_reset(t);
    for (const Spec& s : specs) {
      u64 n = scene_add(t, s.parent, s.kind);
      ASSERT_NE(n, SCENE_NONE);
      if (s.kind == SCENE_BOX) scene_set_layout(t, n, s.direction, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
      if (s.text >= 0) scene_set_text(t, n, bytes(TEXTS[s.text]), std::strlen(TEXTS[s.text]));
      if (s.cls) scene_add_class(t, n, s.cls);
      scene_set_fixed_size(t, n, s.fw, s.fh);
      scene_set_flex(t, n, s.grow, 1000);
      scene_set_basis(t, n, s.basis);
      scene_set_max_lines(t, n, s.max_lines);
      scene_set_gap(t, n, 4, 2);
      scene_set_padding(t, n, 3, 2, 3, 2);
      widget_set_hover(scene_widget(t, n), s.hover);
    }
  }
};

// Refills the same sheet object from empty. The variant changes just the class 1 font size, 18 or
// 19, so a cache that looked only at the sheet's address or rule count would return stale styles.
void fill_sheet(StyleSheet* sheet, u32 variant) {
  sheet->rule_count = 0;
  stylesheet_add_rule(sheet, selector_for_class(1), style_with_font(style_initial(), 0, 18 + variant));
  stylesheet_add_rule(sheet, selector_for_class(2), style_with_padding(style_initial(), 6, 4));
  stylesheet_add_rule(sheet, selector_with_state(selector_for_class(3), STYLE_STATE_HOVER),
                      style_with_padding(style_initial(), 9, 9));
  stylesheet_add_rule(sheet, selector_init(), style_with_font(style_initial(), 0, 13));
}

// Compares results exactly, with no tolerance, because a cached value must equal the computed one
// bit for bit. A failed ASSERT returns from this function only.
void expect_same(SceneTree* a, SceneTree* b, int frame) {
  // Equal counts come first so that index i is valid in both trees below.
  ASSERT_EQ(a->node_count, b->node_count);
  for (u64 i = 0; i < a->node_count; ++i) {
    const SceneNode* x = scene_node(a, i);
    const SceneNode* y = scene_node(b, i);
    ASSERT_EQ(rect_of(a, i), rect_of(b, i)) << "frame " << frame << " node " << i;
    ASSERT_EQ(x->measured_width, y->measured_width) << frame << " " << i;
    ASSERT_EQ(x->measured_height, y->measured_height) << frame << " " << i;
    ASSERT_EQ(x->line_count, y->line_count) << frame << " " << i;
    ASSERT_EQ(x->wrap_width, y->wrap_width) << frame << " " << i;
    ASSERT_EQ(x->computed.props.set_bits, y->computed.props.set_bits) << frame << " " << i;
    ASSERT_EQ(x->computed.props.font_size, y->computed.props.font_size) << frame << " " << i;
    ASSERT_EQ(x->computed.props.padding_x, y->computed.props.padding_x) << frame << " " << i;
    ASSERT_EQ(x->widget.x, y->widget.x) << frame << " " << i;
    ASSERT_EQ(x->widget.y, y->widget.y) << frame << " " << i;
    ASSERT_EQ(x->widget.line_count, y->widget.line_count) << frame << " " << i;
  }
}

// One cache serves all three seeds, so later worlds also run against entries left by earlier ones.
TEST(MeasureCache, SameResultsAsFullPassesAfterRandomEdits) {
  auto h = make_harness(1000, 700);
  auto sheet = make_sheet();
  auto cached = std::make_unique<SceneTree>();
  auto plain = std::make_unique<SceneTree>();
  scene_init(cached.get());
  scene_init(plain.get());
  MeasureCache cache;
  cache_init(&cache);
  // Only this tree uses the cache; the plain one computes everything and is the reference.
  scene_set_measure_cache(cached.get(), &cache);
  for (u32 seed : {1u, 2u, 3u}) {
    World world(seed);
    for (int frame = 0; frame < 60; ++frame) {
      if (frame) world.edit();
      // Frames 19, 39 and 59 use the larger font and the frame after 19 and 39 goes back, so both
      // a changed and a restored sheet are met.
      fill_sheet(sheet.get(), frame % 20 == 19 ? 1 : 0);
      world.build(cached.get());
      world.build(plain.get());
      harness_render(h.get(), cached.get(), sheet.get());
      harness_render(h.get(), plain.get(), sheet.get());
      expect_same(cached.get(), plain.get(), frame);
      // Stops here because a fatal failure inside build() or expect_same() does not end the test
      // by itself.
      if (HasFatalFailure()) return;
    }
  }
  // The cache did answer.
  EXPECT_GT(cache.style_hits, 0u);
  EXPECT_GT(cache.measure_hits, 0u);
  EXPECT_GT(cache.subtree_hits, 0u);
  EXPECT_GT(cache.arrange_hits, 0u);
}

// One tree with a cache attached, rendered headless.
struct CachedTree : ::testing::Test {
  std::unique_ptr<SceneHarness> h = make_harness(400, 300);
  std::unique_ptr<StyleSheet> sheet = make_sheet();
  SceneTree t;
  MeasureCache cache;
  void SetUp() override {
    scene_init(&t);
    cache_init(&cache);
    // Attached once. The tests rebuild the tree through scene_reset() and still expect hits, so a
    // reset must keep this pointer.
    scene_set_measure_cache(&t, &cache);
  }
};

TEST_F(CachedTree, IdenticalRebuildHitsEverywhere) {
  fill_sheet(sheet.get(), 0);
  World world(7);
  for (Spec& s : world.specs) s.max_lines = 0;  // no wrap passes, one arrange per frame
  world.build(&t);
  harness_render(h.get(), &t, sheet.get());
  u64 leaves = 0, containers = 0;
  // The conditional picks which counter is incremented: nodes with children count as containers,
  // the others as leaves.
  for (u64 i = 0; i < t.node_count; ++i) (scene_node(&t, i)->child_count ? containers : leaves) += 1;
  // A copy of the struct, used only as a snapshot of the counters.
  MeasureCache before = cache;
  world.build(&t);
  harness_render(h.get(), &t, sheet.get());
  EXPECT_EQ(cache.style_hits - before.style_hits, t.node_count);
  EXPECT_EQ(cache.style_misses, before.style_misses);
  EXPECT_EQ(cache.measure_hits - before.measure_hits, leaves);
  EXPECT_EQ(cache.subtree_hits - before.subtree_hits, containers);
  EXPECT_EQ(cache.arrange_hits - before.arrange_hits, 1u);  // the root; its subtree is moved
}

// A move by whole pixels reuses the arranged subtree and shifts it: from origin 0, 0 to 7, 3 the
// child lands at 7, 3. The move to 7.5 changes the fraction, so the hit count stays where it was.
TEST_F(CachedTree, HalfPixelMoveMissesTheArrangeCache) {
  u64 root = scene_add_box(&t, SCENE_NONE, 0, FLEX_COLUMN, 0, 0);
  u64 child = scene_add(&t, root, SCENE_BOX);
  scene_set_fixed_size(&t, child, 10, 10);
  scene_render(&t, &h->pc, sheet.get(), 0, 0, 100, 100);
  u64 hits = cache.arrange_hits;
  scene_render(&t, &h->pc, sheet.get(), 7, 3, 100, 100);
  EXPECT_EQ(cache.arrange_hits, hits + 1);
  EXPECT_EQ(rect_of(&t, child), (RectD{7, 3, 10, 10}));
  scene_render(&t, &h->pc, sheet.get(), 7.5, 3, 100, 100);
  EXPECT_EQ(cache.arrange_hits, hits + 1);
}

TEST_F(CachedTree, NoCacheMovesNoCounter) {
  scene_set_measure_cache(&t, nullptr);
  World world(3);
  world.build(&t);
  harness_render(h.get(), &t, sheet.get());
  EXPECT_EQ(cache.style_hits + cache.style_misses + cache.measure_hits + cache.measure_misses + cache.arrange_misses, 0u);
  // Neither cache_init() nor a render without the cache allocates the table.
  EXPECT_EQ(cache.entries, nullptr);
}

}  // namespace
