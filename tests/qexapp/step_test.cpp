// The input step: what a click, a key, a wheel, a secondary press and a drop
// give, routed from the window server through the canvas widget.
#include <gtest/gtest.h>

#include "tests/qexapp/ui_fixture.h"

namespace {

i64 g_ok, g_cancel, g_area, g_label;

void build_buttons() {
  i64 root = ui_content_parent();
  g_label = label_create(root, "Anzeige");
  i64 row = row_create(root);
  g_ok = button_create(row, "OK", 5);
  g_cancel = button_create(row, "Abbrechen", 6);
  g_area = spacer_create(root, 200, 80);
}

// Counts what the router is handed, per button, without taking it.
u64 g_presses[8];
bool delegate_on(u64) { return true; }
u32 delegate_pointer(u64, i64 kind, i64 button, i64, double, double) {
  if (kind == RPTR_PRESS && button >= 0 && button < 8) ++g_presses[button];
  return DELEGATE_NOT_CONSUMED;
}
void count_router_presses() {
  for (u64& n : g_presses) n = 0;
  InputRouter* r = ui_router();
  r->delegate = RouterDelegate{0, delegate_on, delegate_pointer, nullptr, nullptr, true};
}

}  // namespace

TEST(UiStep, EachInputGivesItsResult) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_buttons));
  i64 ox = UiRoot::cx(g_ok), oy = UiRoot::cy(g_ok);

  // A click: the release over the button activates it.
  UiRoot::click(ox, oy);
  EXPECT_EQ(ui_step(), 5);
  EXPECT_EQ(element_focused_id(), 5);

  // Keys: Tab moves on to the next button, Enter and Space activate it.
  UiRoot::key("Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), 6);
  UiRoot::key("Enter");
  EXPECT_EQ(ui_step(), 6);
  UiRoot::key("Space");
  EXPECT_EQ(ui_step(), 6);
  UiRoot::key("Shift+Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), 5);
  EXPECT_EQ(ui_last_key(), UKEY_SHIFT_TAB);

  // A secondary press alone: -4 with its position kept.
  UiRoot::press(30, 200, INPUT_FLAG_SECONDARY);
  EXPECT_EQ(ui_step(), UI_STEP_SECONDARY_PRESS);
  EXPECT_EQ(ui_secondary_x(), 30);
  EXPECT_EQ(ui_secondary_y(), 200);

  // A wheel over an area without tables goes to the router: one press per notch.
  count_router_presses();
  UiRoot::wheel(2, UiRoot::cx(g_area), UiRoot::cy(g_area));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(g_presses[4], 2u);
  UiRoot::wheel(-1, UiRoot::cx(g_area), UiRoot::cy(g_area));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(g_presses[5], 1u);
  ui_router()->delegate.on = false;

  // Nothing queued: nothing to act on, nothing painted.
  u64 frames = ui_state()->frames_painted;
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->frames_painted, frames);
}

TEST(UiStep, RecordsThroughTheDispatch) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_buttons));
  count_router_presses();
  struct Case {
    InputRecord record;
    i64 carried, want;
    u64 button, presses;  // router presses of that button
  };
  const Case cases[] = {
      {{INPUT_WHEEL_V, 0, 20, 150, 40}, 0, 0, 4, 16},   // clamped to 16 steps
      {{INPUT_WHEEL_V, 0, 20, 150, -3}, 0, 0, 5, 3},
      {{INPUT_WHEEL_H, 0, 20, 150, 2}, 0, 0, 7, 2},
      {{INPUT_WHEEL_H, 0, 20, 150, -20}, 0, 0, 6, 16},
      {{INPUT_WHEEL_V, 0, 20, 150, 0}, 7, 7, 4, 0},     // no delta: nothing
      {{INPUT_PRESS, 0, 9, 11, INPUT_FLAG_SECONDARY}, 5, UI_STEP_SECONDARY_PRESS, 1, 0},  // the later result wins
      {{INPUT_PRESS, 0, 9, 11, INPUT_FLAG_SECONDARY | INPUT_FLAG_PRIMARY}, 0, 0, 1, 1},   // both: a primary press
      {{INPUT_DROP, 0, 40, 60, 0}, 5, UI_STEP_DROP, 1, 0},
      {{INPUT_KEY, 'x', 0, 0, 0}, 9, 9, 1, 0},  // a key with nothing to do keeps the result
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.type * 1000 + c.record.flags);
    for (u64& n : g_presses) n = 0;
    EXPECT_EQ(ui_step_record(c.record, c.carried), c.want);
    EXPECT_EQ(g_presses[c.button], c.presses);
    if (c.record.type == INPUT_PRESS) router_button_up(ui_router(), 1, 0, 0);
  }
  EXPECT_EQ(ui_state()->drop_x, 40);
  EXPECT_EQ(ui_state()->drop_table, 0);
  EXPECT_EQ(ui_state()->drop_row, UI_NONE);
}

