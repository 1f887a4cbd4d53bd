// Random key sequences on the code editor against a plain model of its text:
// lines as std::string, edits done on the text joined with LF, undo as
// copies of the whole text. After every key the editor and the model must
// agree on the text, the caret, the anchor, the view and the undo ring.
#include <random>
#include <string>
#include <vector>

#include "tests/qex/scene/editor_fixture.h"

using namespace editor_test;

namespace {

// The test sets these same sizes on the editor, and the model scrolls and pages by them, so both
// sides must take them from here.
constexpr u64 ROWS = 4, COLS = 10;

// True for UTF-8 continuation bytes, 0x80 to 0xBF: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3
// gives 0xC0.
bool cont(char c) { return ((unsigned char)c & 0xC0) == 0x80; }
// Every byte from 128 up counts as part of a word, so a character of several bytes is never split
// by a word jump. The cast matters where char is signed.
bool word(char c) {
  unsigned char u = (unsigned char)c;
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 128;
}

// col is a byte offset into the line, not a count of characters; cols_of and off_of convert
// between the two.
struct Pos {
  u64 line, col;
  bool operator<(const Pos& o) const { return line < o.line || (line == o.line && col < o.col); }
  bool operator==(const Pos& o) const { return line == o.line && col == o.col; }
};

// Holds neither anchor nor view: restore puts the anchor on the caret and works the view out anew.
struct Snap {
  std::string text;
  Pos caret;
};

struct Model {
  std::vector<std::string> lines{""};
  Pos caret{0, 0}, anchor{0, 0};
  u64 pref = EDITOR_NO_COLUMN;
  u64 top = 0, left = 0;
  bool modified = false;
  std::vector<Snap> ring;
  // When pos equals ring.size() the current text is in no slot yet; after an undo or redo it is
  // the slot whose text is shown.
  u64 pos = 0;
  bool read_only = false;
  u64 tab = 0;
  std::string clipboard;

