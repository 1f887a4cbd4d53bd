/*
 * Checks which listeners run for an event, in what order, and how their answers change the
 * outcome. The fixture builds a chain of three nodes; listen() registers probes by node id, and
 * fire() sends a context menu event to a node. Each probe that runs writes its tag and phase into
 * one shared log, so a single string comparison covers both the order and the absence of calls.
 * The dispatch returns false when a listener prevented the default action.
 */
#include "lib/qex/scene/input/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/qex/scene/tree/scene.h"

namespace {

// A listener that appends "<tag><phase>" to a log and answers a fixed result.
struct Probe {
  std::string* log;
  const char* tag;
  u32 result;
};

// The table hands back the number given at registration, here the address of a Probe. The digit
// written is the phase: 1 capture, 2 target, 3 bubble.
u32 probe(u64 data, UiEvent* e) {
  Probe* p = (Probe*)data;
  *p->log += p->tag;
  *p->log += (char)('0' + e->phase);
  *p->log += ' ';
  return p->result;
}

// root(id 1) > mid(id 2) > target(id 3)
struct Chain : ::testing::Test {
  SceneTree tree;
  ListenerTable table;
  std::string log;
  // A fixed array, because the table holds the addresses of its elements and a growing container
  // could move them. It allows eight listen() calls before nprobes is reset.
  Probe probes[8];
  u64 nprobes = 0;
  u64 root, mid, target;
  void SetUp() override {
    scene_init(&tree);
    root = scene_add(&tree, SCENE_NONE, SCENE_BOX);
    mid = scene_add(&tree, root, SCENE_BOX);
    target = scene_add(&tree, mid, SCENE_BOX);
    scene_set_id(&tree, root, 1);
    scene_set_id(&tree, mid, 2);
    scene_set_id(&tree, target, 3);
    listener_table_init(&table);
  }
  void TearDown() override { scene_reset(&tree); }
  void listen(i32 id, bool capture, const char* tag, u32 result = 0) {
    probes[nprobes] = Probe{&log, tag, result};
    ASSERT_TRUE(listener_add(&table, id, event_kind_bit(EVENT_CONTEXT_MENU), capture, probe, (u64)&probes[nprobes]));
    ++nprobes;
  }
  bool fire(u64 node) { return event_context_menu(&table, &tree, node, MENU_TRIGGER_POINTER, 0, 7, 1, 2); }
};

// Listeners are registered out of order on purpose: position in the tree decides, and at the
// target the capture listener runs first although it was added later.
TEST_F(Chain, CaptureTargetBubbleOrder) {
  listen(1, false, "Rb");
  listen(2, false, "Mb");
  listen(3, false, "Tb");
  listen(3, true, "Tc");
  listen(2, true, "Mc");
  listen(1, true, "Rc");
  EXPECT_TRUE(fire(target));
  EXPECT_EQ(log, "Rc1 Mc1 Tc2 Tb2 Mb3 Rb3 ");
}

TEST_F(Chain, TargetWithoutIdStillPropagates) {
  scene_set_id(&tree, target, 0);
  listen(1, true, "Rc");
  listen(2, false, "Mb");
  EXPECT_TRUE(fire(target));
  EXPECT_EQ(log, "Rc1 Mb3 ");
}

TEST_F(Chain, StopsAndPrevent) {
  // Stopping and preventing are independent: only LISTEN_PREVENT turns the result false, and
  // LISTEN_STOP lets Tx, the later listener on the same node, still run.
  struct { u32 root_capture; u32 target_capture; u32 target_bubble; bool result; const char* log; } rows[] = {
      {LISTEN_STOP_NOW, 0, 0, true, "Rc1 "},
      {LISTEN_STOP_NOW | LISTEN_PREVENT, 0, 0, false, "Rc1 "},
      {0, LISTEN_STOP, 0, true, "Rc1 Tc2 Tb2 Tx2 "},  // the target finishes, no bubbling
      {0, 0, LISTEN_PREVENT, false, "Rc1 Tc2 Tb2 Tx2 Mb3 "},
  };
  for (const auto& r : rows) {
    // The table is emptied before the probe slots are reused, since its entries point into them.
    listener_table_init(&table);
    nprobes = 0;
    log.clear();
    listen(1, true, "Rc", r.root_capture);
    listen(3, true, "Tc", r.target_capture);
    listen(3, false, "Tb", r.target_bubble);
    listen(3, false, "Tx");
    listen(2, false, "Mb");
    EXPECT_EQ(fire(target), r.result);
    EXPECT_EQ(log, r.log);
  }
}

TEST_F(Chain, NoTargetRunsNothing) {
  listen(1, true, "Rc");
  EXPECT_TRUE(fire(SCENE_NONE));
  EXPECT_TRUE(fire(99));
  EXPECT_EQ(log, "");
}

TEST_F(Chain, PathIsCutAtThirtyTwoNodes) {
  // A chain of 41 nodes whose parent links are written directly (the tree's
  // own depth limit would refuse them).
  SceneTree deep;
  scene_init(&deep);
  u64 first = scene_add(&deep, SCENE_NONE, SCENE_BOX);
  for (u64 i = 1; i < 41; ++i) {
    // Added flat under the first node to stay shallow; the relinking below relies on each index
    // being i.
    u64 n = scene_add(&deep, first, SCENE_BOX);
    ASSERT_EQ(n, i);
  }
  for (u64 i = 1; i < 41; ++i) deep.nodes[i].parent = i - 1;
  for (u64 i = 0; i < 41; ++i) scene_set_id(&deep, i, (u32)(i + 1));
  listen(1, true, "root");    // node 0: beyond the cut
  listen(10, true, "n9-");    // node 9: the 32nd entry of the path from node 40
  // From node 40 up to node 9 is 32 entries, so node 8 is the first one left out.
  listen(9, true, "n8-");     // node 8: cut off
  listen(41, false, "t");
  EXPECT_TRUE(event_context_menu(&table, &deep, 40, MENU_TRIGGER_POINTER, 0, 0, 0, 0));
  EXPECT_EQ(log, "n9-1 t2 ");
  EXPECT_EQ(table.path_overflows, 1u);
  scene_reset(&deep);
}

TEST_F(Chain, ContextMenuEventFields) {
  UiEvent seen;
  // A lambda without captures is needed to pass as a plain function, so it reaches the test's
  // event through a static pointer.
  static UiEvent* out;
  out = &seen;
  listener_add(&table, 3, event_kind_bit(EVENT_CONTEXT_MENU), false,
               [](u64, UiEvent* e) -> u32 {
                 *out = *e;
                 return 0;
               },
               0);
  event_context_menu(&table, &tree, target, 3, 1, 77, 5, 6);
  EXPECT_EQ(seen.pointer[1], 3);
  EXPECT_EQ(seen.trigger, 3);
  EXPECT_EQ(seen.modifiers, 1);
  EXPECT_EQ(seen.time, 77);
  EXPECT_EQ(seen.current, target);
  EXPECT_EQ(seen.x, 5);
  // A listener for another kind does not run.
  ListenerTable other;
  listener_table_init(&other);
  listen(3, false, "T");
  // Entry 0 is the lambda, so entry 1 is the probe "T"; had it run, the log would not be empty.
  other.entries[0] = table.entries[1];
  other.entries[0].kinds = event_kind_bit(3);
  other.count = 1;
  event_context_menu(&other, &tree, target, 1, 0, 0, 0, 0);
  EXPECT_EQ(log, "");
}

}  // namespace
