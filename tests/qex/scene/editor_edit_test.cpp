// The code editor's text, editing and undo: a table of key sequences on
// marked texts, loading, the line limit, undo across snapshots, running out
// of memory and the clipboard.
#include <cctype>
#include <string>

#include "lib/base/clip.h"
#include "tests/qex/scene/editor_fixture.h"

using namespace editor_test;

namespace {

// Key codes and typed bytes go to editor_key through the same u64 argument: typed() sends each
// byte of a string as a code, key() sends one of these constants, and the results can be joined
// with + into one sequence.
constexpr u64 BS = EDITOR_KEY_BACKSPACE, DEL = EDITOR_KEY_DELETE, ENTER = EDITOR_KEY_ENTER, TAB = EDITOR_KEY_TAB;
constexpr u64 LEFT = EDITOR_KEY_LEFT, RIGHT = EDITOR_KEY_RIGHT, UP = EDITOR_KEY_UP, DOWN = EDITOR_KEY_DOWN;
constexpr u64 HOME = EDITOR_KEY_HOME, END = EDITOR_KEY_END, UNDO = EDITOR_KEY_UNDO, REDO = EDITOR_KEY_REDO;
constexpr u64 CUT = EDITOR_KEY_CUT, COPY = EDITOR_KEY_COPY, PASTE = EDITOR_KEY_PASTE;

// The UTF-8 form of one character in two bytes. The marks in the fixture count columns in bytes,
// so stepping over it moves the caret by two columns.
const std::string E_ACUTE = "\xC3\xA9";

// One row of the table. Both texts carry the marks of the fixture, so "after" checks the text, the
// caret and the anchor at once: an expected text without '^' also demands that no selection is
// left.
struct EditCase {
  const char* name;
  std::string before;
  Keys keys;
  std::string after;
  // Rows that leave out the last two members set both to 0, which means an editor that can be
  // changed and a tab of four blanks. A row that gives a tab width has to give read_only first, as
  // in "0, 2".
  u64 read_only = 0;
  u64 tab_width = 0;
};

// Rows worth tracing: cutting "a^b\nc|d" takes "b\nc" and leaves "a|d", Right moves past the d,
// and the paste gives "adb\nc|". In "ab cd" the blank opens an undo step which the letters after
// it join, so one undo returns to "ab". Copy leaves the selection in place, so the first of two
// pastes replaces "ab" and only the second adds to it.
const EditCase EDIT_CASES[] = {
    // Typing and deleting.
    {"typing into an empty text", "|", typed("ab"), "ab|"},
    {"typing replaces the selection", "^ab|c", typed("x"), "x|c"},
    {"a two-byte character typed byte by byte", "|", typed(E_ACUTE), E_ACUTE + "|"},
    {"two backspaces", "abc|", key(BS, 2), "a|"},
    {"backspace at column 0 joins the line above", "ab\n|cd", key(BS), "ab|cd"},
    {"backspace at the very start does nothing", "|ab", key(BS), "|ab"},
    {"backspace deletes only the selection", "a^bc|d", key(BS), "a|d"},
    {"backspace takes a two-byte character whole", "x" + E_ACUTE + "|", key(BS), "x|"},
    {"delete at a line end joins the next line", "ab|\ncd", key(DEL), "ab|cd"},
    {"delete at the end of the last line", "ab|", key(DEL), "ab|"},
    {"delete a selection over three lines", "a^b\ncd\ne|f", key(DEL), "a|f"},
    {"shift+delete deletes forward", "|ab", key(EDITOR_KEY_SHIFT_DELETE), "|b"},
    {"delete a two-byte character whole", "|" + E_ACUTE + "x", key(DEL), "|x"},
    // Enter and Tab.
    {"enter copies the indent", "    x|", key(ENTER), "    x\n    |"},
    {"enter after a line of blanks copies none", "    |", key(ENTER), "    \n|"},
    {"enter copies a tab indent", "\tfoo|", key(ENTER), "\tfoo\n\t|"},
    {"enter in the middle of a line", "ab|cd", key(ENTER), "ab\n|cd"},
    {"enter replaces the selection", "a^bc|d", key(ENTER), "a\n|d"},
    {"tab inserts four blanks by default", "|x", key(TAB), "    |x"},
    {"tab inserts the tab width", "|x", key(TAB), "  |x", 0, 2},
    {"a tab width above 8 counts as 4", "|x", key(TAB), "    |x", 0, 9},
    // Motion.
    {"left over a two-byte character", "a" + E_ACUTE + "|", key(LEFT), "a|" + E_ACUTE},
    {"right over a two-byte character", "a|" + E_ACUTE, key(RIGHT), "a" + E_ACUTE + "|"},
    {"left at column 0 goes to the line above", "ab\n|c", key(LEFT), "ab|\nc"},
    {"right at a line end goes to the next line", "ab|\nc", key(RIGHT), "ab\n|c"},
    {"left with a selection goes to its start", "a^bc|", key(LEFT), "a|bc"},
    {"right with a selection goes to its end", "a|bc^", key(RIGHT), "abc|"},
    {"shift+left extends the selection", "ab|", shifted(LEFT), "a|b^"},
    {"shift+down extends over lines", "a|b\ncd", shifted(DOWN), "a^b\nc|d"},
    {"home goes to the indent", "  x|", key(HOME), "  |x"},
    {"home twice goes to column 0", "  x|", key(HOME, 2), "|  x"},
    {"home three times goes to the indent again", "  x|", key(HOME, 3), "  |x"},
    {"ctrl+home", "a\nb|c", with_ctrl(HOME), "|a\nbc"},
    {"ctrl+end", "|a\nbc", with_ctrl(END), "a\nbc|"},
    {"end", "|abc\nd", key(END), "abc|\nd"},
    {"ctrl+left to the start of the word", "foo  bar|", with_ctrl(LEFT), "foo  |bar"},
    {"ctrl+left twice", "foo  bar|", with_ctrl(LEFT) + with_ctrl(LEFT), "|foo  bar"},
    {"ctrl+right to the next word", "|foo  bar", with_ctrl(RIGHT), "foo  |bar"},
    {"ctrl+right at a line end", "ab|\nc", with_ctrl(RIGHT), "ab\n|c"},
    {"ctrl+left at column 0", "ab\n|c", with_ctrl(LEFT), "ab|\nc"},
    {"a non-ASCII character is part of a word", "x " + E_ACUTE + "t|", with_ctrl(LEFT), "x |" + E_ACUTE + "t"},
    {"down keeps the preferred column", "abcdefghij|KL\nxyz\nabcdefghijKL", key(DOWN, 2),
     "abcdefghijKL\nxyz\nabcdefghij|KL"},
    {"down over a short line lands at its end", "abcdefghij|KL\nxyz", key(DOWN), "abcdefghijKL\nxyz|"},
    {"up on the first line goes nowhere", "ab|c", key(UP), "ab|c"},
    {"ctrl+a selects everything", "a|b\ncd", key(EDITOR_KEY_SELECT_ALL), "^ab\ncd|"},
    // Undo and redo.
    {"undo a word and the blank before it", "|", typed("ab cd") + key(UNDO), "ab|"},
    {"undo twice", "|", typed("ab cd") + key(UNDO, 2), "|"},
    {"redo after two undos", "|", typed("ab cd") + key(UNDO, 2) + key(REDO), "ab|"},
    {"undo puts back a deleted selection", "a^bc|d", key(BS) + key(UNDO), "abc|d"},
    {"redo with nothing to redo", "|", typed("x") + key(REDO), "x|"},
    {"a word typed over a selection takes no snapshot", "^ab|", typed("x") + key(UNDO), "x|"},
    {"enter, then undo", "ab|cd", key(ENTER) + key(UNDO), "ab|cd"},
    {"a new edit after undo drops the redo", "|", typed("a b") + key(UNDO) + typed("-") + key(REDO), "a-|"},
    // Read-only.
    {"read-only refuses typing, backspace, enter and tab", "ab|", typed("x") + key(BS) + key(ENTER) + key(TAB), "ab|",
     1},
    {"read-only still moves", "ab|", key(LEFT), "a|b", 1},
    {"read-only cut changes nothing", "^ab|", key(CUT), "^ab|", 1},
    {"read-only paste changes nothing", "^ab|", key(COPY) + key(END) + key(PASTE), "ab|", 1},
    // The clipboard.
    {"cut and paste across lines", "a^b\nc|d", key(CUT) + key(RIGHT) + key(PASTE), "ad" "b\nc|"},
    {"copy and paste over the selection", "^ab|", key(COPY) + key(PASTE) + key(PASTE), "abab|"},
    // Keys that do nothing.
    {"an unknown code", "a|b", key(300) + key(2) + key(EDITOR_KEY_RUBOUT + 1000), "a|b"},
};

// Each row runs as a test of its own with the fixture's SetUp before it, so no text, snapshot or
// setting passes from one row to the next.
class EditorEdit : public EditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditorEdit, KeysOnAMarkedText) {
  const EditCase& c = GetParam();
  load_marked(0, c.before);
  // Set after the text is loaded and before the first key, so both settings hold for the whole
  // sequence.
  editor_set(0, EDITOR_READ_ONLY, c.read_only);
  editor_set(0, EDITOR_TAB_WIDTH, c.tab_width);
  press_all(0, c.keys);
  EXPECT_EQ(marked_of(0), c.after);
}