  // The text joined with LF and positions in it.
  std::string flat() const {
    std::string s;
    for (u64 i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
  }
  // Each line before p adds its length plus one for its LF: in "ab\ncd" the position {1, 1} is 3 +
  // 1 = 4.
  u64 index(Pos p) const {
    u64 at = 0;
    for (u64 i = 0; i < p.line; ++i) at += lines[i].size() + 1;
    return at + p.col;
  }
  // The loop runs one step past the last byte so that the piece after the last LF is stored too.
  // An empty text therefore gives one empty line, and lines is never empty.
  void set_flat(const std::string& s) {
    lines.clear();
    u64 b = 0;
    for (u64 i = 0; i <= s.size(); ++i)
      if (i == s.size() || s[i] == '\n') {
        lines.push_back(s.substr(b, i - b));
        b = i + 1;
      }
  }
  Pos at(u64 index) const {
    Pos p{0, 0};
    while (index > lines[p.line].size()) {
      index -= lines[p.line].size() + 1;
      ++p.line;
    }
    p.col = index;
    return p;
  }
  u64 cols_of(u64 line, u64 n) const {
    u64 c = 0;
    for (u64 i = 0; i < n && i < lines[line].size(); ++i) c += !cont(lines[line][i]);
    return c;
  }
  // Byte offset of the character at a column, or the line's length if the line is shorter. In
  // "a\xC3\xA9z" column 2 is offset 3, as the continuation byte is not counted.
  u64 off_of(u64 line, u64 column) const {
    const std::string& l = lines[line];
    u64 seen = 0;
    for (u64 i = 0; i < l.size(); ++i) {
      if (cont(l[i])) continue;
      if (seen++ == column) return i;
    }
    return l.size();
  }
  bool selection() const { return !(caret == anchor); }
  Pos sel_start() const { return anchor < caret ? anchor : caret; }
  Pos sel_end() const { return anchor < caret ? caret : anchor; }

  void follow() {
    u64 n = lines.size();
    if (caret.line < top) top = caret.line;
    else if (caret.line >= top + ROWS) top = caret.line + 1 - ROWS;
    // Deleting lines can leave the view past the end: with 5 lines left, a top of 3 is pulled back
    // to 1.
    if (top + ROWS > n) top = n <= ROWS ? 0 : std::min(top, n - ROWS);
    // The left edge counts characters, so the caret's byte offset is converted first.
    u64 g = cols_of(caret.line, caret.col);
    if (g < left) left = g;
    else if (g >= left + COLS) left = g + 1 - COLS;
  }

  // Replaces the flat range [a, b) with text; the caret goes after it.
  void replace(u64 a, u64 b, const std::string& text) {
    std::string s = flat();
    s = s.substr(0, a) + text + s.substr(b);
    set_flat(s);
    // at() reads the new lines, so it has to come after set_flat.
    caret = anchor = at(a + text.size());
  }
  // The result tells Backspace and Delete whether a selection was removed; if so they must not
  // take a character as well.
  bool delete_selection() {
    if (!selection()) return false;
    u64 a = index(sel_start()), b = index(sel_end());
    replace(a, b, "");
    return true;
  }
  void insert(const std::string& text) {
    if (read_only) return;
    delete_selection();
    // Taken only now, since deleting the selection may have moved the caret.
    u64 i = index(caret);
    replace(i, i, text);
    modified = true;
    follow();
  }

  void snapshot() {
    // A new edit after an undo drops the slots that redo could have reached.
    ring.resize(pos);
    // A full ring loses its oldest slot, so its size never exceeds EDITOR_SNAPSHOTS.
    if (ring.size() == EDITOR_SNAPSHOTS) ring.erase(ring.begin());
    ring.push_back({flat(), caret});
    pos = ring.size();
  }
  void restore(u64 slot) {
    set_flat(ring[slot].text);
    caret = anchor = ring[slot].caret;
    // The view starts again from the top left, so the result depends on the caret alone and not on
    // where the view was before.
    top = left = 0;
    follow();
  }
  bool undo() {
    if (pos == 0) return false;
    // The newest text is in no slot yet, so it is saved first for redo to come back to. With ring
    // [A] and text B, the ring becomes [A, B], pos goes to 1, A is restored and pos ends at 0;
    // redo then finds B in slot 1.
    if (pos == ring.size()) {
      snapshot();
      pos = ring.size() - 1;
    }
    restore(pos - 1);
    --pos;
    modified = true;
    return true;
  }
  bool redo() {
    // Covers both the newest slot and the state where pos equals the ring's size. Comparing pos +
    // 1 avoids a subtraction that would wrap on an empty ring.
    if (pos + 1 >= ring.size()) return false;
    restore(pos + 1);
    ++pos;
    modified = true;
    return true;
  }

  void copy() {
    // Without a selection the clipboard keeps what it had.
    if (!selection()) return;
    std::string s = flat().substr(index(sel_start()), index(sel_end()) - index(sel_start()));
    clipboard = s;
  }

  // Edits and motion, each followed by the after-step of the key.
  void edited() {
    // Runs after an editing key even if the text did not change: Backspace at the very start still
    // drops the selection anchor and sets modified.
    anchor = caret;
    modified = true;
    follow();
  }
  void moved(bool shift) {
    if (!shift) anchor = caret;
    follow();
  }

  void key(u64 code, bool shift, bool ctrl) {
    // The wanted column lasts only through a run of vertical motions; any other key, even one that
    // does nothing, forgets it.
    if (code != EDITOR_KEY_UP && code != EDITOR_KEY_DOWN && code != EDITOR_KEY_PAGE_UP && code != EDITOR_KEY_PAGE_DOWN)
      pref = EDITOR_NO_COLUMN;
    u64 last = lines.size() - 1;
    switch (code) {
      case EDITOR_KEY_SELECT_ALL:
        // Returns without follow(), so the view stays where it was although the caret goes to the
        // end.
        anchor = {0, 0};
        caret = {last, lines[last].size()};
        return;
      case EDITOR_KEY_COPY: copy(); return;
      case EDITOR_KEY_CUT:
        // Copying comes before the read-only check, so Cut on a read-only text still fills the
        // clipboard.
        copy();
        if (read_only) return;
        snapshot();
        delete_selection();
        edited();
        return;
      case EDITOR_KEY_PASTE:
        if (read_only) return;
        snapshot();
        // With an empty clipboard the selected text stays, but the snapshot is taken and edited()
        // still collapses the selection.
        if (!clipboard.empty()) insert(clipboard);
        edited();
        return;
      case EDITOR_KEY_UNDO: undo(); return;
      case EDITOR_KEY_REDO: redo(); return;
      case EDITOR_KEY_BACKSPACE:
        if (read_only) return;
        snapshot();
        if (!delete_selection() && index(caret) > 0) {
          std::string s = flat();
          // p walks back from the last byte of the character to its lead byte: for "a\xC3\xA9"
          // with the caret at 3 it goes from 2 to 1. It stops at a line's start, so a stray
          // continuation byte there does not take the LF with it. At column 0 the byte before is
          // the LF, and the lines join.
          u64 i = index(caret), p = i - 1;
          while (p > 0 && cont(s[p]) && s[p - 1] != '\n') --p;
          replace(p, i, "");
        }
        edited();
        return;
      case EDITOR_KEY_DELETE:
        if (read_only) return;
        snapshot();
        if (!delete_selection()) {
          std::string s = flat();
          u64 i = index(caret);
          if (i < s.size()) {
            u64 e = i + 1;
            while (e < s.size() && cont(s[e])) ++e;
            replace(i, e, "");
          }
        }
        edited();
        return;
      case EDITOR_KEY_TAB:
        if (read_only) return;
        snapshot();
        // Widths of 0 or above 8 fall back to 4 blanks; the test picks 0 to 9 and so reaches both
        // cases.
        insert(std::string(tab == 0 || tab > 8 ? 4 : tab, ' '));
        edited();
        return;
      case EDITOR_KEY_ENTER: {
        if (read_only) return;
        snapshot();
        delete_selection();
        // Only the part before the caret decides the new line's indent. "    ab" split at its end
        // passes on four blanks; a head of nothing but blanks passes on none.
        std::string head = lines[caret.line].substr(0, caret.col);
        u64 indent = head.find_first_not_of(" \t");
        std::string blanks = indent == std::string::npos ? "" : head.substr(0, indent);
        u64 i = index(caret);
        replace(i, i, "\n" + blanks);
        edited();
        return;
      }
      case EDITOR_KEY_UP:
      case EDITOR_KEY_DOWN:
      case EDITOR_KEY_PAGE_UP:
      case EDITOR_KEY_PAGE_DOWN: {
        bool up = code == EDITOR_KEY_UP || code == EDITOR_KEY_PAGE_UP;
        // Ctrl with Up or Down moves the view alone and leaves caret, anchor and wanted column as
        // they are.
        if (ctrl && code == EDITOR_KEY_UP) {
          if (top > 0) --top;
          return;
        }
        if (ctrl && code == EDITOR_KEY_DOWN) {
          if (top + ROWS < lines.size()) ++top;
          return;
        }
        u64 n = code == EDITOR_KEY_UP || code == EDITOR_KEY_DOWN ? 1 : ROWS;
        u64 p = pref == EDITOR_NO_COLUMN ? cols_of(caret.line, caret.col) : pref;
        // The comparison comes before the subtraction because the line number is unsigned and
        // would wrap near the top.
        u64 t = up ? (caret.line > n ? caret.line - n : 0) : std::min(caret.line + n, last);
        // A short line holds the caret at its end while pref keeps the column: from column 8 over
        // a line of 3 characters the caret goes to 3, then back to 8 on the next long line.
        caret = {t, off_of(t, p)};
        pref = p;
        moved(shift);
        return;
      }
      case EDITOR_KEY_LEFT:
      case EDITOR_KEY_RIGHT: {
        bool l = code == EDITOR_KEY_LEFT;
        std::string s = flat();
        u64 i = index(caret);
        if (ctrl) {
          if (l) {
            if (caret.col == 0) {
              if (i > 0) --i;
            } else {
              // Bounds the jump to this line. Going left skips separators and then the word: in
              // "foo  bar" offset 8 goes to 5, and 5 goes to 0.
              u64 start = i - caret.col;
              while (i > start && !word(s[i - 1])) --i;
              while (i > start && word(s[i - 1])) --i;
              while (i > start && cont(s[i])) --i;
            }
          } else {
            if (caret.col == lines[caret.line].size()) {
              if (i < s.size()) ++i;
            } else {
              // Going right skips the word and then the separators, so it lands on the next word's
              // start: in "foo  bar" 0 goes to 5.
              u64 end = i - caret.col + lines[caret.line].size();
              while (i < end && word(s[i])) ++i;
              while (i < end && !word(s[i])) ++i;
            }
          }
          caret = at(i);
        } else if (selection() && !shift) {
          caret = l ? sel_start() : sel_end();
        } else if (l && i > 0) {
          --i;
          while (i > 0 && cont(s[i]) && s[i - 1] != '\n') --i;
          caret = at(i);
        } else if (!l && i < s.size()) {
          ++i;
          while (i < s.size() && cont(s[i])) ++i;
          caret = at(i);
        }
        moved(shift);
        return;
      }
      case EDITOR_KEY_HOME: {
        if (ctrl) {
          caret = {0, 0};
        } else {
          const std::string& l = lines[caret.line];
          u64 ind = l.find_first_not_of(" \t");
          if (ind == std::string::npos) ind = 0;
          // Home switches between the first non-blank and column 0: in "    x" the caret goes from
          // 5 to 4, then 0, then 4 again.
          caret.col = caret.col == ind ? 0 : ind;
        }
        moved(shift);
        return;
      }
      case EDITOR_KEY_END:
        if (ctrl) caret.line = last;
        caret.col = lines[caret.line].size();
        moved(shift);
        return;
      default: break;
    }
    // Control codes, DEL and codes above 255 insert nothing. Codes from 128 to 255 go in as single
    // raw bytes.
    if (code < 32 || code > 255 || code == 127 || read_only) return;
    char c = (char)code;
    // Word characters typed in a run share one snapshot, and a separator takes a new one before
    // it. Typing "ab cd" into a fresh editor stores "" and "ab", so the first undo takes away "
    // cd".
    if (!word(c) || (!selection() && ring.empty())) snapshot();
    insert(std::string(1, c));
    edited();
  }
};

// A key as the random sequence picks it, with its modifiers.
Key pick(std::mt19937& rng) {
  static const u64 motions[] = {EDITOR_KEY_LEFT, EDITOR_KEY_RIGHT, EDITOR_KEY_UP,        EDITOR_KEY_DOWN,
                                EDITOR_KEY_HOME, EDITOR_KEY_END,   EDITOR_KEY_PAGE_UP,   EDITOR_KEY_PAGE_DOWN};
  static const u64 edits[] = {EDITOR_KEY_BACKSPACE, EDITOR_KEY_DELETE, EDITOR_KEY_ENTER, EDITOR_KEY_TAB,
                              EDITOR_KEY_UNDO,      EDITOR_KEY_REDO,   EDITOR_KEY_CUT,   EDITOR_KEY_COPY,
                              EDITOR_KEY_PASTE,     EDITOR_KEY_SELECT_ALL};
  static const char typing[] = "aZ_9 .-;  (x";
  u64 r = rng() % 100;
  // The array's closing NUL is left out of the draw.
  if (r < 40) return {(u64)(unsigned char)typing[rng() % (sizeof typing - 1)]};
  // Braced initialisers are evaluated left to right, so the draws come in a fixed order and a seed
  // repeats its sequence.
  if (r < 75) return {motions[rng() % 8], rng() % 3 == 0, rng() % 4 == 0};
  return {edits[rng() % 10]};
}

// A failing ASSERT leaves only this function, so the caller has to check for it.
void expect_same(u64 editor, const Model& m, u64 step) {
  ASSERT_EQ(text_of(editor), m.flat()) << "step " << step;
  ASSERT_EQ(editor_get(editor, EDITOR_LINE_COUNT), m.lines.size()) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_CARET_LINE), m.caret.line) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_CARET_COLUMN), m.caret.col) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_ANCHOR_LINE), m.anchor.line) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_ANCHOR_COLUMN), m.anchor.col) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_TOP_LINE), m.top) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_LEFT_COLUMN), m.left) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_PREFERRED_COLUMN), m.pref) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_MODIFIED), m.modified ? 1u : 0u) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_SNAPSHOT_COUNT), m.ring.size()) << step;
  ASSERT_EQ(editor_get(editor, EDITOR_SNAPSHOT_POSITION), m.pos) << step;
  // The editor's size counts one byte more than the text itself.
  ASSERT_EQ(editor_text_size(editor), m.flat().size() + 1) << step;
}

