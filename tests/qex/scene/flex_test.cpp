// Flex layout: the worked cases, a table of layouts checked against the
// yoga-layout engine (tools/flex_oracle), and the rules in which this engine
// deliberately differs from CSS flexbox, checked on their own values.
#include <gtest/gtest.h>

#include "lib/qex/scene/layout/flex.h"

namespace {

struct Layout {
  FlexItem items[FLEX_MAX_ITEMS];
  Rect out[FLEX_MAX_ITEMS];
  i64 sizes[FLEX_MAX_ITEMS];
  i64 frozen[FLEX_MAX_ITEMS];
  u64 n = 0;

  FlexItem& add(i64 main, i64 cross) {
    flex_item_init(&items[n], main, cross);
    return items[n++];
  }
  void arrange(const FlexContainer& c, Rect r) {
    for (Rect& o : out) o = rect_make(-1, -1, -1, -1);
    flex_arrange(&c, items, n, r, out, sizes, frozen);
  }
  i64 main_pos(u64 i, const FlexContainer& c) const { return flex_is_row(&c) ? out[i].x : out[i].y; }
  i64 main_size(u64 i, const FlexContainer& c) const { return flex_is_row(&c) ? out[i].w : out[i].h; }
};

FlexContainer container(i32 direction) {
  FlexContainer c;
  flex_container_init(&c, direction);
  return c;
}

// ---- The worked cases ------------------------------------------------------

TEST(FlexResolve, GrowSharesAndTheTruncationRemainder) {
  struct Case {
    i64 width;
    i64 grow[3];
    i64 expect[3];
  } cases[] = {
      {320, {1000, 0, 1000}, {110, 100, 110}},
      {401, {1, 1, 1}, {133, 133, 135}},  // 101 / 3 = 33 each, 2 left over for the last
      {300, {0, 0, 0}, {100, 100, 100}},
  };
  for (const Case& k : cases) {
    FlexContainer c = container(FLEX_ROW);
    Layout l;
    for (i64 g : k.grow) l.add(100, 10).grow = g;
    flex_resolve_line(&c, l.items, 0, 3, k.width, l.sizes, l.frozen);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.sizes[i], k.expect[i]) << "width " << k.width << " item " << i;
  }
}

TEST(FlexResolve, ShrinkIsProportionalToShrinkTimesBasis) {
  FlexContainer c = container(FLEX_ROW);
  Layout l;
  l.add(200, 10);
  l.add(100, 10);
  flex_resolve_line(&c, l.items, 0, 2, 240, l.sizes, l.frozen);
  EXPECT_EQ(l.sizes[0], 160);
  EXPECT_EQ(l.sizes[1], 80);
}

TEST(FlexResolve, AnItemAtItsMaxFreezesAndTheOthersTakeTheExcess) {
  FlexContainer c = container(FLEX_ROW);
  Layout l;
  l.add(100, 10).grow = 1;
  l.add(100, 10).grow = 1;
  l.add(100, 10).grow = 1;
  flex_item_set_limits(&l.items[0], 0, 110);
  flex_resolve_line(&c, l.items, 0, 3, 420, l.sizes, l.frozen);
  EXPECT_EQ(l.sizes[0], 110);
  EXPECT_EQ(l.frozen[0], 1);
  EXPECT_EQ(l.sizes[1] + l.sizes[2], 310);
  EXPECT_EQ(l.sizes[1], 155);
  EXPECT_EQ(l.sizes[2], 155);
}

TEST(FlexResolve, GapsAreTakenBeforeSharing) {
  FlexContainer c = container(FLEX_ROW);
  flex_set_gap(&c, 10, 0);
  Layout l;
  l.add(0, 10).grow = 1;
  l.add(0, 10).grow = 1;
  l.add(0, 10).grow = 1;
  flex_resolve_line(&c, l.items, 0, 3, 320, l.sizes, l.frozen);
  EXPECT_EQ(l.sizes[0] + l.sizes[1] + l.sizes[2], 300);
}

