// Text entries: the editing step as a table of cases, and entries driven
// through the input step with injected keys and clicks (typing, Enter, Tab,
// select-all, copy, cut, paste, caret by click, secret entries).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/base/clip.h"
#include "tests/qexapp/entry_fixture.h"

namespace {

constexpr ElementId OTHER = 7, BUTTON = 9;
i64 g_name, g_pin, g_other, g_button;

void build_entries() {
  entries_add(200, "abc", &g_name, &g_pin);
  i64 root = ui_content_parent();
  g_other = text_field_create(root, OTHER, 200, "");
  text_field_set_placeholder(OTHER, "Suchen");
  g_button = button_create(root, "OK", BUTTON);
}

// Keys of the window server as the editing step takes them.
constexpr i64 BS = UKEY_BACKSPACE, DEL = UKEY_DELETE, LEFT = UKEY_LEFT, RIGHT = UKEY_RIGHT, HOME = UKEY_HOME,
              END = UKEY_END, ALL = UKEY_CTRL_A, UP = UKEY_UP;

}  // namespace

TEST(UiTextEntry, EditingStep) {
  UiRoot r;
  struct Case {
    const char* name;
    const char* text;
    u64 caret;
    std::vector<i64> keys;
    std::string want;
    u64 want_caret;
  };
  const Case cases[] = {
      {"backspace at the end", "abc", 3, {BS}, "ab", 2},
      {"second backspace code", "abc", 3, {127}, "ab", 2},
      {"delete forward", "abc", 1, {DEL}, "ac", 1},
      {"insert after moving left", "abc", 3, {LEFT, LEFT, 'X'}, "aXbc", 2},
      {"home and end", "abc", 1, {HOME, 'S', END, 'E'}, "SabcE", 5},
      {"right stops at the end", "ab", 1, {RIGHT, RIGHT, RIGHT}, "ab", 2},
      {"select all, backspace", "abc", 1, {ALL, BS}, "", 0},
      {"select all, delete", "abc", 1, {ALL, DEL}, "", 0},
      {"select all, letter", "abc", 1, {ALL, 'z'}, "z", 1},
      {"select all ended by a move", "abc", 1, {ALL, LEFT, 'q'}, "abqc", 3},
      {"select all ended by an unknown key", "abc", 0, {ALL, UP, 'q'}, "abcq", 4},
      {"up changes nothing", "abc", 1, {UP}, "abc", 1},
      {"two-byte character byte by byte", "a", 1, {0xC3, 0xA9}, "a\xC3\xA9", 3},
      {"left over a two-byte character", "a\xC3\xA9", 3, {LEFT}, "a\xC3\xA9", 1},
      {"backspace removes the whole character", "a\xC3\xA9", 3, {BS}, "a", 1},
      {"control characters are not inserted", "a", 1, {2, 31, 10}, "a", 1},
  };
  for (const Case& c : cases) {
    u8 buffer[UI_TEXT_BYTES] = {};
    memcpy(buffer, c.text, strlen(c.text));
    u64 caret = c.caret;
    ui_state()->text.select_all = 0;
    for (i64 key : c.keys) text_edit_key(buffer, TEXT_ENTRY_CAPACITY, &caret, key, false);
    EXPECT_EQ(std::string((const char*)buffer), c.want) << c.name;
    EXPECT_EQ(caret, c.want_caret) << c.name;
  }
  // A full entry refuses the next character and changes nothing else.
  u8 full[UI_TEXT_BYTES] = {};
  memset(full, 'a', TEXT_ENTRY_CAPACITY);
  u64 caret = 10;
  text_edit_key(full, TEXT_ENTRY_CAPACITY, &caret, 'b', false);
  EXPECT_EQ(strlen((const char*)full), TEXT_ENTRY_CAPACITY);
  EXPECT_EQ(caret, 10u);
  EXPECT_EQ(full[10], 'a');
}

