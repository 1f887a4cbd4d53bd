// The modal dialog: its layout, its input as a table of record sequences,
// the input step handing it everything while it is open, and its panel,
// bar and buttons read back from the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/qexapp/dialog.h"
#include "tests/qexapp/ui_fixture.h"

namespace {

constexpr ElementId UNDER = 50, SIDE = 51;
i64 g_under, g_side;

void build_under() {
  i64 root = ui_content_parent();
  g_side = button_create(root, "Seite", SIDE);
  // A tall button under the middle of the canvas, where the dialog opens.
  g_under = button_create(root, "Darunter", UNDER);
  element_set_size(g_under, 0, 260);
}

const char CHOICES[] = "Eins\0Zwei\0Drei";

u32 rgb(u32 entry) { return qexb_swap_rb(uitheme_palette(qexb_theme())[entry]) & 0xFFFFFF; }

InputRecord key(i64 k) { return InputRecord{INPUT_KEY, k, 0, 0, 0}; }
InputRecord press(i64 x, i64 y) { return InputRecord{INPUT_PRESS, 0, x, y, INPUT_FLAG_PRIMARY}; }

}  // namespace

TEST(UiDialog, Layout) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_under, 1000, 600));
  struct Case {
    const char* name;
    u64 scale;
    int mode;  // 0 one button, 1 two buttons, 2 entry, 3 choice of 3, 4 progress only, 5 two buttons and a bar
    i64 width, height, buttons, button_width;
  };
  const Case cases[] = {
      {"one button", 1, 0, 320, 148, 1, 288},
      {"two buttons", 1, 1, 320, 148, 2, 136},
      {"with an entry", 1, 2, 320, 200, 2, 136},
      {"a choice of three", 1, 3, 424, 148, 3, 120},
      {"progress only", 1, 4, 320, 116, 0, 0},
      {"a bar makes it 28 higher", 1, 5, 320, 176, 2, 136},
      {"scale 2", 2, 1, 640, 296, 2, 272},
      {"a choice too wide at scale 3", 3, 3, 1000 - 72, 444, 3, (928 - 192) / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_state()->scale = c.scale;
    switch (c.mode) {
      case 0: dialog_open_message("T", "M", "OK", nullptr); break;
      case 1: dialog_open_message("T", "M", "OK", "Nein"); break;
      case 2: dialog_open_entry("T", "M", "OK", "Nein", "x"); break;
      case 3: dialog_open_choice("T", "M", CHOICES, 3); break;
      case 4: dialog_open_progress("T", "M", 40); break;
      default:
        dialog_open_message("T", "M", "OK", "Nein");
        dialog_set_progress(40);
        break;
    }
    DialogLayout l = dialog_layout();
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.left, (1000 - c.width) / 2);
    EXPECT_EQ(l.top, (600 - c.height) / 2);
    EXPECT_EQ(l.row_top, l.top + c.height - 52 * (i64)c.scale);
    EXPECT_EQ((i64)l.buttons, c.buttons);
    EXPECT_EQ(l.button_width, c.button_width);
    dialog_close();
  }
  ui_state()->scale = 1;
}