// Weighted items as the element layer builds them (basis 0, a weight, a
// minimum from their content): the room is shared by weight from the basis,
// and only an item whose share falls short of its minimum is held there.
TEST(FlexResolve, ItemsWithABasisBelowTheirMinimumStillShare) {
  struct Item {
    i64 basis, grow, min, max;
  };
  struct Case {
    const char* what;
    i64 width;
    u64 n;
    Item items[3];
    i64 expect[3];
  } cases[] = {
      {"equal weights, one wide content", 1000, 2, {{0, 1, 300, 0}, {0, 1, 50, 0}}, {500, 500}},
      {"weights 1 and 2 share 1:2", 900, 2, {{0, 1, 100, 0}, {0, 2, 0, 0}}, {300, 600}},
      {"a share below the minimum is held there", 900, 2, {{0, 1, 400, 0}, {0, 2, 0, 0}}, {400, 500}},
      {"a share above the maximum is cut there", 500, 2, {{0, 1, 0, 100}, {0, 1, 50, 0}}, {100, 400}},
      {"basis below min grows on to its max", 238, 2, {{80, 0, 0, 0}, {90, 2, 100, 110}}, {80, 110}},
      {"contents wider than the line stay at their minimum", 1000, 2, {{0, 1, 600, 0}, {0, 1, 600, 0}},
       {600, 600}},
      {"a fixed item and two weighted", 1000, 3, {{232, 0, 232, 0}, {0, 1, 300, 0}, {0, 1, 0, 0}},
       {232, 384, 384}},
  };
  for (const Case& k : cases) {
    FlexContainer c = container(FLEX_ROW);
    Layout l;
    for (u64 i = 0; i < k.n; ++i) {
      FlexItem& it = l.add(k.items[i].basis, 10);
      it.grow = k.items[i].grow;
      flex_item_set_limits(&it, k.items[i].min, k.items[i].max);
    }
    l.arrange(c, rect_make(0, 0, k.width, 10));
    for (u64 i = 0; i < k.n; ++i) EXPECT_EQ(l.out[i].w, k.expect[i]) << k.what << ", item " << i;
  }
}

TEST(FlexResolve, ShrinkingHoldsAnItemWhoseBasisIsBelowItsMinimum) {
  FlexContainer c = container(FLEX_ROW);
  Layout l;
  l.add(0, 10).grow = 1;
  flex_item_set_limits(&l.items[0], 300, 0);
  l.add(200, 10);
  flex_resolve_line(&c, l.items, 0, 2, 400, l.sizes, l.frozen);
  EXPECT_EQ(l.sizes[0], 300);
  EXPECT_EQ(l.frozen[0], 1);
  EXPECT_EQ(l.sizes[1], 100);
}

TEST(FlexJustify, OffsetsAndSpacing) {
  struct Case {
    i32 justify;
    i64 free;
    u64 count;
    i64 offset, spacing;
  } cases[] = {
      {FLEX_JUSTIFY_START, 100, 2, 0, 0},         {FLEX_JUSTIFY_END, 100, 2, 100, 0},
      {FLEX_JUSTIFY_CENTER, 101, 2, 50, 0},       {FLEX_JUSTIFY_SPACE_BETWEEN, 100, 1, 0, 0},
      {FLEX_JUSTIFY_SPACE_BETWEEN, 100, 3, 0, 50}, {FLEX_JUSTIFY_SPACE_AROUND, 100, 2, 25, 50},
      {FLEX_JUSTIFY_SPACE_EVENLY, 100, 3, 25, 25}, {FLEX_JUSTIFY_END, -5, 2, 0, 0},
      {FLEX_JUSTIFY_SPACE_AROUND, 0, 2, 0, 0},     {9, 100, 2, 0, 0},  // unknown acts as start
  };
  for (const Case& k : cases) {
    EXPECT_EQ(flex_justify_offset(k.justify, k.free, k.count), k.offset) << "justify " << k.justify;
    EXPECT_EQ(flex_justify_spacing(k.justify, k.free, k.count), k.spacing) << "justify " << k.justify;
  }
}

