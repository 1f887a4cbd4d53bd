// The toolkit's per-frame layout and styling work over a full tree of 4,096
// nodes: flex layout (measure up, arrange down) of nested rows and columns
// whose leaves are text-sized and wrap, and the cascade of a full 64-rule
// sheet. Both report nodes per second.
#include <benchmark/benchmark.h>

#include "lib/qex/scene/layout/flex.h"
#include "lib/qex/scene/tree/style_rules.h"
#include "lib/qex/scene/tree/widget.h"

namespace {

// root column -> 15 wrapping rows -> 16 columns each -> 16 leaves each.
constexpr u64 ROWS = 15, COLUMNS = 16, LEAVES = 16;
// 1 + 15 + 240 + 3840 = 4096. In storage order the root is 0, the rows 1 to 15, the columns 16 to
// 255 and the leaves 256 to 4095; the loops below rely on these ranges.
constexpr u64 NODES = 1 + ROWS + ROWS * COLUMNS + ROWS * COLUMNS * LEAVES;
static_assert(NODES == 4096);

struct BenchNode {
  FlexContainer container;
  u64 first_child, child_count;  // children are consecutive
  double text_width, text_height;  // leaves only
  double measured_w, measured_h;
  Rect rect;
  u32 depth;
};

struct BenchTree {
  BenchNode nodes[NODES];
  u64 count = 0;

  // Appends without a bounds check, so a build must start from count 0 and add no more than NODES.
  // The child range is reset because the static trees are rebuilt in place.
  u64 add(i32 direction, u32 depth) {
    BenchNode& n = nodes[count];
    flex_container_init(&n.container, direction);
    n.first_child = 0;
    n.child_count = 0;
    n.text_width = n.text_height = 0;
    n.depth = depth;
    return count++;
  }
};

// Children are stored breadth-first so that each node's children sit together.
void bench_tree_build(BenchTree* t) {
  u64 root = t->add(FLEX_COLUMN, 0);
  flex_set_gap(&t->nodes[root].container, 8, 8);
  flex_set_padding(&t->nodes[root].container, 12, 12, 12, 12);
  // Taken before the rows are added, so it is the index of the first one.
  t->nodes[root].first_child = t->count;
  t->nodes[root].child_count = ROWS;
  for (u64 r = 0; r < ROWS; ++r) {
    u64 row = t->add(FLEX_ROW, 1);
    t->nodes[row].container.wrap = FLEX_WRAP;
    flex_set_gap(&t->nodes[row].container, 6, 4);
  }
  // A second loop, because adding columns while the rows were being made would break up the run of
  // rows. The reference into nodes survives add, as the array never moves.
  for (u64 r = 0; r < ROWS; ++r) {
    BenchNode& row = t->nodes[1 + r];
    row.first_child = t->count;
    row.child_count = COLUMNS;
    for (u64 c = 0; c < COLUMNS; ++c) {
      u64 col = t->add(FLEX_COLUMN, 2);
      flex_set_padding(&t->nodes[col].container, 4, 2, 4, 2);
      flex_set_justify(&t->nodes[col].container, FLEX_JUSTIFY_CENTER);
    }
  }
  u64 seed = 12345;
  for (u64 i = 1 + ROWS; i < 1 + ROWS + ROWS * COLUMNS; ++i) {
    t->nodes[i].first_child = t->count;
    t->nodes[i].child_count = LEAVES;
    for (u64 k = 0; k < LEAVES; ++k) {
      u64 leaf = t->add(FLEX_COLUMN, 3);
      // Unsigned overflow wraps, and the fixed seed gives the same widths on each build. The top
      // five bits add 0 to 31, so widths run from 22.2 to 251.6.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      u64 chars = 3 + (seed >> 59);  // 3..34 characters of about 7.4 px
      t->nodes[leaf].text_width = static_cast<double>(chars) * 7.4;
      t->nodes[leaf].text_height = 18.6;
    }
  }
}

// One set of work arrays shared by all nodes, overwritten at each container; it must hold at least
// 16 items, the largest child count.
struct Scratch {
  FlexItem items[FLEX_MAX_ITEMS];
  Rect out[FLEX_MAX_ITEMS];
  i64 sizes[FLEX_MAX_ITEMS];
  i64 frozen[FLEX_MAX_ITEMS];
};

// Fills items from the children's measured sizes, so bench_measure must have reached them first.
// Returns the child count.
u64 bench_items(const BenchTree* t, const BenchNode& n, FlexItem* items) {
  bool row = flex_is_row(&n.container);
  for (u64 k = 0; k < n.child_count; ++k) {
    const BenchNode& child = t->nodes[n.first_child + k];
    items[k] = flex_item_from_size(row, child.measured_w, child.measured_h);
    if (row && child.child_count == 0) items[k].min = 0;  // wrapping text can narrow
    // Only the columns inside the wrapping rows get flex factors, all equal, with their measured
    // main size as the base.
    if (child.depth == 2) flex_item_set_flex(&items[k], 1000, 1000, items[k].main);
  }
  return n.child_count;
}

// Children come after their parent, so a walk from the last node measures
// every child before its parent.
void bench_measure(BenchTree* t, Scratch* s) {
  // The test comes before the decrement, so the unsigned index runs from 4095 to 0 and stops
  // without wrapping.
  for (u64 i = t->count; i-- > 0;) {
    BenchNode& n = t->nodes[i];
    if (n.child_count == 0) {
      n.measured_w = n.text_width;
      n.measured_h = n.text_height;
      continue;
    }
    u64 count = bench_items(t, n, s->items);
    i64 main = flex_measure_main(&n.container, s->items, count);
    i64 cross = flex_measure_cross(&n.container, s->items, count);
    bool row = flex_is_row(&n.container);
    // Main and cross swap with direction: a column's main size is its height, a row's its width.
    n.measured_w = static_cast<double>(row ? main : cross);
    n.measured_h = static_cast<double>(row ? cross : main);
  }
}

// Walks forward, so a parent has written each child's rect before that child lays out its own
// children.
void bench_arrange(BenchTree* t, Scratch* s, Rect frame) {
  t->nodes[0].rect = frame;
  for (u64 i = 0; i < t->count; ++i) {
    BenchNode& n = t->nodes[i];
    if (n.child_count == 0) continue;
    // Built again because the shared scratch holds another container's items by now.
    u64 count = bench_items(t, n, s->items);
    flex_arrange(&n.container, s->items, count, n.rect, s->out, s->sizes, s->frozen);
    for (u64 k = 0; k < count; ++k) t->nodes[n.first_child + k].rect = s->out[k];
  }
}

void BM_FlexLayout4096(benchmark::State& state) {
  static BenchTree tree;
  // The tree is static and the library may call this function several times, so each call starts
  // the build over.
  tree.count = 0;
  bench_tree_build(&tree);
  Scratch scratch;
  Rect frame = rect_make(0, 0, 1000, 700);
  for (auto _ : state) {
    bench_measure(&tree, &scratch);
    bench_arrange(&tree, &scratch, frame);
    benchmark::DoNotOptimize(tree.nodes[NODES - 1].rect);
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * NODES));
}
BENCHMARK(BM_FlexLayout4096);

