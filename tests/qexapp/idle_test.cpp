// The element layer's idle loop on the virtual clock: an untouched window
// sleeps a second at a time, and only the work that is due (a blinking
// caret, a tooltip delay, a frame still owed) ends a sleep sooner.
#include <gtest/gtest.h>

#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId NAME = 5, BUTTON = 9;
i64 g_button;

void build_field_and_button() {
  i64 root = ui_content_parent();
  text_field_create(root, NAME, 200, "abc");
  g_button = button_create(root, "OK", BUTTON);
}

// Virtual milliseconds one input step took.
u64 step_ms() {
  u64 before = host_clock_ms();
  ui_step();
  return host_clock_ms() - before;
}

// Steps until the passes that follow activity are behind; none of them
// waits.
void settle() {
  for (int i = 0; i < 64 && wlib_idle_count() < WLIB_IDLE_QUICK_PASSES; i++)
    ASSERT_EQ(step_ms(), 0u) << "quick pass " << wlib_idle_count();
  ASSERT_GE(wlib_idle_count(), WLIB_IDLE_QUICK_PASSES);
}

}  // namespace

TEST(UiIdle, UntouchedWindowSleepsASecondAtATime) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_field_and_button));
  settle();
  u64 frames = ui_state()->frames_painted;
  for (int i = 0; i < 5; i++) EXPECT_EQ(step_ms(), WLIB_IDLE_WAIT_MAX_MS) << "idle step " << i;
  EXPECT_EQ(ui_state()->frames_painted, frames) << "nothing is painted while asleep";

  // Input wakes it at once; a frame owed after it is painted without a wait.
  UiRoot::click(UiRoot::cx(g_button), UiRoot::cy(g_button));
  u64 before = host_clock_ms();
  EXPECT_EQ(ui_step(), BUTTON);
  ui_request_rebuild();
  EXPECT_EQ(step_ms(), 0u);
  EXPECT_EQ(host_clock_ms(), before);
}

TEST(UiIdle, BlinkingCaretWakesEveryHalfSecond) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_field_and_button));
  element_focus(NAME);
  settle();
  for (int i = 0; i < 6; i++) {
    u8 shown = ui_state()->text.caret_visible;
    EXPECT_EQ(step_ms(), 500u) << "blink " << i;
    EXPECT_NE(ui_state()->text.caret_visible, shown) << "blink " << i;
  }
}

TEST(UiIdle, TooltipDelayEndsTheSleep) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_field_and_button));
  ASSERT_TRUE(tooltip_set(BUTTON, "Speichern"));
  UiRoot::move(UiRoot::cx(g_button), UiRoot::cy(g_button));
  ui_step();
  // The window library's hover animation runs until its time is up (passes
  // while it runs never sleep); a little of the delay is left after it.
  constexpr u64 ANIMATED_MS = 300;
  host_clock_advance_ms(ANIMATED_MS);
  settle();
  EXPECT_FALSE(tooltip_shown());
  EXPECT_EQ(step_ms(), UI_TOOLTIP_DELAY_MS - ANIMATED_MS) << "asleep only until the tooltip is due";
  ui_step();
  EXPECT_TRUE(tooltip_shown());
  settle();
  EXPECT_EQ(step_ms(), WLIB_IDLE_WAIT_MAX_MS) << "nothing due once it is shown";
}
