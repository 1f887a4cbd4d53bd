// The element layer's idle loop on the virtual clock: an untouched window
// sleeps until input comes (on the virtual clock, the server's longest wait
// passes), and only the work that is due (a blinking caret, a tooltip delay,
// a frame still owed) ends a sleep sooner.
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

// Steps while a frame is still owed: those passes finish what activity set
// in motion and never wait.
void settle() {
  for (int i = 0; i < 8 && (ui_state()->rebuild_flag || router_needs_redraw(ui_router())); i++)
    ASSERT_EQ(step_ms(), 0u) << "pass " << i << " with a frame owed";
}

}  // namespace

TEST(UiIdle, UntouchedWindowSleepsUntilInput) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_field_and_button));
  settle();
  u64 frames = ui_state()->frames_painted;
  for (int i = 0; i < 5; i++) EXPECT_EQ(step_ms(), HOST_WM_WAIT_MAX_MS) << "idle step " << i;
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
  EXPECT_EQ(step_ms(), 0u) << "the pass that takes the move does not wait";
  settle();
  // Part of the delay passes while the program is busy elsewhere.
  constexpr u64 BUSY_MS = 300;
  host_clock_advance_ms(BUSY_MS);
  EXPECT_FALSE(tooltip_shown());
  EXPECT_EQ(step_ms(), UI_TOOLTIP_DELAY_MS - BUSY_MS) << "asleep only until the tooltip is due";
  ui_step();
  EXPECT_TRUE(tooltip_shown());
  settle();
  EXPECT_EQ(step_ms(), HOST_WM_WAIT_MAX_MS) << "nothing due once it is shown";
}