// Turns each row's name into a test name. The rows' names must stay distinct after the replacement
// below, because the test library refuses two equal names in one suite.
INSTANTIATE_TEST_SUITE_P(Table, EditorEdit, ::testing::ValuesIn(EDIT_CASES),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so
                           // "shift+delete deletes forward" becomes
                           // "shift_delete_deletes_forward". The cast matters because isalnum is
                           // undefined for negative char values.
                           for (const char* p = info.param.name; *p; ++p)
                             n += (std::isalnum((unsigned char)*p) ? *p : '_');
                           return n;
                         });

// ---------------------------------------------------------------------------
// Loading

struct LoadCase {
  std::string text;
  std::vector<std::string> lines;
  // The expected EDITOR_CRLF_SEEN: 1 when the load dropped a CR, which includes a CR that ends the
  // text without an LF after it.
  u64 crlf;
};

// Each LF ends a line and opens another, so n of them give n + 1 lines and an empty text is one
// empty line. Only the CR directly before an LF or the end of the text goes: "x\r\r\ny" keeps its
// first CR, and the CR inside "a\rb" stays.
TEST_F(EditorTest, LoadSplitsLinesAndDropsTheCrOfCrLf) {
  const LoadCase cases[] = {
      {"", {""}, 0},
      {"a\r\nb\r\n", {"a", "b", ""}, 1},
      {"a\rb", {"a\rb"}, 0},
      {"a\r", {"a"}, 1},
      {"\r\n", {"", ""}, 1},
      {"\n\n", {"", "", ""}, 0},
      {"x\r\r\ny", {"x\r", "y"}, 1},
  };
  for (const LoadCase& c : cases) {
    // Asks for another caret line before each load, so that the caret check at the end of the loop
    // tests the load and not a caret that was at the start anyway.
    editor_set(0, EDITOR_CARET_LINE, 5);
    EXPECT_EQ(editor_load(0, (const u8*)c.text.data(), c.text.size()), (u64)EDITOR_DONE);
    // An assertion that stops the test, because the loop below reads a line for each expected
    // entry and must not ask for lines that do not exist.
    ASSERT_EQ(editor_get(0, EDITOR_LINE_COUNT), c.lines.size()) << c.text;
    for (u64 i = 0; i < c.lines.size(); ++i) {
      const EditorLine* l = ed_line(editor_model(0), i);
      EXPECT_EQ(std::string((const char*)l->text, l->length), c.lines[i]) << c.text;
    }
    EXPECT_EQ(editor_get(0, EDITOR_CRLF_SEEN), c.crlf) << c.text;
    EXPECT_EQ(marked_of(0).find('|'), 0u) << "the caret goes to the start";
  }
}