TEST(UiDialog, InputRecords) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_under, 1000, 600));
  // At scale 1 on 1000 x 600: a two-button panel at (340, 226), its buttons
  // at x 356..492 and 508..644, y 322..358; three choices at x 304..424,
  // 440..560 and 576..696.
  struct Case {
    const char* name;
    int mode;  // 0 one button, 1 two, 2 entry, 3 choice of 3, 4 progress
    std::vector<InputRecord> records;
    u64 result;
    bool cancelled;
    u64 focus;
    std::string entry;
  };
  const Case cases[] = {
      {"one button: escape", 0, {key(UKEY_ESCAPE)}, 1, false, 0, ""},
      {"one button: enter", 0, {key(UKEY_ENTER)}, 1, false, 0, ""},
      {"one button: tab moves nothing", 0, {key(UKEY_TAB), key(UKEY_ENTER)}, 1, false, 0, ""},
      {"two: escape is the second", 1, {key(UKEY_ESCAPE)}, 2, false, 0, ""},
      {"two: enter on the first", 1, {key(UKEY_ENTER)}, 1, false, 0, ""},
      {"two: tab, enter", 1, {key(UKEY_TAB), key(UKEY_ENTER)}, 2, false, 1, ""},
      {"two: tab wraps", 1, {key(UKEY_TAB), key(UKEY_TAB)}, 0, false, 0, ""},
      {"two: right and left both move on", 1, {key(UKEY_RIGHT), key(UKEY_LEFT)}, 0, false, 0, ""},
      {"two: a press on the second", 1, {press(600, 340)}, 2, false, 0, ""},
      {"two: a press on the first's left edge", 1, {press(356, 322)}, 1, false, 0, ""},
      {"two: a press in the gap", 1, {press(500, 340)}, 0, false, 0, ""},
      {"two: a press above the row", 1, {press(600, 321)}, 0, false, 0, ""},
      {"two: a press below the row", 1, {press(600, 358)}, 0, false, 0, ""},
      {"two: a press left of the buttons", 1, {press(350, 340)}, 0, false, 0, ""},
      {"two: moves and releases do nothing", 1, {{INPUT_MOVE, 0, 600, 340, 1}, {INPUT_RELEASE, 0, 600, 340, 0}}, 0,
       false, 0, ""},
      {"choice: left from the first to the last", 3, {key(UKEY_LEFT)}, 0, false, 2, ""},
      {"choice: left, enter", 3, {key(UKEY_LEFT), key(UKEY_ENTER)}, 3, false, 2, ""},
      {"choice: right wraps", 3, {key(UKEY_RIGHT), key(UKEY_RIGHT), key(UKEY_RIGHT)}, 0, false, 0, ""},
      {"choice: escape is the last, cancelled", 3, {key(UKEY_ESCAPE)}, 3, true, 0, ""},
      {"choice: a press on the middle", 3, {press(500, 340)}, 2, false, 0, ""},
      {"choice: a press past the last", 3, {press(700, 340)}, 0, false, 0, ""},
      {"entry: typing", 2, {key('a'), key('b')}, 0, false, 0, "abx"},
      {"entry: left and right edit", 2, {key(UKEY_LEFT), key('Y'), key(UKEY_RIGHT), key('Z')}, 0, false, 0, "Y" "xZ"},
      {"entry: tab still moves", 2, {key(UKEY_TAB)}, 0, false, 1, "x"},
      {"entry: enter is the first whatever the focus", 2, {key(UKEY_TAB), key(UKEY_ENTER)}, 1, false, 1, "x"},
      {"entry: backspace", 2, {key(UKEY_END), key(UKEY_BACKSPACE), key(UKEY_BACKSPACE)}, 0, false, 0, ""},
      {"progress: nothing closes it", 4, {key(UKEY_ENTER), key(UKEY_ESCAPE), press(500, 300)}, 0, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.mode) {
      case 0: dialog_open_message("T", "M", "OK", nullptr); break;
      case 1: dialog_open_message("T", "M", "OK", "Nein"); break;
      case 2: dialog_open_entry("T", "M", "OK", "Nein", "x"); break;
      case 3: dialog_open_choice("T", "M", CHOICES, 3); break;
      default: dialog_open_progress("T", "M", 40); break;
    }
    if (c.mode == 2) ui_state()->dialog.caret = 0;
    i64 last = 0;
    for (const InputRecord& rec : c.records) last = dialog_input(rec);
    EXPECT_EQ(dialog_result(), c.result);
    EXPECT_EQ(last, c.result ? UI_STEP_DIALOG_CLOSED : 0);
    EXPECT_EQ(dialog_is_open(), c.result == 0);
    EXPECT_EQ(dialog_cancelled(), c.cancelled);
    EXPECT_EQ(ui_state()->dialog.focus, c.focus);
    if (c.mode == 2) {
      EXPECT_EQ(std::string(dialog_entry()), c.entry);
    }
    dialog_close();
  }
}

TEST(UiDialog, TakesAllInputUntilClosed) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_under, 1000, 600));
  i64 ux = UiRoot::cx(g_under), uy = UiRoot::cy(g_under);
  i64 sx = UiRoot::cx(g_side), sy = UiRoot::cy(g_side);
  dialog_open_message("Frage", "Wirklich?", "Ja", "Nein");
  EXPECT_EQ(ui_step(), 0);
  // A click on a button outside the panel, one under it, keys, a wheel and a
  // secondary press: nothing reaches the tree.
  UiRoot::click(sx, sy);
  UiRoot::click(ux, 60);
  UiRoot::key("Space");
  UiRoot::wheel(2, ux, uy);
  UiRoot::press(sx, sy, INPUT_FLAG_SECONDARY);
  u64 keys = ui_key_serial();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(element_focused_id(), 0);
  EXPECT_EQ(ui_key_serial(), keys);
  EXPECT_TRUE(dialog_is_open());
  // Tab moves the dialog's focus, not the tree's; Enter closes it: -3.
  UiRoot::key("Tab");
  UiRoot::key("Enter");
  UiRoot::click(sx, sy);  // after the close: the tree has it again
  EXPECT_EQ(ui_step(), UI_STEP_DIALOG_CLOSED);
  EXPECT_FALSE(dialog_is_open());
  EXPECT_EQ(dialog_result(), 2u);
  EXPECT_EQ(ui_step(), SIDE);
  // The dialog wins over an open popup menu; the menu keeps its state.
  const char items[] = "A\0B";
  popup_menu_open(sx, sy, 120, items, 2);
  dialog_open_message("Frage", "Wirklich?", "Ja", nullptr);
  UiRoot::key("Down");
  UiRoot::key("Esc");
  EXPECT_EQ(ui_step(), UI_STEP_DIALOG_CLOSED);
  EXPECT_TRUE(popup_menu_is_open());
  EXPECT_EQ(ui_state()->popup.highlight, 0);
}