TEST(FlexAlignContent, LeadingBetweenAndStretch) {
  struct Case {
    i32 mode;
    i64 free;
    i64 leading, between;
    i64 cross[3];
  } cases[] = {
      {FLEX_CONTENT_START, 10, 0, 0, {20, 20, 20}},         {FLEX_CONTENT_END, 10, 10, 0, {20, 20, 20}},
      {FLEX_CONTENT_CENTER, 11, 5, 0, {20, 20, 20}},        {FLEX_CONTENT_STRETCH, 10, 0, 0, {23, 23, 24}},
      {FLEX_CONTENT_SPACE_BETWEEN, 10, 0, 5, {20, 20, 20}}, {FLEX_CONTENT_SPACE_AROUND, 12, 2, 4, {20, 20, 20}},
      {FLEX_CONTENT_SPACE_EVENLY, 12, 3, 3, {20, 20, 20}},  {FLEX_CONTENT_STRETCH, 0, 0, 0, {20, 20, 20}},
  };
  for (const Case& k : cases) {
    i64 cross[3] = {20, 20, 20};
    i64 leading = -1, between = -1;
    flex_align_content(k.mode, 3, k.free, cross, &leading, &between);
    EXPECT_EQ(leading, k.leading) << "mode " << k.mode;
    EXPECT_EQ(between, k.between) << "mode " << k.mode;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cross[i], k.cross[i]) << "mode " << k.mode << " line " << i;
  }
}

TEST(FlexArrange, StretchAndCentreWithoutWrapping) {
  FlexContainer c = container(FLEX_ROW);
  flex_set_padding(&c, 5, 5, 5, 5);
  Layout l;
  l.add(50, 10);
  l.add(50, 15);
  flex_item_set_align(&l.items[1], FLEX_ALIGN_CENTER);
  l.arrange(c, rect_make(0, 0, 200, 30));  // inner cross 20
  EXPECT_EQ(l.out[0].y, 5);
  EXPECT_EQ(l.out[0].h, 20);
  EXPECT_EQ(l.out[1].y, 7);  // (20 - 15) / 2 = 2 below the line start
  EXPECT_EQ(l.out[1].h, 15);
}

TEST(FlexArrange, WrappingLinesAndReversedStacking) {
  for (i32 wrap : {FLEX_WRAP, FLEX_WRAP_REVERSE}) {
    FlexContainer c = container(FLEX_ROW);
    c.wrap = wrap;
    c.align_content = FLEX_CONTENT_START;
    flex_set_gap(&c, 10, 0);
    flex_set_align_items(&c, FLEX_ALIGN_START);
    Layout l;
    for (int i = 0; i < 3; ++i) l.add(60, 20);
    l.arrange(c, rect_make(0, 0, 130, 100));
    i64 first_line = wrap == FLEX_WRAP ? 0 : 20;
    i64 second_line = wrap == FLEX_WRAP ? 20 : 0;
    EXPECT_EQ(l.out[0].x, 0);
    EXPECT_EQ(l.out[1].x, 70);
    EXPECT_EQ(l.out[2].x, 0);
    EXPECT_EQ(l.out[0].y, first_line) << "wrap " << wrap;
    EXPECT_EQ(l.out[1].y, first_line) << "wrap " << wrap;
    EXPECT_EQ(l.out[2].y, second_line) << "wrap " << wrap;
    EXPECT_EQ(flex_measure_cross_wrapped(&c, l.items, 3, 130), 40);
  }
}

TEST(FlexArrange, ReversedDirectionEndsAtTheMainEnd) {
  FlexContainer c = container(FLEX_ROW_REVERSE);
  Layout l;
  l.add(50, 10);
  l.add(30, 10);
  l.arrange(c, rect_make(0, 0, 200, 10));
  EXPECT_EQ(l.out[0].x, 150);
  EXPECT_EQ(l.out[0].w, 50);
  EXPECT_EQ(l.out[1].x, 120);
  EXPECT_EQ(l.out[1].w, 30);
}

TEST(FlexArrange, ZeroItemsWriteNothing) {
  FlexContainer c = container(FLEX_COLUMN);
  flex_set_padding(&c, 1, 2, 3, 4);
  flex_set_gap(&c, 7, 7);
  Layout l;
  l.out[0] = rect_make(9, 9, 9, 9);
  flex_arrange(&c, l.items, 0, rect_make(0, 0, 100, 100), l.out, l.sizes, l.frozen);
  EXPECT_EQ(l.out[0].x, 9);
  EXPECT_EQ(flex_measure_main(&c, l.items, 0), 6);
  EXPECT_EQ(flex_measure_cross(&c, l.items, 0), 4);
}