// Loading replaces the text and nothing else checked here: language, tab width, the modified flag
// and the snapshots stay. An owner that loads a new text therefore still finds EDITOR_MODIFIED at
// 1 if it was 1 before.
TEST_F(EditorTest, LoadKeepsTheOwnersSettingsAndTheSnapshots) {
  load_marked(0, "ab|");
  editor_set(0, EDITOR_LANGUAGE, EDITOR_LANG_SHELL);
  editor_set(0, EDITOR_TAB_WIDTH, 2);
  press_all(0, typed(" x"));
  u64 snapshots = editor_get(0, EDITOR_SNAPSHOT_COUNT);
  // With no snapshots to begin with, the comparison after the load would hold even if loading
  // threw them away.
  ASSERT_GT(snapshots, 0u);
  editor_load(0, (const u8*)"new", 3);
  EXPECT_EQ(editor_get(0, EDITOR_LANGUAGE), (u64)EDITOR_LANG_SHELL);
  EXPECT_EQ(editor_get(0, EDITOR_TAB_WIDTH), 2u);
  EXPECT_EQ(editor_get(0, EDITOR_MODIFIED), 1u);
  EXPECT_EQ(editor_get(0, EDITOR_SNAPSHOT_COUNT), snapshots);
  EXPECT_EQ(text_of(0), "new");
}

