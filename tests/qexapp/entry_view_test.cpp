// Text entries wider than their field and entries of a set capacity: the
// field scrolls so that the caret stays in view while typing, moving and
// deleting (plain and secret entries, read back from the window's pixels),
// a click lands on the character it hits in the scrolled text, and an entry
// takes no more bytes than its capacity by any way in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "lib/base/clip.h"
#include "tests/qexapp/entry_fixture.h"
#include "tests/support/caret_scan.h"

namespace {

i64 g_name, g_pin;

void build_entries() { entries_add(200, "", &g_name, &g_pin); }

FieldScan scan(i64 node) {
  return caret_scan(UiRoot::pixel, element_x(node), element_y(node), element_width(node), element_height(node));
}

// A key pressed a number of times, a step after every few so that the
// window's event queue never runs over.
void press(const char* key, int times = 1) {
  for (int i = 0; i < times; ++i) {
    UiRoot::key(key);
    if (i % 16 == 15) {
      ASSERT_EQ(ui_step(), 0);
    }
  }
  ASSERT_EQ(ui_step(), 0);
}

// The steady caret of the UI-trace marker: a frame changes only by input.
struct SteadyRoot : UiRoot {
  SteadyRoot() { root.write("/etc/uitrace", ""); }
};

}  // namespace

TEST(UiEntryView, CaretStaysInViewWhileTypingMovingAndDeleting) {
  struct Case {
    const char* name;
    ElementId id;
    i64* node;
  };
  const Case cases[] = {{"plain", NAME, &g_name}, {"secret", PIN, &g_pin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteadyRoot r;
    ASSERT_TRUE(r.start(build_entries));
    const i64 node = *c.node;
    const i64 x0 = element_x(node), fw = element_width(node);
    element_focus(c.id);
    const std::string text(90, 'x');
    for (size_t at = 0; at < text.size(); at += 20) {
      host_wm_inject_bytes(UiRoot::handle(), text.data() + at, std::min<size_t>(20, text.size() - at));
      ASSERT_EQ(ui_step(), 0);
    }
    ASSERT_EQ(std::string(text_field_text(c.id)), text);
    r.save_png(std::string("qexapp_entry_view_end_") + c.name);
    FieldScan end = scan(node);
    EXPECT_EQ(end.carets, 1);
    EXPECT_GT(end.caret, x0 + fw / 2);
    EXPECT_LT(end.caret, x0 + fw - 4);
    EXPECT_GT(end.ink_right, end.caret - 12) << "the last characters stand just left of the caret";

    // A click at the left edge of the scrolled text lands on the first
    // character in view, not on the start of the text.
    EntryMeasure e(node);
    e.m.secret = c.id == PIN;
    double each = e.prefix("x", 1);
    double left = e.left;
    double room = element_width(node) - 2 * (left - element_x(node));
    u64 first_in_view = text.size() - (u64)(room / each);
    r.click((i64)left + 1, UiRoot::cy(node));
    ASSERT_EQ(ui_step(), 0);
    EXPECT_NEAR((double)caret_of(c.id), (double)first_in_view, 2.0);

    press("Home");
    FieldScan home = scan(node);
    EXPECT_EQ(home.carets, 1);
    EXPECT_LT(home.caret, x0 + 20);
    EXPECT_GT(home.ink_right, x0 + fw - 30) << "the text runs on to the right edge";

    press("End");
    EXPECT_EQ(scan(node).caret, end.caret);

    // Deleting from the end brings the text back to the left edge.
    press("Backspace", 87);
    ASSERT_EQ(std::string(text_field_text(c.id)), "xxx");
    r.save_png(std::string("qexapp_entry_view_short_") + c.name);
    FieldScan shorter = scan(node);
    EXPECT_EQ(shorter.carets, 1);
    EXPECT_LT(shorter.ink_left, x0 + 20);
    EXPECT_GT(shorter.caret, shorter.ink_right);
  }
}

// An entry of capacity 8 (a field whose text the application keeps in a
// 9-byte buffer) takes 8 bytes by typing, pasting and setting, and cuts a
// longer text back to whole characters when the capacity is set.
TEST(UiEntryView, CapacityHoldsForEveryWayIn) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  text_field_set_text(NAME, "abcdef\xC3\xA9xyz");  // é is bytes 6 and 7
  text_field_set_capacity(NAME, 7);
  EXPECT_STREQ(text_field_text(NAME), "abcdef");
  EXPECT_EQ(caret_of(NAME), 6u);
  text_field_set_capacity(NAME, 8);
  struct Case {
    const char* name;
    std::function<void()> in;
    const char* want;
  };
  const Case cases[] = {
      {"typing", [] { press("1", 12); }, "abcdef11"},
      {"pasting", [] { clip_copy("123456789", 9); press("Ctrl+V"); }, "abcdef12"},
      {"setting", [] { text_field_set_text(NAME, "0123456789"); }, "01234567"},
      {"typing after select-all", [] { press("Ctrl+A"); press("9", 10); }, "99999999"},
  };
  element_focus(NAME);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text_field_set_text(NAME, "abcdef");
    c.in();
    EXPECT_STREQ(text_field_text(NAME), c.want);
    EXPECT_EQ(caret_of(NAME), 8u);
  }
  // Other entries keep the whole 255 bytes.
  text_field_set_text(PIN, std::string(300, 'p').c_str());
  EXPECT_EQ(std::string(text_field_text(PIN)).size(), 255u);
}