// A character typed byte by byte where the text has less room than the
// character needs is left out whole: no lead byte stays alone, and the bytes
// after it do not go in either.
TEST(UiTextEntry, ACharacterAtTheCapacityGoesInWholeOrNotAtAll) {
  UiRoot r;
  struct Case {
    const char* name;
    u64 length;  // 'a's before the character
    std::vector<i64> keys;
    std::string tail;  // what follows the 'a's
  };
  const u64 cap = 8;
  const Case cases[] = {
      {"two bytes, one byte of room", cap - 1, {0xC3, 0xA9}, ""},
      {"two bytes, two of room", cap - 2, {0xC3, 0xA9}, "\xC3\xA9"},
      {"three bytes, two of room", cap - 2, {0xE2, 0x82, 0xAC}, ""},
      {"four bytes, three of room", cap - 3, {0xF0, 0x9F, 0x98, 0x80}, ""},
      {"four bytes, four of room", cap - 4, {0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
      {"a refused character, then a letter", cap - 1, {0xC3, 0xA9, 'z'}, "z"},
      {"a stray continuation byte", 2, {0xA9}, ""},
  };
  for (const Case& c : cases) {
    u8 buffer[UI_TEXT_BYTES] = {};
    memset(buffer, 'a', c.length);
    u64 caret = c.length;
    ui_state()->text.select_all = 0;
    for (i64 key : c.keys) text_edit_key(buffer, cap, &caret, key, false);
    EXPECT_EQ(std::string((const char*)buffer), std::string(c.length, 'a') + c.tail) << c.name;
    EXPECT_EQ(caret, c.length + c.tail.size()) << c.name;
  }
}

// Tab bytes in a pasted text are dropped and the paste goes on after them;
// a line feed ends it.
TEST(UiTextEntry, PasteDropsTabsAndGoesOn) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  element_focus(OTHER);
  clip_copy("ab\tcd\nef", 8);
  r.key("Ctrl+V");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(OTHER), "abcd");
}

// A click just above or below an entry, or just past its right edge, does
// not move its caret; one on its top row does.
TEST(UiTextEntry, AClickOutsideAnEntryLeavesItsCaret) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  element_focus(NAME);
  ASSERT_EQ(caret_of(NAME), 3u);
  i64 x = element_x(g_name) + 2, top = element_y(g_name), bottom = top + element_height(g_name);
  r.click(x, top - 1);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 3u) << "above";
  r.click(element_x(g_name) + element_width(g_name), UiRoot::cy(g_name));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 3u) << "right of it";
  r.click(x, top);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 0u) << "its top row";
  text_field_set_text(NAME, "abc");
  r.click(x, bottom);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 3u) << "below";
}

TEST(UiTextEntry, StoreKeepsTextsByIdAndCutsLongOnes) {
  UiRoot r;
  std::string long_text(300, 'x');
  text_field_set_text(40, long_text.c_str());
  EXPECT_EQ(strlen(text_field_text(40)), 255u);
  EXPECT_EQ(caret_of(40), 255u);
  EXPECT_EQ(text_field_text(41), nullptr);
  text_field_set_text(41, nullptr);
  EXPECT_STREQ(text_field_text(41), "");
  EXPECT_EQ(text_field_index(41), 1);
  // The table holds every field the pages register and refuses loudly past it.
  for (u64 i = ui_state()->text.count; i < UI_TEXT_ENTRIES; ++i) text_field_set_text((ElementId)(1000 + i), "t");
  testing::internal::CaptureStdout();
  text_field_set_text(5000, "t");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "qexapp: text field table full id=5000\n");
  EXPECT_EQ(text_field_text(5000), nullptr);
}

TEST(UiTextEntry, TypingEnterTabThroughTheInputStep) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  r.click(UiRoot::cx(g_name), UiRoot::cy(g_name));
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), NAME);
  r.key("End");
  r.key("d");
  r.key("Backspace");
  r.key("e");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "abce");
  EXPECT_EQ(ui_key_serial(), 4u);
  // Enter reports the entry; Up stays in it; Tab leaves it.
  r.key("Enter");
  EXPECT_EQ(ui_step(), NAME);
  r.key("Up");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), NAME);
  r.key("Tab");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), PIN);
  // The text and focus survive a rebuild.
  ui_request_rebuild();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "abce");
  EXPECT_EQ(element_focused_id(), PIN);
  r.save_png("qexapp_entries");
}

TEST(UiTextEntry, SelectAllCarriesToTheNextEntry) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  element_focus(NAME);
  r.key("Ctrl+A");
  EXPECT_EQ(ui_step(), 0);
  text_field_set_text(OTHER, "old");
  element_focus(OTHER);
  r.key("n");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(OTHER), "n");
  EXPECT_EQ(text_of(NAME), "abc");
}