TEST_F(EditorTest, EditorsAreSeparateAndNumbersAboveOneDoNothing) {
  load_marked(0, "zero|");
  load_marked(1, "one|");
  press_all(1, typed("!"));
  EXPECT_EQ(text_of(0), "zero");
  EXPECT_EQ(text_of(1), "one!");
  // An editor number out of range is no error: a load and a key report EDITOR_DONE, while the line
  // count and the text size read 0.
  EXPECT_EQ(editor_load(2, (const u8*)"x", 1), (u64)EDITOR_DONE);
  EXPECT_EQ(editor_get(2, EDITOR_LINE_COUNT), 0u);
  EXPECT_EQ(editor_get(0, 17), 0u);
  editor_set(0, 17, 5);
  EXPECT_EQ(editor_key(2, 'a'), (u64)EDITOR_DONE);
  EXPECT_EQ(editor_text_size(2), 0u);
}

TEST_F(EditorTest, EditsSetModifiedAndDeleteAtTheEndStillSnapshots) {
  load_marked(0, "ab|");
  EXPECT_EQ(editor_get(0, EDITOR_MODIFIED), 0u);
  // The two motions cancel out, so the caret is back at the end of the text for the delete that
  // follows.
  press_all(0, key(LEFT) + key(RIGHT));
  EXPECT_EQ(editor_get(0, EDITOR_MODIFIED), 0u) << "motion is no edit";
  // There is nothing after the caret to delete and the text stays "ab", yet the key counts as an
  // edit: it sets the modified flag and takes a snapshot.
  press_all(0, key(DEL));
  EXPECT_EQ(editor_get(0, EDITOR_MODIFIED), 1u);
  EXPECT_EQ(editor_get(0, EDITOR_SNAPSHOT_COUNT), 1u);
}

// ---------------------------------------------------------------------------
// The line limit

