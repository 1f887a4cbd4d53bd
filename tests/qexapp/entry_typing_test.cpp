// Text entries as a person types into them: a space, copy after select-all,
// cut and the caret after it, a click among a secret entry's bullets, the
// caret shown at once after typing and clicking, and placeholders on every
// entry slot.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "lib/base/clip.h"
#include "tests/qexapp/entry_fixture.h"

namespace {

i64 g_name, g_pin;

void build_entries() { entries_add(240, "abc", &g_name, &g_pin); }

bool caret_shown() { return ui_state()->text.caret_visible != 0; }
std::string clipboard() {
  char got[64] = {};
  clip_paste(got, sizeof got - 1);
  return got;
}

}  // namespace

// A space is typed like any letter; Ctrl+C after Ctrl+A copies and leaves
// the text as it was; Ctrl+X empties the entry and puts the caret at the
// end of what is left.
TEST(UiEntryTyping, SpaceCopyAndCut) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  r.click(UiRoot::cx(g_name), UiRoot::cy(g_name));
  r.key("End");
  r.key("Space");
  r.key("d");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "abc d");
  EXPECT_EQ(caret_of(NAME), 5u);

  r.key("Ctrl+A");
  r.key("Ctrl+C");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "abc d");
  EXPECT_EQ(clipboard(), "abc d");

  r.key("Home");
  r.key("Right");
  r.key("Ctrl+A");
  r.key("Ctrl+X");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "");
  EXPECT_EQ(caret_of(NAME), 0u);
  EXPECT_EQ(clipboard(), "abc d");
  r.key("z");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "z");
  EXPECT_EQ(caret_of(NAME), 1u);
}

// A click in a secret entry lands between the bullets the person sees,
// whatever the letters behind them: the caret goes to the bullet boundary
// nearest the click, measured on a text of bullets.
TEST(UiEntryTyping, ClickInASecretEntryCountsBullets) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  EntryMeasure e(g_pin);
  const u8 bullets[] = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
  const double three = e.prefix(bullets, 9), four = e.prefix(bullets, 12);
  ASSERT_GT(four - three, 4.0);
  const double left = e.left;
  for (const char* secret : {"iiiiiiii", "WWWWWWWW", "1111"}) {
    SCOPED_TRACE(secret);
    text_field_set_text(PIN, secret);
    r.click((i64)(left + three + (four - three) / 4), UiRoot::cy(g_pin));
    EXPECT_EQ(ui_step(), 0);
    EXPECT_EQ(caret_of(PIN), 3u);
  }
}

// The caret shows as soon as a key is typed or the entry is clicked, and
// its blink starts over from there.
TEST(UiEntryTyping, CaretShowsAtOnceAfterTypingAndClicking) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  element_focus(NAME);
  auto hide_caret = [] {
    for (int i = 0; i < 8 && caret_shown(); i++) {
      host_clock_advance_ms(500);
      ui_step();
    }
    ASSERT_FALSE(caret_shown());
  };
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"typing", [&] { r.key("x"); }},
      {"clicking", [&] { r.click(UiRoot::cx(g_name), UiRoot::cy(g_name)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hide_caret();
    host_clock_advance_ms(400);  // most of the hidden half of the blink
    c.act();
    ui_step();
    EXPECT_TRUE(caret_shown());
    // An idle step sleeps until the next blink is due: 500 ms after the
    // input, not after the blink before it.
    host_clock_advance_ms(450);
    u64 before = host_clock_ms();
    ui_step();
    EXPECT_EQ(host_clock_ms() - before, 50u) << "the blink started over at the input";
    EXPECT_FALSE(caret_shown());
  }
}

// Every entry slot may be given a placeholder; only the first eight keep
// one, and none is written past their table.
TEST(UiEntryTyping, PlaceholdersOnEveryEntrySlot) {
  UiRoot r;
  static const char* const words[] = {"Suchen", "Name", "Adresse"};
  for (u64 i = ui_state()->text.count; i < UI_TEXT_ENTRIES; i++) text_field_set_text((ElementId)(100 + i), "");
  ASSERT_EQ(ui_state()->text.count, UI_TEXT_ENTRIES);
  for (u64 i = 0; i < UI_TEXT_ENTRIES; i++) text_field_set_placeholder(ui_state()->text.id[i], words[i % 3]);
  text_field_set_placeholder(99999, "none");  // no entry: nothing
  for (u64 e = 0; e < UI_TEXT_ENTRIES; e++) {
    if (e < UI_PLACEHOLDERS) {
      EXPECT_EQ(text_field_placeholder((i64)e), words[e % 3]) << e;
    } else {
      EXPECT_EQ(text_field_placeholder((i64)e), nullptr) << e;
    }
  }
  EXPECT_EQ(text_field_placeholder(-1), nullptr);
  EXPECT_EQ(text_field_placeholder((i64)UI_TEXT_ENTRIES), nullptr);
}

// The last entry slot that keeps a placeholder shows it while empty; the
// first slot past them shows none.
namespace {
constexpr ElementId LAST_SLOT = 300, PAST_SLOTS = 301;
i64 g_last, g_past;
void build_eight_slots() {
  // Entries 0 and 1 are NAME and PIN; 2 to 6 have no field of their own.
  entries_add(240, "abc", &g_name, &g_pin);
  for (u64 i = ui_state()->text.count; i < UI_PLACEHOLDERS - 1; i++) text_field_set_text((ElementId)(200 + i), "");
  i64 root = ui_content_parent();
  g_last = text_field_create(root, LAST_SLOT, 240, "");
  g_past = text_field_create(root, PAST_SLOTS, 240, "");
  text_field_set_placeholder(LAST_SLOT, "Suchen");
  text_field_set_placeholder(PAST_SLOTS, "Suchen");
}
bool shows_ink(UiRoot& r, i64 node) {
  u32 background = r.pixel(element_x(node) + element_width(node) - 20, UiRoot::cy(node));
  for (i64 x = element_x(node) + 14; x < element_x(node) + 60; ++x)
    for (i64 y = UiRoot::cy(node) - 4; y <= UiRoot::cy(node) + 4; ++y)
      if (r.pixel(x, y) != background) return true;
  return false;
}
}  // namespace

TEST(UiEntryTyping, ThePlaceholderOfTheLastSlotIsShown) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_eight_slots));
  ASSERT_EQ(text_field_index(LAST_SLOT), (i64)UI_PLACEHOLDERS - 1);
  ASSERT_EQ(text_field_index(PAST_SLOTS), (i64)UI_PLACEHOLDERS);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_TRUE(shows_ink(r, g_last));
  EXPECT_FALSE(shows_ink(r, g_past));
}