TEST(UiStep, KeyWithResultEndsTheStepAndLeavesLaterRecordsQueued) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_buttons));
  element_focus(5);
  UiRoot::key("Tab");    // to button 6
  UiRoot::key("Enter");  // activates it: the step ends here
  UiRoot::key("Tab");
  UiRoot::key("Enter");
  u64 serial = ui_key_serial();
  EXPECT_EQ(ui_step(), 6);
  EXPECT_EQ(ui_key_serial(), serial + 2);
  EXPECT_EQ(ui_step(), 5);  // Tab wrapped back to the first button
  EXPECT_EQ(ui_key_serial(), serial + 4);
}

TEST(UiStep, ClickThenLetterInOneStep) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_buttons));
  UiRoot::click(UiRoot::cx(g_cancel), UiRoot::cy(g_cancel));
  UiRoot::move(UiRoot::cx(g_cancel) + 1, UiRoot::cy(g_cancel));
  UiRoot::key("a");
  UiRoot::key("Enter");
  u64 serial = ui_key_serial();
  EXPECT_EQ(ui_step(), 6);
  EXPECT_EQ(ui_key_serial(), serial + 1);  // the letter ended the loop; Enter waits
  EXPECT_EQ(ui_state()->pointer_x, UiRoot::cx(g_cancel) + 1);
  EXPECT_EQ(ui_step(), 6);
}

TEST(UiStep, ControlChangeAndReaderResultWhenNothingWasActivated) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_buttons));
  ui_state()->a11y.pending = 77;
  EXPECT_EQ(ui_step(), 77);
  EXPECT_EQ(ui_step(), 0);
  // A click in the same pass wins; the reader's result is dropped.
  ui_state()->a11y.pending = 77;
  UiRoot::click(UiRoot::cx(g_ok), UiRoot::cy(g_ok));
  EXPECT_EQ(ui_step(), 5);
  EXPECT_EQ(ui_state()->a11y.pending, 0);
}

TEST(UiStep, RebuildRequestIsCarriedOutBeforeThePaint) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_buttons));
  u64 rebuilds = ui_state()->rebuild_count, frames = ui_state()->frames_painted;
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(ui_state()->rebuild_count, rebuilds + 1);
  EXPECT_EQ(ui_state()->frames_painted, frames + 1);
  EXPECT_EQ(ui_state()->rebuild_flag, 0);
}

TEST(UiStep, NavigationCodes) {
  const i64 cases[][2] = {{UKEY_TAB, RKEY_TAB},   {UKEY_ENTER, RKEY_ENTER}, {UKEY_UP, RKEY_UP},
                          {UKEY_DOWN, RKEY_DOWN}, {UKEY_LEFT, RKEY_LEFT},   {UKEY_RIGHT, RKEY_RIGHT},
                          {UKEY_ESCAPE, 0},       {UKEY_HOME, 0},           {'a', 0}};
  for (const auto& c : cases) EXPECT_EQ(ui_nav_code(c[0]), c[1]) << c[0];
}