std::string numbered_lines(u64 n) {
  std::string s;
  // Every line ends in an LF, so loading the result for n gives n + 1 lines, the last one empty.
  // The limit tests below subtract from n or drop the last LF for this reason.
  for (u64 i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

TEST_F(EditorTest, LoadPastTheLineLimitKeepsTheFirstLinesAndSaysSo) {
  std::string text = numbered_lines(12000);
  EXPECT_EQ(editor_load(0, (const u8*)text.data(), text.size()), (u64)EDITOR_LINE_LIMIT);
  EXPECT_EQ(editor_get(0, EDITOR_LINE_COUNT), EDITOR_MAX_LINES);
  std::string kept = text_of(0);
  // text_of puts LF only between lines, so the last kept line has none and one is added before
  // comparing.
  EXPECT_EQ(kept + "\n", numbered_lines(EDITOR_MAX_LINES)) << "whole lines, none run together";
  // Exactly 9,999 lines without a final LF fit.
  std::string fits = numbered_lines(EDITOR_MAX_LINES);
  // With its last LF the text would have an empty line beyond the limit. Without it the line count
  // is exactly EDITOR_MAX_LINES.
  fits.pop_back();
  EXPECT_EQ(editor_load(0, (const u8*)fits.data(), fits.size()), (u64)EDITOR_DONE);
}

TEST_F(EditorTest, EnterAtTheLineLimitAddsNoLineAndCopiesNoIndent) {
  // The numbered part has one LF fewer than the limit, so the indented last line is the last one
  // allowed.
  std::string text = numbered_lines(EDITOR_MAX_LINES - 1) + "    x";
  editor_load(0, (const u8*)text.data(), text.size());
  press_all(0, with_ctrl(END));
  ASSERT_EQ(editor_get(0, EDITOR_LINE_COUNT), EDITOR_MAX_LINES);
  // A key's result is a set of bits, so the limit bit is masked out and other bits may be set
  // beside it.
  EXPECT_EQ(press(0, Key{ENTER}) & EDITOR_LINE_LIMIT, (u64)EDITOR_LINE_LIMIT);
  EXPECT_EQ(editor_get(0, EDITOR_LINE_COUNT), EDITOR_MAX_LINES);
  // Had the indent been copied although the line was not split, four blanks would stand after the
  // x.
  EXPECT_EQ(text_of(0), text);
}

TEST_F(EditorTest, PasteAtTheLineLimitPlacesWholeLinesAndSaysSo) {
  // Three LFs fewer than the limit make a text of two lines fewer than the limit, which leaves
  // room for exactly two of the four line breaks in the paste.
  std::string text = numbered_lines(EDITOR_MAX_LINES - 3) + "ab";
  editor_load(0, (const u8*)text.data(), text.size());
  press_all(0, with_ctrl(END) + key(LEFT));  // between a and b
  std::string paste = "1\n2\n3\n4\n5";
  // Confirms that the clipboard took the whole text, so what is missing after the paste was left
  // out by the editor.
  ASSERT_EQ(clip_copy(paste.data(), paste.size()), paste.size());
  EXPECT_EQ(press(0, Key{PASTE}) & EDITOR_LINE_LIMIT, (u64)EDITOR_LINE_LIMIT);
  EXPECT_EQ(editor_get(0, EDITOR_LINE_COUNT), EDITOR_MAX_LINES);
  // Two splits fit: the pieces 1, 2 and 3 are placed, 4 and 5 are not run
  // into the line, and the text after the caret stays after what was placed.
  EXPECT_EQ(text_of(0), numbered_lines(EDITOR_MAX_LINES - 3) + "a1\n2\n3b");
  // The caret stands after the last piece that was placed, in front of the b that was behind it
  // before the paste.
  EXPECT_EQ(marked_of(0).substr(marked_of(0).size() - 3), "3|b");
}

// ---------------------------------------------------------------------------
// Undo across snapshots

TEST_F(EditorTest, SixteenSnapshotsThenTheOldestIsDropped) {
  load_marked(0, "|");
  // Each blank stores the text before it, so 17 words ask for 17 snapshots and the first one is
  // dropped to make room.
  for (int i = 0; i < 17; ++i) press_all(0, typed(std::string(1, (char)('a' + i)) + " "));
  EXPECT_EQ(editor_get(0, EDITOR_SNAPSHOT_COUNT), EDITOR_SNAPSHOTS);
  // The last edit was the blank after q, so the text before it is the present text less one byte.
  std::string before_last = text_of(0).substr(0, text_of(0).size() - 1);
  press(0, Key{UNDO});
  EXPECT_EQ(text_of(0), before_last) << "the first undo shows the text before the last edit";
  // Undo runs out after the sixteen steps held (the newest text took a slot).
  u64 undos = 1;
  while (press(0, Key{UNDO}) & EDITOR_SHOWN) ++undos;
  // The first undo also stores the newest text, so that redo can return to it. In a full ring of
  // 16 that drops one more old text and leaves 15 to step back through.
  EXPECT_EQ(undos, EDITOR_SNAPSHOTS - 1);
  while (press(0, Key{REDO}) & EDITOR_SHOWN) {
  }
  // The redo loop ends on the text with its last blank, which no typed key had stored: it is there
  // because the first undo put it in the ring.
  EXPECT_EQ(text_of(0), "a b c d e f g h i j k l m n o p q ");
}

TEST_F(EditorTest, EveryUndoStepShowsItsOwnText) {
  // Twenty words: the ring drops its oldest snapshots, and each slot must
  // still hold its own text.
  load_marked(0, "|");
  // Notes the text just before each blank is typed, which is what the snapshot taken for that
  // blank must hold.
  std::vector<std::string> before_blank;
  for (int i = 0; i < 20; ++i) {
    press_all(0, typed(std::string(1, (char)('a' + i))));
    before_blank.push_back(text_of(0));
    press_all(0, typed(" "));
  }
  // Fifteen steps, from the newest text back: step 0 expects entry 19, the text up to t, and step
  // 14 expects entry 5, "a b c d e f". Entries 0 to 4 have left the ring by then.
  for (u64 step = 0; step + 1 < EDITOR_SNAPSHOTS; ++step) {
    ASSERT_TRUE(press(0, Key{UNDO}) & EDITOR_SHOWN) << step;
    EXPECT_EQ(text_of(0), before_blank[before_blank.size() - 1 - step]) << step;
  }
  EXPECT_FALSE(press(0, Key{UNDO}) & EDITOR_SHOWN);
}

TEST_F(EditorTest, UndoAfterASnapshotThatCouldNotBeStoredShowsAnEarlierText) {
  // A full ring: the undo's own snapshot drops the oldest slot, then finds
  // no memory. The text shown must be the one before the last edit, never a
  // slot that is no longer in use.
  load_marked(0, "|");
  for (int i = 0; i < 16; ++i) press_all(0, typed("x "));
  ASSERT_EQ(editor_get(0, EDITOR_SNAPSHOT_COUNT), EDITOR_SNAPSHOTS);
  // A position equal to the count means that no undo is under way, which is the state in which the
  // next undo stores the present text first.
  ASSERT_EQ(editor_get(0, EDITOR_SNAPSHOT_POSITION), EDITOR_SNAPSHOTS);
  std::string now = text_of(0);
  // The text grows past the snapshot blocks, so the next snapshot needs a new one.
  std::string big(5000, 'y');
  // This insertion takes no snapshot of its own, so the newest stored text is still the one before
  // the last blank, and one undo takes away the inserted bytes and that blank together.
  editor_insert_text(0, (const u8*)big.data(), big.size());
  now = text_of(0);
  refuse_memory(1);  // the undo's snapshot finds no block; the restore that follows does
  EXPECT_TRUE(press(0, Key{UNDO}) & EDITOR_SHOWN);
  EXPECT_EQ(text_of(0), now.substr(0, now.size() - big.size() - 1)) << "the text before the last typed blank";
  // The failed snapshot has already cost the ring its oldest slot, so the position has to follow
  // the smaller count. A position beyond the count would point at a slot that holds no text.
  EXPECT_LE(editor_get(0, EDITOR_SNAPSHOT_POSITION), editor_get(0, EDITOR_SNAPSHOT_COUNT));
  // Redo cannot reach the text that was not stored, and does not pretend to.
  EXPECT_FALSE(press(0, Key{REDO}) & EDITOR_SHOWN);
  g_refusals = 0;
  while (press(0, Key{UNDO}) & EDITOR_SHOWN) {
  }
  // Undo can still walk down to the oldest text that is left, so the failure has not broken the
  // order of the slots.
  EXPECT_EQ(editor_get(0, EDITOR_SNAPSHOT_POSITION), 0u);
}

// Losing an undo step is preferred to losing the user's typing: when the snapshot cannot be
// stored, the edit goes ahead and undo reaches further back than usual.
TEST_F(EditorTest, AnEditWhoseSnapshotFailsStillHappens) {
  load_marked(0, "ab|");
  press_all(0, typed(" "));  // the first snapshot: "ab"
  std::string big(5000, 'z');
  editor_insert_text(0, (const u8*)big.data(), big.size());
  refuse_memory();
  // The byte itself still goes in while all mappings are refused, so it has to fit in the block
  // the long line already holds.
  press_all(0, typed("."));  // no snapshot can be had
  EXPECT_EQ(text_of(0), "ab " + big + ".");
  EXPECT_EQ(editor_get(0, EDITOR_SNAPSHOT_COUNT), 1u);
  // Memory is given back before the undo, since the undo may need blocks for its own work.
  g_refusals = 0;
  press(0, Key{UNDO});
  EXPECT_EQ(text_of(0), "ab") << "back to the last text that was stored";
}

// ---------------------------------------------------------------------------
// Running out of memory

TEST_F(EditorTest, WithoutMemoryAnInsertionDoesNothingAndSaysSo) {
  load_marked(0, "ab|");
  refuse_memory();
  std::string long_piece(100, 'q');  // more than the line's 64-byte block
  // The insertion is refused as a whole. The line's block is not filled with as many of the 100
  // bytes as would fit.
  EXPECT_EQ(editor_insert_text(0, (const u8*)long_piece.data(), long_piece.size()) & EDITOR_NO_MEMORY,
            (u64)EDITOR_NO_MEMORY);
  EXPECT_EQ(marked_of(0), "ab|") << "the caret does not advance over what was not placed";
}

// A split needs storage for the new line. When that is refused, "ab" and "cd" must still be one
// line, with the caret between them and the line below in its place.
TEST_F(EditorTest, WithoutMemoryASplitChangesNothing) {
  load_marked(0, "ab|cd\nef");
  refuse_memory();
  EXPECT_EQ(press(0, Key{ENTER}) & EDITOR_NO_MEMORY, (u64)EDITOR_NO_MEMORY);
  EXPECT_EQ(marked_of(0), "ab|cd\nef");
}

TEST_F(EditorTest, WithoutMemoryAJoinLeavesTheLinesApart) {
  // 60 bytes and the 10 of the second line make 70, which the first line's 64-byte block cannot
  // hold, so the join needs a new block and is refused. The caret stays at the start of the second
  // line.
  std::string a(60, 'a');
  load_marked(0, a + "\n|bbbbbbbbbb");
  refuse_memory();
  press(0, Key{BS});
  EXPECT_EQ(marked_of(0), a + "\n|bbbbbbbbbb");
}

TEST_F(EditorTest, WithoutMemoryASelectionDeleteKeepsTheUnselectedBytes) {
  // The joined line would be 60 + 30 = 90 bytes, more than a 64-byte block. The selected bytes and
  // the middle line still go, but the rest of the first and last lines stay on two lines, with the
  // caret at the end of the first.
  std::string a(60, 'a'), b(30, 'b');
  load_marked(0, a + "^x\nyy\nz|" + b);
  refuse_memory();
  press(0, Key{DEL});
  EXPECT_EQ(marked_of(0), a + "|\n" + b);
}

// Lines are counted even when their bytes find no memory: "ab\ncd" becomes two empty lines, and
// the text is then the single LF between them. The result is how the owner learns that the text is
// not what it loaded.
TEST_F(EditorTest, WithoutMemoryALoadKeepsEmptyLinesAndSaysSo) {
  refuse_memory();
  EXPECT_EQ(editor_load(0, (const u8*)"ab\ncd", 5), (u64)EDITOR_NO_MEMORY);
  EXPECT_EQ(editor_get(0, EDITOR_LINE_COUNT), 2u);
  EXPECT_EQ(text_of(0), "\n");
}

// ---------------------------------------------------------------------------
// The clipboard

TEST_F(EditorTest, CopyJoinsTheSelectedLinesWithLf) {
  load_marked(0, "ab^c\nde\nf|g");
  press(0, Key{COPY});
  char buf[64];
  u64 n = clip_paste(buf, sizeof buf);
  // The string is built from the returned length, because a paste is bytes and a count, not text
  // ended by a zero.
  EXPECT_EQ(std::string(buf, n), "c\nde\nf");
  EXPECT_EQ(marked_of(0), "ab^c\nde\nf|g") << "copy changes nothing";
}

TEST_F(EditorTest, ALongCopyEndsOnAWholeCharacter) {
  // 4,095 ASCII bytes, then two-byte characters: the cut at 4,096 bytes would
  // split the first of them.
  std::string text = std::string(4095, 'a');
  // The first of these characters takes bytes 4,096 and 4,097 of the text, so a copy of 4,096
  // bytes would end on half of it. The copy has to stop at 4,095.
  for (int i = 0; i < 600; ++i) text += E_ACUTE;
  editor_load(0, (const u8*)text.data(), text.size());
  press_all(0, key(EDITOR_KEY_SELECT_ALL) + key(COPY));
  // Pasting into the other editor shows what the clipboard holds, apart from the text it was
  // copied from.
  load_marked(1, "|");
  press(1, Key{PASTE});
  EXPECT_EQ(text_of(1), std::string(4095, 'a'));
}

TEST_F(EditorTest, ACutPastTheClipboardDeletesOnlyWhatTheClipboardTook) {
  // 6,689 bytes over several lines, the 4,096-byte cut of the clipboard
  // falling inside a two-byte character: what the clipboard did not take
  // stays in the editor, so cut and paste lose nothing.
  std::string text;
  while (text.size() < 6600) text += "line " + E_ACUTE + E_ACUTE + " of text\n";
  text += std::string(6689 - text.size(), 'z');
  ASSERT_EQ(text.size(), 6689u);
  editor_load(0, (const u8*)text.data(), text.size());
  press_all(0, key(EDITOR_KEY_SELECT_ALL) + key(CUT));
  load_marked(1, "|");
  press(1, Key{PASTE});
  std::string taken = text_of(1), left = text_of(0);
  // The lower bound catches a cut that gives up most of the clipboard's room. The upper bound
  // allows for a cut that ends short of 4,096 bytes to keep a character whole.
  EXPECT_GT(taken.size(), 4000u);
  EXPECT_LE(taken.size(), 4096u);
  // The part taken is the beginning of the selection and the part kept is its end, so joining them
  // in this order shows that no byte was lost or doubled.
  EXPECT_EQ(taken + left, text) << "the cut took " << taken.size() << " bytes, the editor kept " << left.size();
  EXPECT_EQ(editor_get(0, EDITOR_CARET_LINE), 0u);
  EXPECT_EQ(editor_get(0, EDITOR_CARET_COLUMN), 0u);
  press(0, Key{EDITOR_KEY_UNDO});
  EXPECT_EQ(text_of(0), text) << "one undo brings the whole text back";
}

TEST_F(EditorTest, ACutTheClipboardRefusesDeletesNothing) {
  load_marked(0, "a^bc|d");
  // The fixture's TearDown does not turn the clipboard on again, so the test does it right after
  // the one key that needs it off.
  clip_set_disabled(true);
  press(0, Key{CUT});
  clip_set_disabled(false);
  EXPECT_EQ(text_of(0), "abcd");
}

// A paste treats CR as a load does: the one before the LF goes, and so does the one at the end of
// the text, although no LF follows it.
TEST_F(EditorTest, PasteDropsTheCrOfCrLf) {
  load_marked(0, "<|>");
  std::string t = "x\r\ny\r";
  ASSERT_EQ(clip_copy(t.data(), t.size()), t.size());
  press(0, Key{PASTE});
  EXPECT_EQ(marked_of(0), "<x\ny|>");
}

TEST_F(EditorTest, WithoutAClipboardBufferCopyAndPasteDoNothing) {
  load_marked(0, "^ab|");
  // The copy finds no memory for its buffer and the paste has nothing to insert, so the selected
  // text must not be deleted on the way.
  refuse_memory();
  press_all(0, key(COPY) + key(PASTE));
  EXPECT_EQ(text_of(0), "ab");
  g_refusals = 0;
  // End drops the selection after the copy, so the paste adds a second "ab" where it would
  // otherwise replace the first and look as if nothing had happened.
  press_all(0, key(EDITOR_KEY_SELECT_ALL) + key(COPY) + key(END) + key(PASTE));
  EXPECT_EQ(text_of(0), "abab") << "the next copy tries again";
}

}  // namespace
