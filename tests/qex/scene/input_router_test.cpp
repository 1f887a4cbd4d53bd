/*
 * Sends pointer, button, key and character input to a router over a small laid-out scene, then
 * checks both the returned bits and the state left behind. The fixture builds the tree, renders it
 * so that nodes have positions, and only then binds the router. Tests aim at coordinates read from
 * those nodes and look at widget flags, the scroll offset, damage and the pending activation.
 * Together they pin who gets an input first: a delegate, a listener, a hook, a widget or the
 * scroll view. Time is a global that moves only when a test changes it.
 */
#include "lib/qex/scene/input/input_router.h"

#include "lib/qex/scene/input/dispatch.h"
#include "lib/qex/scene/tree/scene_units.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "tests/qex/scene/scene_test_util.h"

namespace {

// fake_clock takes no arguments, so its time has to live outside it. SetUp puts it back to 1000
// because the throttle test advances it by 500.
i64 g_now = 0;
i64 fake_clock() { return g_now; }

// A column: push button, switch, slider, disabled button, then a scroll
// area 150 x 60 over eight rows of 25 pixels.
struct Router : ::testing::Test {
  // Members are destroyed in reverse order, so the router goes before the tree and view, and the
  // harness whose pc it was given goes last.
  std::unique_ptr<SceneHarness> h = make_harness(200, 200);
  std::unique_ptr<StyleSheet> sheet = make_sheet();
  SceneTree tree;
  SceneTree* t = &tree;
  ScrollView view;
  InputRouter router;
  InputRouter* r = &router;
  u64 button, sw, slider, off, area;
  void SetUp() override {
    g_now = 1000;
    scene_init(t);
    u64 root = scene_add_box(t, SCENE_NONE, 0, FLEX_COLUMN, FLEX_JUSTIFY_START, FLEX_ALIGN_START);
    button = widget(root, WIDGET_BUTTON, 60, 20);
    sw = widget(root, WIDGET_SWITCH, 60, 20);
    slider = widget(root, WIDGET_SLIDER, 100, 20);
    off = widget(root, WIDGET_BUTTON, 60, 20);
    widget_set_disabled(scene_widget(t, off), true);
    area = scene_add(t, root, SCENE_SCROLL);
    scroll_init(&view, 0, 0, 150, 60, 0, 0);
    // Content of 200 in a view 60 high leaves a largest offset of 140, the end value that the key,
    // wheel and thumb tests expect.
    scroll_set_content_size(&view, 120, 200);  // the element layer's part
    scene_set_scroll_view(t, area, &view);
    scene_set_fixed_size(t, area, 150, 60);
    for (int i = 0; i < 8; ++i) {
      u64 row = scene_add(t, area, SCENE_BOX);
      scene_set_fixed_size(t, row, 120, 25);
    }
    t->culling = 1;  // ink bounds are kept only with culling on
    render();
    // Follows the render, so the scene already has its layout when the router is attached to it.
    router_init(r, t, &h->pc);
    r->clock = fake_clock;
    router_bind_scene(r);
  }
  // Runs before any member is destroyed, so the view handed to the tree is still alive during the
  // reset.
  void TearDown() override { scene_reset(t); }
  void render() {
    harness_render(h.get(), t, sheet.get());
    harness_render(h.get(), t, sheet.get());  // the scroll area reads its content size back
  }
  u64 widget(u64 parent, u32 type, double w, double hh) {
    u64 n = scene_add(t, parent, SCENE_WIDGET);
    scene_set_widget_type(t, n, type);
    scene_set_fixed_size(t, n, w, hh);
    return n;
  }
  double cx(u64 n) { return scene_node(t, n)->x + scene_node(t, n)->width / 2; }
  double cy(u64 n) { return scene_node(t, n)->y + scene_node(t, n)->height / 2; }
  WidgetNode* wd(u64 n) { return scene_widget(t, n); }
};

TEST_F(Router, LayoutAsExpected) {
  EXPECT_EQ(scene_node(t, sw)->y, 20);
  // Four widgets of 20 pixels lie above the area. Literal positions in later tests, such as (190,
  // 5) for empty space, depend on this layout.
  EXPECT_EQ(scene_node(t, area)->y, 80);
  EXPECT_EQ(view.h, 60);
  EXPECT_EQ(view.content_h, 200);
}

TEST_F(Router, HoverFollowsThePointer) {
  EXPECT_EQ(router_pointer_move(r, cx(button), cy(button)), 1u);
  EXPECT_TRUE(widget_is_hover(wd(button)));
  router_frame_begin(r);
  EXPECT_EQ(router_pointer_move(r, cx(sw), cy(sw)), 1u);
  EXPECT_FALSE(widget_is_hover(wd(button)));
  EXPECT_TRUE(widget_is_hover(wd(sw)));
  EXPECT_TRUE(router_needs_redraw(r));
  EXPECT_FALSE(r->damage.everything);  // only the two widgets' ink bounds
  EXPECT_GE(r->damage.count, 1u);
  // The result is still 1 because the switch loses its hover, although nothing gains it.
  EXPECT_EQ(router_pointer_move(r, cx(off), cy(off)), 1u);  // disabled: hovers nothing
  EXPECT_EQ(r->interaction.hover, -1);
}

TEST_F(Router, MoveThrottleWithAndWithoutTimePassing) {
  // Seven moves under one time value: the seventh waits for the next press.
  for (int i = 0; i < 6; ++i) router_pointer_move(r, cx(button), cy(button) + (i % 2));
  // The clock has not moved since SetUp, so this move is only noted: it returns 0 and the hover
  // stays on the old widget.
  EXPECT_EQ(router_pointer_move(r, cx(sw), cy(sw)), 0u);
  EXPECT_TRUE(r->move_deferred);
  EXPECT_TRUE(widget_is_hover(wd(button)));
  // A press must act on what is under the pointer now, so it settles the deferred move first and
  // the switch becomes hovered.
  router_button_down(r, 1, cx(sw), cy(sw));
  EXPECT_FALSE(r->move_deferred);
  EXPECT_TRUE(widget_is_hover(wd(sw)));
  router_button_up(r, 1, cx(sw), cy(sw));
  // With the clock moving, hover keeps following over a hundred moves.
  for (int i = 0; i < 100; ++i) {
    // Five units per move are enough to keep the throttle from deferring, even without a new
    // frame.
    g_now += 5;
    u64 target = i % 2 ? button : sw;
    router_pointer_move(r, cx(target), cy(target));
    ASSERT_TRUE(widget_is_hover(wd(target))) << i;
  }
  EXPECT_FALSE(r->move_deferred);
}

TEST_F(Router, ReleaseInsideActivatesOnce) {
  router_button_down(r, 1, cx(button), cy(button));
  EXPECT_TRUE(widget_is_pressed(wd(button)));
  EXPECT_EQ(router_focused(r), button);
  u32 bits = router_button_up(r, 1, cx(button), cy(button));
  EXPECT_TRUE(bits & INTERACT_ACTIVATED);
  EXPECT_TRUE(r->damage.everything);
  EXPECT_EQ(router_take_activated(r), button);
  // Taking the activation clears it, so a caller that polls sees one click once.
  EXPECT_EQ(router_take_activated(r), SCENE_NONE);
}

TEST_F(Router, ReleaseOutsideActivatesNothing) {
  router_pointer_move(r, cx(sw), cy(sw));
  router_button_down(r, 1, cx(sw), cy(sw));
  // Right of every widget, the widest being 150, so the press has no widget under it.
  router_pointer_move(r, 190, 5);
  EXPECT_FALSE(widget_is_pressed(wd(sw)));  // shows pressed only while over it
  u32 bits = router_button_up(r, 1, 190, 5);
  EXPECT_FALSE(bits & INTERACT_ACTIVATED);
  EXPECT_EQ(wd(sw)->value, 0u);
  EXPECT_EQ(router_take_activated(r), SCENE_NONE);
}

TEST_F(Router, SliderCapturesThePointerWhileDragging) {
  // Ten pixels in is the zero end of the slider's travel, so the press takes the pointer without
  // changing the value.
  router_button_down(r, 1, scene_node(t, slider)->x + 10, cy(slider));
  EXPECT_EQ(wd(slider)->value, 0u);
  // Far outside the slider, the drag still owns the pointer.
  EXPECT_EQ(router_pointer_move(r, 500, cy(button)), 3u);
  // x = 500 is far past the right end, so the value is clamped to its maximum.
  EXPECT_EQ(wd(slider)->value, 1000u);
  EXPECT_FALSE(widget_is_hover(wd(button)));
  router_button_up(r, 1, 500, 0);
  EXPECT_EQ(r->interaction.drag, -1);
}

TEST_F(Router, FocusCyclingSkipsDisabledAndNonFocusable) {
  // 9 is the repaint bit plus the focus bit. With nothing focused yet, Tab starts at the first
  // focusable widget.
  EXPECT_EQ(router_key(r, RKEY_TAB, 0), 9u);
  EXPECT_EQ(router_focused(r), button);
  router_key(r, RKEY_TAB, 0);
  EXPECT_EQ(router_focused(r), sw);
  router_key(r, RKEY_TAB, 0);
  EXPECT_EQ(router_focused(r), slider);
  router_key(r, RKEY_TAB, 0);
  EXPECT_EQ(router_focused(r), button);  // the disabled button and boxes are skipped
  // Going backwards from the first widget wraps to the last focusable one, again passing over the
  // disabled button.
  router_key(r, RKEY_TAB, ROUTER_MOD_SHIFT);
  EXPECT_EQ(router_focused(r), slider);
}

TEST_F(Router, KeysWorkTheFocusedWidgetBeforeScrolling) {
  // Node handles serve directly as widget indexes in the interaction state, hence the cast.
  interact_set_focus(&r->interaction, (i64)slider);
  wd(slider)->value = 500;
  EXPECT_EQ(router_key(r, RKEY_DOWN, 0), 3u);
  EXPECT_EQ(wd(slider)->value, 490u);
  EXPECT_EQ(view.offset_y, 0);
  // A button has no use for arrow keys, so from here on they fall through to the scroll view. One
  // line is 24.
  interact_set_focus(&r->interaction, (i64)button);
  EXPECT_EQ(router_key(r, RKEY_DOWN, 0), 3u);
  EXPECT_EQ(view.offset_y, 24);
  EXPECT_EQ(router_key(r, RKEY_END, 0), 3u);
  EXPECT_EQ(view.offset_y, 140);
  // A page is the view height: 140 - 60 = 80.
  EXPECT_EQ(router_key(r, RKEY_PAGE_UP, 0), 3u);
  EXPECT_EQ(view.offset_y, 80);
  EXPECT_EQ(router_key(r, RKEY_HOME, 0), 3u);
  EXPECT_EQ(router_key(r, RKEY_UP, 0), 0u);  // already at the top
  // Enter and space activate the focused widget.
  interact_set_focus(&r->interaction, (i64)sw);
  EXPECT_TRUE(router_key(r, RKEY_ENTER, 0) & INTERACT_ACTIVATED);
  EXPECT_EQ(wd(sw)->value, 1u);
  // The modifier suppresses activation by space, so the switch stays at 1 and the next plain space
  // turns it back to 0.
  EXPECT_EQ(router_char(r, ' ', ROUTER_MOD_NO_SPACE_ACTIVATE), 0u);
  EXPECT_TRUE(router_char(r, ' ', 0) & INTERACT_ACTIVATED);
  EXPECT_EQ(wd(sw)->value, 0u);
  EXPECT_EQ(router_take_activated(r), sw);
}

TEST_F(Router, WheelAndBarScroll) {
  double ax = scene_node(t, area)->x + 20, ay = scene_node(t, area)->y + 20;
  // Button 5 is a notch down and 4 a notch up, 72 each. The second would reach 144 but stops at
  // 140, and the notch back gives 140 - 72 = 68.
  EXPECT_EQ(router_button_down(r, 5, ax, ay), 3u);
  EXPECT_EQ(view.offset_y, 72);
  EXPECT_EQ(router_button_down(r, 5, ax, ay), 3u);
  EXPECT_EQ(view.offset_y, 140);  // clamped at the end
  // Nothing moved, so nothing is reported, unlike the 3 of a real scroll.
  EXPECT_EQ(router_button_down(r, 5, ax, ay), 0u);
  EXPECT_EQ(router_button_down(r, 4, ax, ay), 3u);
  EXPECT_EQ(view.offset_y, 68);
  // Over no scroll container, the hook hears the notch.
  static double hook_y;
  r->pointer_hook_on = true;
  // The lambda captures nothing, so it reports through a static. Any kind other than a wheel
  // stores -9, which would fail the check below.
  r->pointer_hook = [](u64, i64 kind, double, double y) {
    hook_y = kind == RPTR_WHEEL ? y : -9;
    return false;
  };
  router_button_down(r, 5, cx(button), cy(button));
  EXPECT_EQ(hook_y, 1);
  // A press on the track below the thumb pages down and presses no widget.
  scroll_set_offset(&view, 0, 0);
  // Six pixels in from the right edge of the area, which lands on the vertical bar.
  double bx = scene_node(t, area)->x + 150 - 6;
  EXPECT_EQ(router_button_down(r, 1, bx, scene_node(t, area)->y + 55), 3u);
  EXPECT_EQ(view.offset_y, 60);
  EXPECT_EQ(interact_pressed(&r->interaction), -1);
  router_button_up(r, 1, bx, 0);
  // Grab the thumb and drag it to the end.
  scroll_set_offset(&view, 0, 0);
  // The thumb's place depends on the offset, so it is read only after the offset is back at 0.
  Rect th = scroll_thumb_rect(r->paint, &view, SCROLL_AXIS_V);
  EXPECT_EQ(router_button_down(r, 1, (double)th.x, (double)th.y + 1), 3u);
  EXPECT_EQ(r->bar_drag_node, area);
  // 200 pixels is more than the whole view height, so the drag runs past the track and the offset
  // clamps at 140.
  EXPECT_EQ(router_pointer_move(r, (double)th.x, (double)th.y + 200), 3u);
  EXPECT_EQ(view.offset_y, 140);
  // The release ends the drag wherever it happens, here at (0, 0), well away from the bar.
  EXPECT_EQ(router_button_up(r, 1, 0, 0), 1u);
  EXPECT_EQ(r->bar_drag_node, SCENE_NONE);
}

TEST_F(Router, ContextMenuRequests) {
  static i64 trigger;
  // Statics outlive a test, so the value is cleared in case the test runs more than once in one
  // process.
  trigger = 0;
  r->menu_hook_on = true;
  r->menu_hook = [](u64, u64, i64 tr, i32, double, double, double) {
    trigger = tr;
    return true;
  };
  // The key asks for a menu only with shift held; the hook then sees trigger 5, while a press of
  // button 3 gives 1.
  EXPECT_EQ(router_key(r, RKEY_SHIFT_MENU, 0), 0u);
  EXPECT_EQ(trigger, 0);
  EXPECT_EQ(router_key(r, RKEY_SHIFT_MENU, ROUTER_MOD_SHIFT), 1u);
  EXPECT_EQ(trigger, 5);
  EXPECT_EQ(router_button_down(r, 3, cx(button), cy(button)), 1u);
  EXPECT_EQ(trigger, 1);
  EXPECT_FALSE(widget_is_pressed(wd(button)));
  // A listener that prevents the default stops the hook.
  ListenerTable table;
  listener_table_init(&table);
  // Listeners are registered by id, not by node handle, so the button needs the id 7 used below.
  scene_set_id(t, button, 7);
  listener_add(&table, 7, event_kind_bit(EVENT_CONTEXT_MENU), false, [](u64, UiEvent*) { return LISTEN_PREVENT; },
               0);
  r->listeners = &table;
  trigger = 0;
  EXPECT_EQ(router_button_down(r, 3, cx(button), cy(button)), 0u);
  EXPECT_EQ(trigger, 0);
}

TEST_F(Router, DelegateTakesInput) {
  static int keys;
  keys = 0;
  r->delegate.on = true;
  r->delegate.active = [](u64) { return true; };
  r->delegate.key = [](u64, i64 code, i32, i64) -> u32 {
    // The sum ends at 1 only if the delegate is called exactly once and with 4124; any other code
    // adds 100.
    keys += code == 4124 ? 1 : 100;
    return 0;
  };
  r->delegate.pointer = [](u64, i64, i64, i64, double, double) -> u32 { return DELEGATE_CONSUMED; };
  // The delegate's own result is 0, yet the router returns 1, and the unchanged widgets get no
  // key.
  EXPECT_EQ(router_key(r, RKEY_DOWN, 0), 1u);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(router_button_down(r, 1, cx(button), cy(button)), 1u);
  EXPECT_FALSE(widget_is_pressed(wd(button)));
}

}  // namespace