TEST(UiTextEntry, CopyCutAndPaste) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  char got[64] = {};
  clip_copy("before", 6);
  element_focus(NAME);
  // Without select-all, copy does nothing.
  r.key("Ctrl+C");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(clip_paste(got, sizeof got), 6u);
  // Select-all, copy: the whole text; the next letter still replaces it.
  r.key("Ctrl+A");
  r.key("Ctrl+C");
  r.key("q");
  EXPECT_EQ(ui_step(), 0);
  memset(got, 0, sizeof got);
  EXPECT_EQ(clip_paste(got, sizeof got), 3u);
  EXPECT_STREQ(got, "abc");
  EXPECT_EQ(text_of(NAME), "q");
  // Cut empties the entry.
  r.key("Ctrl+A");
  r.key("Ctrl+X");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "");
  memset(got, 0, sizeof got);
  clip_paste(got, sizeof got);
  EXPECT_STREQ(got, "q");
  // Paste stops at a line feed.
  clip_copy("ab\ncd", 5);
  r.key("Ctrl+V");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(NAME), "ab");
  EXPECT_EQ(caret_of(NAME), 2u);
  // A secret entry is never copied or cut.
  text_field_set_text(PIN, "1234");
  element_focus(PIN);
  clip_copy("keep", 4);
  r.key("Ctrl+A");
  r.key("Ctrl+X");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(text_of(PIN), "1234");
  memset(got, 0, sizeof got);
  clip_paste(got, sizeof got);
  EXPECT_STREQ(got, "keep");
}

TEST(UiTextEntry, ClickPlacesTheCaret) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  EntryMeasure e(g_name);
  double left = e.left;
  double ab = e.prefix("abc", 2), abc = e.prefix("abc", 3);
  i64 y = UiRoot::cy(g_name);
  // Between the second and third letter (nearer the second's end).
  r.click((i64)(left + ab + (abc - ab) / 4), y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 2u);
  // Left of the text.
  r.click(element_x(g_name) + 1, y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 0u);
  // Far right: after the last letter.
  r.click(element_x(g_name) + element_width(g_name) - 3, y);
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(caret_of(NAME), 3u);
}

TEST(UiTextEntry, SecretEntryShowsBulletsAndPlaceholderOnlyWhenEmpty) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_entries));
  u32 background = r.pixel(element_x(g_other) + element_width(g_other) / 2, UiRoot::cy(g_other));
  // The placeholder shows in the empty entry.
  bool placeholder = false;
  for (i64 x = element_x(g_other) + 14; x < element_x(g_other) + 60; ++x)
    for (i64 y = UiRoot::cy(g_other) - 4; y <= UiRoot::cy(g_other) + 4; ++y)
      placeholder = placeholder || r.pixel(x, y) != background;
  EXPECT_TRUE(placeholder);
  // Eight characters, one of them two bytes: eight bullets, the same image as
  // eight one-byte characters.
  text_field_set_text(PIN, "ab\xC3\xA9" "defgh");
  text_field_set_text(OTHER, "x");
  EXPECT_EQ(ui_step(), 0);
  r.save_png("qexapp_secret");
  std::vector<u32> first;
  for (i64 x = element_x(g_pin); x < element_x(g_pin) + element_width(g_pin); ++x) first.push_back(r.pixel(x, UiRoot::cy(g_pin)));
  text_field_set_text(PIN, "abcdefgh");
  EXPECT_EQ(ui_step(), 0);
  std::vector<u32> second;
  for (i64 x = element_x(g_pin); x < element_x(g_pin) + element_width(g_pin); ++x) second.push_back(r.pixel(x, UiRoot::cy(g_pin)));
  EXPECT_EQ(first, second);
  // A plain entry with the same text shows letters, not bullets.
  text_field_set_text(NAME, "abcdefgh");
  EXPECT_EQ(ui_step(), 0);
  std::vector<u32> plain;
  for (i64 x = element_x(g_name); x < element_x(g_name) + element_width(g_name); ++x) plain.push_back(r.pixel(x, UiRoot::cy(g_name)));
  EXPECT_NE(plain, second);
  // The secret text itself never reaches the scene's widget.
  WidgetNode* w = scene_widget(ui_scene(), (u64)g_pin);
  EXPECT_EQ(widget_text_length(w), 0u);
}