TEST(FlexMeasure, MainCrossAndWrappedCross) {
  FlexContainer c = container(FLEX_ROW);
  flex_set_gap(&c, 4, 6);
  flex_set_padding(&c, 1, 2, 3, 4);
  Layout l;
  l.add(30, 10);
  l.add(40, 25);
  l.add(50, 5);
  flex_item_set_limits(&l.items[2], 0, 45);
  EXPECT_EQ(flex_measure_main(&c, l.items, 3), 30 + 40 + 45 + 8 + 4);
  EXPECT_EQ(flex_measure_cross(&c, l.items, 3), 25 + 6);
  EXPECT_EQ(flex_measure_cross_wrapped(&c, l.items, 3, 1000), 25 + 6);  // no wrap: one line
  c.wrap = FLEX_WRAP;
  // Inner 76: [30 40] [45] -> 25 + 6 gap + 5
  EXPECT_EQ(flex_measure_cross_wrapped(&c, l.items, 3, 80), 25 + 6 + 5 + 6);
}

TEST(FlexItemSetUp, FromSizeCeilAndClamp) {
  FlexItem row = flex_item_from_size(true, 10.2, 5.0);
  EXPECT_EQ(row.main, 11);
  EXPECT_EQ(row.cross, 5);
  EXPECT_EQ(row.min, 11);
  EXPECT_EQ(row.shrink, 1000);
  FlexItem col = flex_item_from_size(false, 10.2, 5.0);
  EXPECT_EQ(col.main, 5);
  EXPECT_EQ(col.cross, 11);
  EXPECT_EQ(flex_ceil(-3.5), 0);
  EXPECT_EQ(flex_ceil(0.0), 0);
  EXPECT_EQ(flex_ceil(2.0), 2);
  EXPECT_EQ(flex_ceil(2.0001), 3);

  FlexItem it;
  flex_item_init(&it, 0, 0);
  flex_item_set_limits(&it, 20, 0);
  EXPECT_EQ(flex_item_clamp(&it, 5), 20);
  EXPECT_EQ(flex_item_clamp(&it, 500), 500);  // max 0: no upper bound
  flex_item_set_limits(&it, -10, 0);
  EXPECT_EQ(flex_item_clamp(&it, -5), 0);  // never negative
}

TEST(FlexContainerSetUp, InitialValuesAndAxes) {
  FlexContainer c;
  flex_container_init(&c, FLEX_COLUMN_REVERSE);
  EXPECT_EQ(c.justify, FLEX_JUSTIFY_START);
  EXPECT_EQ(c.align_items, FLEX_ALIGN_STRETCH);
  EXPECT_EQ(c.align_content, FLEX_CONTENT_STRETCH);
  EXPECT_EQ(c.wrap, FLEX_NO_WRAP);
  EXPECT_FALSE(flex_is_row(&c));
  EXPECT_TRUE(flex_is_reverse(&c));
  EXPECT_EQ(flex_inner_main(&c, rect_make(0, 0, 10, 10)), 10);
  flex_set_padding(&c, 0, 8, 0, 8);
  EXPECT_EQ(flex_inner_main(&c, rect_make(0, 0, 10, 10)), -6);
}

// ---- Against yoga-layout -----------------------------------------------------

struct OracleItem {
  i64 main, cross, grow, shrink, min, max;
  i32 align_self;
  i64 x, y, w, h;
};
struct OracleCase {
  const char* feature;
  i32 direction, justify, align_items, align_content, wrap;
  i64 gap_main, gap_cross;
  i64 pad[4];
  i64 width, height;
  u64 count;
  OracleItem items[8];
};
const OracleCase ORACLE[] = {
#include "flex_yoga_oracle.inc"
};