// A sheet as the element layer fills it: per-id rules, per-class rules with
// their five states, kind rules and a few descendant rules; 64 in all.
void bench_sheet_build(StyleSheet* sheet) {
  sheet->rule_count = 0;
  sheet->overflows = 0;
  StyleProps base = style_initial();
  // Ids 37 to 888 in steps of 37. Nodes carry (i % 40) * 37, so 24 of every 40 match one of these
  // rules.
  for (u32 id = 1; id <= 24; ++id)
    stylesheet_add_rule(sheet, selector_for_id(id * 37), style_with_background(base, colour_ref_rgb(id)));
  // Five classes with one plain and five state rules each make 30; with 24 id, 6 kind and 4
  // descendant rules that is 64.
  for (u32 cls = 1; cls <= 5; ++cls) {
    stylesheet_add_rule(sheet, selector_for_class(cls), style_with_radius(base, cls));
    for (u32 st = STYLE_STATE_HOVER; st <= STYLE_STATE_SELECTED; ++st)
      stylesheet_add_rule(sheet, selector_with_state(selector_for_class(cls), st),
                          style_with_background(base, colour_ref_palette(st)));
  }
  for (i32 kind = 0; kind < 6; ++kind) {
    Selector sel = selector_init();
    sel.kind = kind;
    stylesheet_add_rule(sheet, sel, style_with_padding(base, 4, 2));
  }
  // Class k + 1 under an ancestor of class 100 + k. Leaf 256 has class 2 and sits under row 1,
  // which has class 101, so k = 1 matches it.
  for (u32 k = 0; k < 4; ++k) {
    Selector sel = selector_for_class(k + 1);
    sel.has_ancestor = 1;
    sel.ancestor_class = 100 + k;
    stylesheet_add_rule(sheet, sel, style_with_text_colour(base, colour_ref_palette(k)));
  }
}

void BM_Cascade64Rules4096Nodes(benchmark::State& state) {
  static StyleSheet sheet;
  bench_sheet_build(&sheet);
  static BenchTree tree;
  tree.count = 0;
  bench_tree_build(&tree);
  // Paths of depth up to 4, as the style pass keeps them.
  static ElementPathEntry entries[NODES];
  static u64 parent[NODES];
  // The root is its own parent, so the path walk below can take its last step from node 0 without
  // leaving the array.
  parent[0] = 0;
  for (u64 i = 0; i < NODES; ++i) {
    const BenchNode& n = tree.nodes[i];
    for (u64 k = 0; k < n.child_count; ++k) parent[n.first_child + k] = i;
    bool leaf = n.child_count == 0;
    // Leaves take kinds 0 to 5, which the kind rules select; containers take 1001, which none of
    // them does.
    path_entry_init(&entries[i], leaf ? static_cast<i32>(i % 6) : 1001, static_cast<u32>(i % 40) * 37);
    path_entry_add_class(&entries[i], static_cast<u32>(i % 5) + 1);
    if (n.depth == 1) path_entry_add_class(&entries[i], 100 + static_cast<u32>(i % 4));
    path_entry_set_state(&entries[i], static_cast<u32>(i % 6));
  }
  static StyleDecl computed[NODES];
  for (auto _ : state) {
    // Ascending order matters: a parent's index is below its children's, so its style is complete
    // before they inherit from it.
    for (u64 i = 0; i < NODES; ++i) {
      ElementPathEntry path[4];
      u32 depth = tree.nodes[i].depth;
      // Fills the path from the node back to the root: for leaf 256, path[3] to path[0] are nodes
      // 256, 16, 1 and 0.
      for (u64 d = depth + 1, at = i; d-- > 0; at = parent[at]) path[d] = entries[at];
      style_decl_init(&computed[i]);
      stylesheet_cascade(&sheet, path, depth + 1, &computed[i]);
      // The root is left out, since its parent entry is itself.
      if (i != 0) style_decl_inherit(&computed[i], computed[parent[i]]);
    }
    benchmark::DoNotOptimize(computed[NODES - 1]);
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations() * NODES));
}
BENCHMARK(BM_Cascade64Rules4096Nodes);

}  // namespace
