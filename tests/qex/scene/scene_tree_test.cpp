// Building and reading the scene tree: links, capacity, setters, lookups.
#include <gtest/gtest.h>

#include "lib/qex/scene/tree/scene.h"

namespace {

// Initialises the tree on construction, so node indices start at 0 in every test.
struct Tree {
  SceneTree t;
  Tree() { scene_init(&t); }
};

// Walks the children of a node by the sibling links.
std::vector<u64> children(SceneTree* t, u64 n) {
  std::vector<u64> out;
  for (u64 c = scene_node(t, n)->first_child; c != SCENE_NONE; c = scene_node(t, c)->next_sibling) out.push_back(c);
  return out;
}

TEST(SceneTree, AddLinksChildrenInOrder) {
  Tree tr;
  SceneTree* t = &tr.t;
  u64 root = scene_add_box(t, SCENE_NONE, 7, FLEX_ROW, FLEX_JUSTIFY_CENTER, FLEX_ALIGN_CENTER);
  u64 a = scene_add(t, root, SCENE_TEXT);
  u64 b = scene_add(t, root, SCENE_WIDGET);
  u64 a1 = scene_add(t, a, SCENE_BOX);
  EXPECT_EQ(root, 0u);
  EXPECT_EQ(scene_root(t), 0u);
  EXPECT_EQ(children(t, root), (std::vector<u64>{a, b}));
  EXPECT_EQ(children(t, a), (std::vector<u64>{a1}));
  EXPECT_EQ(scene_node(t, root)->child_count, 2u);
  EXPECT_EQ(scene_parent(t, a1), a);
  // Each node has a widget at the same index. A text node's widget starts as a label, and a widget
  // node's as a plain box until it is given another type.
  EXPECT_EQ(scene_widget(t, a)->type, u32(WIDGET_LABEL));
  EXPECT_EQ(scene_widget(t, b)->type, u32(WIDGET_BOX));
  EXPECT_TRUE(scene_has_class(t, root, 7));
  EXPECT_EQ(scene_node(t, root)->container.direction, FLEX_ROW);
  EXPECT_EQ(scene_node(t, root)->container.justify, FLEX_JUSTIFY_CENTER);
}

TEST(SceneTree, UnlinkedNodes) {
  Tree tr;
  SceneTree* t = &tr.t;
  scene_add(t, SCENE_NONE, SCENE_BOX);
  // A second node without a parent takes a slot but does not replace the root, and it hangs under
  // nothing.
  u64 second = scene_add(t, SCENE_NONE, SCENE_BOX);
  // Two nodes exist, so this add returns 2, the very parent it names. The parent field keeps the
  // number given, but no child link is made, which avoids a cycle in the sibling walk. The same
  // holds for index 9, which does not exist yet.
  u64 self = scene_add(t, 2, SCENE_BOX);  // its own index as parent
  u64 ahead = scene_add(t, 9, SCENE_BOX);
  EXPECT_EQ(scene_root(t), 0u);
  EXPECT_EQ(scene_node_count(t), 4u);
  EXPECT_EQ(scene_node(t, 0)->child_count, 0u);
  EXPECT_EQ(scene_parent(t, second), SCENE_NONE);
  EXPECT_EQ(scene_parent(t, self), 2u);
  EXPECT_EQ(scene_node(t, self)->first_child, SCENE_NONE);
  EXPECT_EQ(scene_parent(t, ahead), 9u);
}

TEST(SceneTree, CapacityRefusesTheNextAddAndKeepsTheTree) {
  Tree tr;
  SceneTree* t = &tr.t;
  u64 root = scene_add(t, SCENE_NONE, SCENE_BOX);
  for (u64 i = 1; i < SCENE_MAX_NODES; ++i) {
    // Forms a tree with four children per node: node p holds 4p + 1 to 4p + 4, so a parent always
    // exists before its children. Node 1023 would hold 4093 to 4096, and the last of these is past
    // the end.
    u64 n = scene_add(t, (i - 1) / 4, i % 2 ? SCENE_TEXT : SCENE_WIDGET);
    ASSERT_EQ(n, i);
    scene_set_id(t, n, u32(i));
  }
  EXPECT_EQ(scene_add(t, root, SCENE_BOX), SCENE_NONE);
  EXPECT_EQ(scene_add_box(t, root, 1, 0, 0, 0), SCENE_NONE);
  // Each refused call counts once, whichever of the two add functions was used.
  EXPECT_EQ(t->add_failures, 2u);
  EXPECT_EQ(scene_node_count(t), SCENE_MAX_NODES);
  // Every node keeps its links and id.
  u64 linked = 0;
  for (u64 i = 0; i < SCENE_MAX_NODES; ++i) {
    EXPECT_EQ(scene_id(t, i), u32(i));
    linked += scene_node(t, i)->child_count;
  }
  // Every node but the root is the child of exactly one other, so the child counts add up to one
  // less than the number of nodes.
  EXPECT_EQ(linked, SCENE_MAX_NODES - 1);
  EXPECT_EQ(children(t, 1023).size(), 3u);  // 4093..4095
  EXPECT_EQ(scene_find_id(t, 4095), 4095u);
  scene_reset(t);
  EXPECT_EQ(t->add_failures, 0u);
  EXPECT_EQ(scene_node_count(t), 0u);
  EXPECT_EQ(scene_root(t), SCENE_NONE);
  EXPECT_EQ(scene_add(t, SCENE_NONE, SCENE_BOX), 0u);
  EXPECT_EQ(scene_id(t, 0), 0u);  // the slot was initialised again
}

TEST(SceneTree, RebuildingRemovesASubtree) {
  // A subtree is removed by rebuilding without it: the slots it used are
  // initialised again and its old links do not leak into the new tree.
  Tree tr;
  SceneTree* t = &tr.t;
  u64 root = scene_add(t, SCENE_NONE, SCENE_BOX);
  u64 gone = scene_add(t, root, SCENE_BOX);
  for (int i = 0; i < 3; ++i) scene_add(t, gone, SCENE_TEXT);
  // In the first build this is node 5, after the removed node 1 and its three children. In the
  // rebuild it lands in slot 1, whose former first child must be gone.
  u64 keep = scene_add(t, root, SCENE_TEXT);
  scene_set_id(t, keep, 42);
  scene_reset(t);
  root = scene_add(t, SCENE_NONE, SCENE_BOX);
  keep = scene_add(t, root, SCENE_TEXT);
  scene_set_id(t, keep, 42);
  EXPECT_EQ(children(t, root), (std::vector<u64>{1}));
  EXPECT_EQ(scene_node(t, keep)->first_child, SCENE_NONE);
  EXPECT_EQ(scene_find_id(t, 42), 1u);
  EXPECT_EQ(scene_node_count(t), 2u);
}

TEST(SceneTree, SettersAndLookups) {
  Tree tr;
  SceneTree* t = &tr.t;
  u64 root = scene_add(t, SCENE_NONE, SCENE_BOX);
  for (u32 c = 1; c <= 8; ++c) EXPECT_TRUE(scene_add_class(t, root, c));
  // A node holds eight classes. The ninth is refused and leaves the list as it was.
  EXPECT_FALSE(scene_add_class(t, root, 9));
  EXPECT_FALSE(scene_has_class(t, root, 9));
  EXPECT_FALSE(scene_add_class(t, 5, 1));  // beyond the node count
  scene_set_gap(t, root, 5, 6);
  // Setting the layout clears the gaps, so scene_set_gap has to be called after it.
  scene_set_layout(t, root, FLEX_ROW, 0, 0);
  EXPECT_EQ(scene_node(t, root)->container.gap_main, 0);
  for (int i = 0; i < 8; ++i) scene_add(t, root, SCENE_WIDGET);
  scene_set_id(t, 3, 77);
  scene_set_id(t, 7, 77);
  // With a duplicate id the lowest index is returned.
  EXPECT_EQ(scene_find_id(t, 77), 3u);
  EXPECT_EQ(scene_find_id(t, 78), SCENE_NONE);
  EXPECT_EQ(scene_widget(t, 3)->id, 77u);
  EXPECT_EQ(scene_index_of_widget(t, scene_widget(t, 7)), 7u);
  // The pointer does lie inside the widget array, but only nine nodes are in use, so index 20 is
  // refused.
  EXPECT_EQ(scene_index_of_widget(t, scene_widget(t, 20)), SCENE_NONE);  // prepared but not added
  WidgetNode outside;
  EXPECT_EQ(scene_index_of_widget(t, &outside), SCENE_NONE);
  scene_set_fixed_size(t, 100, 5, 5);  // ignored
  EXPECT_EQ(scene_node(t, 100)->fixed_width, 0);
}

}  // namespace