TEST(FlexOracle, AgreesWithYogaWhereTheRulesAgree) {
  // The container sits away from the origin; yoga's positions are relative.
  constexpr i64 OX = 13, OY = 7;
  for (u64 k = 0; k < std::size(ORACLE); ++k) {
    const OracleCase& o = ORACLE[k];
    FlexContainer c;
    flex_container_init(&c, o.direction);
    flex_set_justify(&c, o.justify);
    flex_set_align_items(&c, o.align_items);
    c.align_content = o.align_content;
    c.wrap = o.wrap;
    flex_set_gap(&c, o.gap_main, o.gap_cross);
    flex_set_padding(&c, o.pad[0], o.pad[1], o.pad[2], o.pad[3]);
    Layout l;
    for (u64 i = 0; i < o.count; ++i) {
      const OracleItem& it = o.items[i];
      FlexItem& item = l.add(it.main, it.cross);
      flex_item_set_flex(&item, it.grow, it.shrink, it.main);
      flex_item_set_limits(&item, it.min, it.max);
      flex_item_set_align(&item, it.align_self);
    }
    l.arrange(c, rect_make(OX, OY, o.width, o.height));
    for (u64 i = 0; i < o.count; ++i) {
      const OracleItem& it = o.items[i];
      const Rect& r = l.out[i];
      EXPECT_TRUE(r.x == it.x + OX && r.y == it.y + OY && r.w == it.w && r.h == it.h)
          << "case " << k << " (" << o.feature << ") item " << i << ": got " << r.x - OX << "," << r.y - OY << " "
          << r.w << "x" << r.h << ", yoga " << it.x << "," << it.y << " " << it.w << "x" << it.h;
    }
  }
}

// ---- Where this engine differs from CSS flexbox ----------------------------
// Each rule below is deliberate and is kept out of the oracle table:
//  1. integer shares, with what truncation loses given to the last unfrozen item;
//  2. a measured item's minimum is its measured main size (CSS: 0 or min-content);
//  3. a positive max wins over a larger min (CSS: min wins);
//  4. negative free space is never shifted by justify (CSS centres overflow);
//  5. reversed wrapping stacks the last line first from the cross start and
//     keeps each line's items aligned as usual (CSS flips the cross axis);
//  6. an item of main size 0 starting a line takes no gap before the next;
//  7. align_items 0 and unknown values act as start; unknown justify as start;
//  8. baseline alignment uses the baselines the caller gives;
//  9. lines that overflow the cross space are not shifted by align_content.

TEST(FlexDifferences, TruncationRemainderGoesToTheLastUnfrozenItem) {
  FlexContainer c = container(FLEX_ROW);
  Layout l;
  for (int i = 0; i < 3; ++i) l.add(100, 10).grow = 1;
  flex_item_set_limits(&l.items[2], 0, 100);  // the last item cannot grow
  l.arrange(c, rect_make(0, 0, 401, 10));
  // Pass 1: 33 each, the third clamps back to 100 and freezes. Pass 2: 35 over
  // two items, 17 each, and the 1 truncation lost goes to item 1.
  EXPECT_EQ(l.out[0].w, 150);
  EXPECT_EQ(l.out[1].w, 151);
  EXPECT_EQ(l.out[2].w, 100);
  EXPECT_EQ(l.out[2].x, 301);
}

TEST(FlexDifferences, MeasuredItemsDoNotShrinkBelowTheirContent) {
  for (i32 dir : {FLEX_ROW, FLEX_ROW_REVERSE}) {
    FlexContainer c = container(dir);
    Layout l;
    l.items[l.n++] = flex_item_from_size(true, 80, 10);
    l.items[l.n++] = flex_item_from_size(true, 80, 10);
    l.arrange(c, rect_make(0, 0, 100, 10));
    EXPECT_EQ(l.out[0].w, 80);
    EXPECT_EQ(l.out[1].w, 80);
    if (dir == FLEX_ROW) {
      EXPECT_EQ(l.out[1].x, 80);  // runs past the main end
    } else {
      EXPECT_EQ(l.out[0].x, 20);
      EXPECT_EQ(l.out[1].x, -60);  // runs past the main start
    }
  }
}

TEST(FlexDifferences, MaxWinsOverMin) {
  FlexItem it;
  flex_item_init(&it, 40, 10);
  flex_item_set_limits(&it, 50, 30);
  EXPECT_EQ(flex_item_clamp(&it, 40), 30);
  FlexContainer c = container(FLEX_ROW);
  Layout l;
  l.items[l.n++] = it;
  l.arrange(c, rect_make(0, 0, 100, 10));
  EXPECT_EQ(l.out[0].w, 30);
}