class EditorRandom : public EditorTest, public ::testing::WithParamInterface<u32> {};

TEST_P(EditorRandom, AgreesWithThePlainModel) {
  std::mt19937 rng(GetParam());
  Model m;
  // Both sides start from an empty text; whatever an earlier load left in editor 0 must not show
  // in the first comparison.
  editor_load(0, nullptr, 0);
  editor_set(0, EDITOR_VISIBLE_ROWS, ROWS);
  editor_set(0, EDITOR_VISIBLE_COLUMNS, COLS);
  const std::string two_bytes = "\xC3\xA9", three_bytes = "\xE2\x82\xAC";
  for (u64 step = 0; step < 600; ++step) {
    if (rng() % 50 == 0) {
      m.read_only = !m.read_only;
      editor_set(0, EDITOR_READ_ONLY, m.read_only);
    }
    if (rng() % 60 == 0) {
      m.tab = rng() % 10;
      editor_set(0, EDITOR_TAB_WIDTH, m.tab);
    }
    if (rng() % 12 == 0) {
      // A character of several bytes arrives as several codes.
      const std::string& ch = rng() % 2 ? two_bytes : three_bytes;
      for (char c : ch) {
        // Both sides take the bytes one by one and are compared only after the whole character.
        press(0, Key{(u64)(unsigned char)c});
        m.key((u64)(unsigned char)c, false, false);
      }
    } else {
      Key k = pick(rng);
      press(0, k);
      m.key(k.code, k.shift, k.ctrl);
    }
    expect_same(0, m, step);
    // After the first mismatch later steps would only report its consequences.
    if (HasFatalFailure()) return;
  }
}

// The end is exclusive: seeds 1 to 24.
INSTANTIATE_TEST_SUITE_P(Seeds, EditorRandom, ::testing::Range(1u, 25u));

}  // namespace