TEST(UiDialog, PaintedAboveTheMenuWithItsBarAndButtons) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_under, 1000, 600));
  // A popup menu under the dialog's panel: the panel covers it.
  const char items[] = "A\0B\0C\0D\0E";
  popup_menu_open(400, 230, 200, items, 5);
  dialog_open_message("Aktualisierung", "Wird geladen", "Abbrechen", "Weiter");
  dialog_set_progress(50);
  EXPECT_EQ(ui_step(), 0);
  r.save_png("qexapp_dialog");
  DialogLayout l = dialog_layout();  // (340, 212) 320 x 176
  ASSERT_EQ(l.top, 212);
  // Over the menu's highlighted first row: the dialog's panel.
  EXPECT_EQ(UiRoot::pixel(500, 242), rgb(UI_SURFACE));
  // The bar: a fill of 144 of its 288 pixels, then the track.
  i64 bar_y = l.top + 84 + 6;
  EXPECT_EQ(UiRoot::pixel(l.left + 16 + 100, bar_y), rgb(UI_ACCENT));
  EXPECT_EQ(UiRoot::pixel(l.left + 16 + 200, bar_y), rgb(UI_INPUT_BG));
  // The first button is the primary one, the second an ordinary one.
  EXPECT_EQ(UiRoot::pixel(l.left + 20, l.row_top + 4), rgb(UI_ACCENT));
  EXPECT_EQ(UiRoot::pixel(l.left + l.width - 20, l.row_top + 4), rgb(UI_CONTROL));
  // Full, empty and no bar.
  struct Bar {
    u64 progress;
    u32 at_250;  // palette entry 250 pixels into the track
    i64 height;
  };
  const Bar bars[] = {{150, UI_ACCENT, 176}, {0, UI_INPUT_BG, 176}, {255, UI_SURFACE, 148}};
  for (const Bar& b : bars) {
    SCOPED_TRACE(b.progress);
    dialog_set_progress(b.progress);
    EXPECT_EQ(ui_step(), 0);
    DialogLayout m = dialog_layout();
    EXPECT_EQ(m.height, b.height);
    EXPECT_EQ(UiRoot::pixel(m.left + 16 + 250, m.top + 84 + 6), rgb(b.at_250));
  }
  // Closed: the menu shows again where the panel was.
  dialog_close();
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(UiRoot::pixel(500, 242), rgb(UI_SELECT_BG));
  EXPECT_NE(UiRoot::pixel(l.left + 20, l.row_top + 4), rgb(UI_ACCENT));
}

TEST(UiDialog, EntryIsDrawnWithItsCaret) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_under, 1000, 600));
  dialog_open_entry("Name", "Neuer Name:", "OK", "Abbrechen", "Profil");
  EXPECT_EQ(ui_step(), 0);
  UiRoot::key("2");
  EXPECT_EQ(ui_step(), 0);
  EXPECT_EQ(std::string(dialog_entry()), "Profil2");
  r.save_png("qexapp_dialog_entry");
  DialogLayout l = dialog_layout();
  // The entry's field spans the panel's inner width at top + 80.
  bool ink = false;
  for (i64 x = l.left + 20; x < l.left + 120 && !ink; ++x)
    if (UiRoot::pixel(x, l.top + 98) != UiRoot::pixel(l.left + l.width - 40, l.top + 98)) ink = true;
  EXPECT_TRUE(ink);
  UiRoot::key("Enter");
  EXPECT_EQ(ui_step(), UI_STEP_DIALOG_CLOSED);
  EXPECT_EQ(std::string(dialog_entry()), "Profil2");
}

// A start text longer than the dialog's entry is cut on a character
// boundary: no lead byte stays alone at its end.
TEST(UiDialog, ALongStartTextEndsOnAWholeCharacter) {
  UiRoot r;
  ASSERT_TRUE(r.start(build_under));
  struct Case {
    std::string start;
    std::string kept;
  };
  std::string ascii(DIALOG_ENTRY_CAPACITY - 1, 'a');
  const Case cases[] = {
      {ascii + "\xc3\xa4" "b", ascii},                       // a two-byte character across the end
      {ascii + "b\xc3\xa4", ascii + "b"},                    // one byte of room: the character stays out
      {std::string(DIALOG_ENTRY_CAPACITY - 3, 'a') + "\xe2\x82\xac" "x", std::string(DIALOG_ENTRY_CAPACITY - 3, 'a') + "\xe2\x82\xac"},
  };
  for (const Case& c : cases) {
    dialog_open_entry("T", "M", "OK", "Nein", c.start.c_str());
    const UiDialogState& d = ui_state()->dialog;
    EXPECT_EQ(std::string((const char*)d.entry), c.kept);
    EXPECT_EQ(d.caret, c.kept.size());
    dialog_close();
  }
}