TEST(FlexDifferences, OverflowIsNotShiftedByJustify) {
  for (i32 justify : {FLEX_JUSTIFY_END, FLEX_JUSTIFY_CENTER, FLEX_JUSTIFY_SPACE_AROUND, FLEX_JUSTIFY_SPACE_EVENLY}) {
    FlexContainer c = container(FLEX_ROW);
    flex_set_justify(&c, justify);
    Layout l;
    l.add(80, 10).min = 80;
    l.add(80, 10).min = 80;
    l.arrange(c, rect_make(10, 0, 100, 10));
    EXPECT_EQ(l.out[0].x, 10) << "justify " << justify;
    EXPECT_EQ(l.out[1].x, 90) << "justify " << justify;
  }
}

TEST(FlexDifferences, ReversedWrapAlignsItemsToTheLineStart) {
  FlexContainer c = container(FLEX_ROW);
  c.wrap = FLEX_WRAP_REVERSE;
  c.align_content = FLEX_CONTENT_START;
  flex_set_align_items(&c, FLEX_ALIGN_START);
  Layout l;
  l.add(60, 30);
  l.add(60, 10);
  l.add(60, 20);
  l.arrange(c, rect_make(0, 0, 130, 200));
  // Lines [0 1] (cross 30) and [2] (cross 20); the second is placed first.
  EXPECT_EQ(l.out[2].y, 0);
  EXPECT_EQ(l.out[0].y, 20);
  EXPECT_EQ(l.out[1].y, 20);  // start of its line, not its end
}

TEST(FlexDifferences, AZeroLengthItemTakesNoGap) {
  FlexContainer c = container(FLEX_ROW);
  c.wrap = FLEX_WRAP;
  c.align_content = FLEX_CONTENT_START;
  flex_set_gap(&c, 10, 0);
  flex_set_align_items(&c, FLEX_ALIGN_START);
  Layout l;
  l.add(0, 10);
  l.add(50, 10);
  l.add(50, 10);
  l.arrange(c, rect_make(0, 0, 50, 100));
  // The empty item leaves the line at length 0, so the next item joins it
  // without a gap; the third starts the second line.
  EXPECT_EQ(l.out[1].y, 0);
  EXPECT_EQ(l.out[2].y, 10);
}

TEST(FlexDifferences, UnknownAlignmentsActAsStart) {
  for (i32 align : {i32{FLEX_ALIGN_AUTO}, 7, -1}) {
    FlexContainer c = container(FLEX_COLUMN);
    flex_set_align_items(&c, align);
    flex_set_justify(&c, 6);
    Layout l;
    l.add(20, 30);
    l.arrange(c, rect_make(0, 0, 100, 100));
    EXPECT_EQ(l.out[0].x, 0) << "align " << align;
    EXPECT_EQ(l.out[0].w, 30) << "align " << align;
    EXPECT_EQ(l.out[0].y, 0) << "align " << align;
  }
}

TEST(FlexDifferences, BaselineAlignmentUsesTheGivenBaselines) {
  FlexContainer c = container(FLEX_ROW);
  flex_set_align_items(&c, FLEX_ALIGN_BASELINE);
  Layout l;
  l.add(20, 30).baseline = 24;
  l.add(20, 12).baseline = 9;
  l.add(20, 10).align_self = FLEX_ALIGN_END;
  l.arrange(c, rect_make(0, 5, 100, 40));
  EXPECT_EQ(l.out[0].y, 5);
  EXPECT_EQ(l.out[1].y, 5 + 24 - 9);
  EXPECT_EQ(l.out[2].y, 5 + 40 - 10);
}

TEST(FlexDifferences, OverflowingLinesAreNotShiftedByAlignContent) {
  for (i32 mode : {i32{FLEX_CONTENT_END}, i32{FLEX_CONTENT_CENTER}, i32{FLEX_CONTENT_SPACE_AROUND}}) {
    FlexContainer c = container(FLEX_ROW);
    c.wrap = FLEX_WRAP;
    c.align_content = mode;
    flex_set_align_items(&c, FLEX_ALIGN_START);
    Layout l;
    l.add(60, 40);
    l.add(60, 40);
    l.arrange(c, rect_make(0, 0, 100, 50));  // two lines of 40 in 50
    EXPECT_EQ(l.out[0].y, 0) << "mode " << mode;
    EXPECT_EQ(l.out[1].y, 40) << "mode " << mode;
  }
}

}  // namespace
