/*
 * Checks a text buffer over caller-owned memory that edits UTF-8 by byte offsets. Tests load a
 * text, set a selection, apply one edit and compare the text, cursor and anchor. The rules they
 * share are that offsets land on character boundaries, that an edit which does not fit changes
 * nothing, and that a composition range moves with the text or is cleared. The last test mixes
 * random edits and checks the invariants after each step.
 */
#include "lib/qex/scene/input/edit_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The buffer works directly in mem, so a copied Field would still edit the original's bytes.
struct Field {
  u8 mem[64];
  EditBuffer b;
  // The memory is attached first, then the bytes are put in place, and only then does the length
  // make them part of the text. The text has to fit in the 64 bytes; a smaller capacity lets a
  // test fill the buffer.
  explicit Field(const std::string& text, u64 capacity = 64) {
    editbuf_clear(&b);
    editbuf_init(&b, mem, capacity);
    std::memcpy(mem, text.data(), text.size());
    editbuf_set_length(&b, text.size());
  }
  std::string text() const { return std::string((const char*)b.data, b.length); }
};

bool insert_str(EditBuffer* b, const std::string& s) {
  return editbuf_insert(b, (const u8*)s.data(), s.size());
}

// Structural UTF-8 check: every lead byte is followed by exactly the
// continuation bytes it announces.
bool well_formed(const u8* p, u64 n) {
  u64 i = 0;
  while (i < n) {
    u8 c = p[i];
    // The lead byte gives the length: 0xE2 announces 3 bytes. A stray continuation byte such as
    // 0xA9 matches no pattern and gives 0.
    u64 len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // The length is compared with n before the continuation bytes are read, so a cut-off character
    // at the end fails without reading past it.
    if (len == 0 || i + len > n) return false;
    for (u64 k = 1; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

TEST(EditBuffer, BoundariesOfTwoByteCharacter) {
  Field f("a\xC3\xA9");
  EXPECT_TRUE(editbuf_is_boundary(&f.b, 0));
  EXPECT_TRUE(editbuf_is_boundary(&f.b, 1));
  EXPECT_FALSE(editbuf_is_boundary(&f.b, 2));
  EXPECT_TRUE(editbuf_is_boundary(&f.b, 3));
  EXPECT_EQ(editbuf_snap_boundary(&f.b, 2), 1u);
  // An offset past the end is brought back to the length.
  EXPECT_EQ(editbuf_snap_boundary(&f.b, 99), 3u);
  EXPECT_EQ(editbuf_next_boundary(&f.b, 1), 3u);
  EXPECT_EQ(editbuf_prev_boundary(&f.b, 3), 1u);
  EXPECT_EQ(editbuf_prev_boundary(&f.b, 0), 0u);
  // Both ends are snapped separately: 2 falls inside the two-byte character and goes back to 1,
  // and 9 goes to the length, 3.
  editbuf_set_selection(&f.b, 2, 9);
  EXPECT_EQ(f.b.cursor, 1u);
  EXPECT_EQ(f.b.anchor, 3u);
}

TEST(EditBuffer, LeadingContinuationBytesStartOneCharacter) {
  // The literal is split because a hex escape would otherwise take the A as another digit.
  Field f("\x80\x80" "A");
  EXPECT_TRUE(editbuf_is_boundary(&f.b, 0));
  EXPECT_FALSE(editbuf_is_boundary(&f.b, 1));
  editbuf_move_right(&f.b, false);
  EXPECT_EQ(f.b.cursor, 2u);
}

TEST(EditBuffer, SetLengthCapsAtCapacityAndSnaps) {
  Field f("abc", 8);
  // The length may grow over bytes already in memory, but only up to the capacity of 8.
  editbuf_set_length(&f.b, 20);
  EXPECT_EQ(f.b.length, 8u);
  Field g("a\xC3\xA9xyz");
  // The fields are written directly, with the composition's end before its start, so that each
  // position has to be pulled back on its own.
  g.b.cursor = 6;
  g.b.comp_start = 5;
  g.b.comp_end = 4;
  editbuf_set_length(&g.b, 2);  // the length itself counts as a boundary
  EXPECT_EQ(g.b.cursor, 2u);
  EXPECT_EQ(g.b.comp_start, 2u);
  EXPECT_EQ(g.b.comp_end, 2u);
}

// One editing step applied to a starting text with a selection.
enum Op { INSERT, BACKSPACE, DELETE, LEFT, RIGHT, HOME, END };
// The cursor is the end that moves and the anchor the end that stays; the text between them is
// selected, whichever comes first.
struct Case {
  const char* name;
  std::string text;
  u64 cursor, anchor;
  Op op;
  bool extend;
  std::string arg;
  bool result;
  std::string after;
  u64 cursor_after, anchor_after;
};

TEST(EditBuffer, OperationTable) {
  const std::string e = "\xC3\xA9";              // é, 2 bytes
  // Each letter takes two bytes. Left and right follow the order in memory and not the order on
  // screen, so moving left from 4 gives 2 here as well.
  const std::string heb = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // שלום, right to left
  const std::string euro = "\xE2\x82\xAC";       // 3 bytes
  const std::string emoji = "\xF0\x9F\x98\x80";  // 4 bytes
  const Case cases[] = {
      {"insert ascii at cursor", "ac", 1, 1, INSERT, false, "b", true, "abc", 2, 2},
      {"insert over selection", "abcdef", 1, 5, INSERT, false, "X", true, "aXf", 2, 2},
      {"insert multibyte", "ab", 1, 1, INSERT, false, euro, true, "a" + euro + "b", 4, 4},
      {"insert drops half character at end", "ab", 2, 2, INSERT, false, "x\xE2\x82", true, "abx", 3, 3},
      {"insert drops stray continuation at start", "ab", 0, 0, INSERT, false, "\xA9z", true, "zab", 1, 1},
      {"insert only partial bytes is nothing", "ab", 0, 0, INSERT, false, "\xF0\x9F", true, "ab", 0, 0},
      {"backspace ascii", "abc", 2, 2, BACKSPACE, false, "", true, "ac", 1, 1},
      {"backspace whole 4-byte char", "a" + emoji, 5, 5, BACKSPACE, false, "", true, "a", 1, 1},
      {"backspace at start refused", "abc", 0, 0, BACKSPACE, false, "", false, "abc", 0, 0},
      {"backspace deletes selection", "abcd", 3, 1, BACKSPACE, false, "", true, "ad", 1, 1},
      {"delete forward rtl char", heb, 2, 2, DELETE, false, "", true, "\xD7\xA9\xD7\x95\xD7\x9D", 2, 2},
      {"delete at end refused", heb, 8, 8, DELETE, false, "", false, heb, 8, 8},
      {"left over rtl char", heb, 4, 4, LEFT, false, "", true, heb, 2, 2},
      {"left collapses selection", "abcdef", 5, 2, LEFT, false, "", true, "abcdef", 2, 2},
      {"left extends", "abcdef", 5, 2, LEFT, true, "", true, "abcdef", 4, 2},
      {"right collapses to end", "abcdef", 2, 5, RIGHT, false, "", true, "abcdef", 5, 5},
      {"right over 2-byte char", "a" + e, 1, 1, RIGHT, false, "", true, "a" + e, 3, 3},
      {"right extends at end stays", "ab", 2, 0, RIGHT, true, "", true, "ab", 2, 0},
      {"home extends", heb, 6, 6, HOME, true, "", true, heb, 0, 6},
      {"end", "abc", 1, 1, END, false, "", true, "abc", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(c.text);
    editbuf_set_selection(&f.b, c.cursor, c.anchor);
    // The moves return nothing, so their rows expect true.
    bool r = true;
    switch (c.op) {
      case INSERT: r = insert_str(&f.b, c.arg); break;
      case BACKSPACE: r = editbuf_backspace(&f.b); break;
      case DELETE: r = editbuf_delete_forward(&f.b); break;
      case LEFT: editbuf_move_left(&f.b, c.extend); break;
      case RIGHT: editbuf_move_right(&f.b, c.extend); break;
      case HOME: editbuf_move_home(&f.b, c.extend); break;
      case END: editbuf_move_end(&f.b, c.extend); break;
    }
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(f.text(), c.after);
    EXPECT_EQ(f.b.cursor, c.cursor_after);
    EXPECT_EQ(f.b.anchor, c.anchor_after);
  }
}

TEST(EditBuffer, FullBufferRefusesWholeEdit) {
  // Eight of ten bytes are used: three more are refused as a whole, not cut to two, and the cursor
  // and composition stay as they were.
  Field f("12345678", 10);
  editbuf_move_end(&f.b, false);
  f.b.comp_start = 2;
  f.b.comp_end = 4;
  EXPECT_FALSE(insert_str(&f.b, "abc"));
  EXPECT_EQ(f.text(), "12345678");
  EXPECT_EQ(f.b.cursor, 8u);
  EXPECT_EQ(f.b.comp_end, 4u);
  EXPECT_TRUE(insert_str(&f.b, "ab"));
  EXPECT_EQ(f.text(), "12345678ab");
  EXPECT_FALSE(insert_str(&f.b, "\xC3\xA9"));
  // Replacing a selection may still fit where a plain insert would not.
  editbuf_set_selection(&f.b, 0, 2);
  // The two selected bytes make room for the two new ones, so the length stays at 10.
  EXPECT_TRUE(insert_str(&f.b, "\xC3\xA9"));
  EXPECT_EQ(f.text(), "\xC3\xA9" "345678ab");
}

TEST(EditBuffer, CompositionFollowsEdits) {
  struct {
    u64 a, z;
    u64 n;
    u64 start, end;
  } rows[] = {
      {5, 5, 2, 3, 5},  // insert right after it: kept
      {3, 3, 2, 0, 0},  // insert at its start: cleared
      {1, 1, 2, 5, 7},  // insert before it: moved by n
      {4, 6, 0, 0, 0},  // replacement overlapping it: cleared
      {0, 2, 0, 1, 3},  // deletion before it: moved back
  };
  // The composition covers bytes 3 to 5, and bytes a to z are replaced by the first n of "XY".
  // Inserting 2 at offset 1 moves it to 5 to 7, and deleting 0 to 2 moves it to 1 to 3.
  for (const auto& r : rows) {
    Field f("abcdefgh");
    f.b.comp_start = 3;
    f.b.comp_end = 5;
    EXPECT_TRUE(editbuf_replace_range(&f.b, r.a, r.z, (const u8*)"XY", r.n));
    EXPECT_EQ(f.b.comp_start, r.start);
    EXPECT_EQ(f.b.comp_end, r.end);
  }
}

TEST(EditBuffer, EmptyReplacementPlacesCursor) {
  Field f("abcd");
  // With a length of zero the source pointer may be null.
  EXPECT_TRUE(editbuf_replace_range(&f.b, 2, 2, nullptr, 0));
  EXPECT_EQ(f.b.cursor, 2u);
  EXPECT_EQ(f.b.anchor, 2u);
  EXPECT_FALSE(editbuf_delete_selection(&f.b));
}

TEST(EditBuffer, CopyAndCutStopAtCharacterBoundary) {
  Field f("a\xC3\xA9" "bc");  // selection of 5 bytes
  editbuf_select_all(&f.b);
  u8 out[8];
  // The filler shows whether a byte beyond the returned count was written: with room for 2, only
  // 'a' may arrive and out[1] must stay a dash.
  std::memset(out, '-', sizeof out);
  EXPECT_EQ(editbuf_copy_selection(&f.b, out, 2), 1u);  // 'a', not half of é
  EXPECT_EQ(out[1], '-');
  EXPECT_EQ(editbuf_copy_selection(&f.b, out, 3), 3u);
  EXPECT_EQ(editbuf_copy_selection(&f.b, out, 8), 5u);
  EXPECT_EQ(f.text(), "a\xC3\xA9" "bc");
  // A cut into a small buffer deletes only what reached the clipboard.
  EXPECT_EQ(editbuf_cut_selection(&f.b, out, 2), 1u);
  EXPECT_EQ(f.text(), "\xC3\xA9" "bc");
  EXPECT_EQ(f.b.cursor, 0u);
  EXPECT_EQ(editbuf_cut_selection(&f.b, out, 4), 0u);  // nothing selected
}

TEST(EditBuffer, SecretNeverReachesClipboard) {
  Field f("hunter2");
  editbuf_set_secret(&f.b, true);
  editbuf_select_all(&f.b);
  u8 out[16];
  std::memset(out, 0, sizeof out);
  EXPECT_EQ(editbuf_copy_selection(&f.b, out, sizeof out), 0u);
  // The cut also leaves the text in place, since deleting what was not copied would lose it.
  EXPECT_EQ(editbuf_cut_selection(&f.b, out, sizeof out), 0u);
  EXPECT_EQ(f.text(), "hunter2");
  EXPECT_EQ(out[0], 0);
}

TEST(EditBuffer, PrefixWidthSnapsCount) {
  Field f("a\xC3\xA9z");
  // Stores the byte count it was asked to measure, so the test sees the snapped prefix as well as
  // the width: 2 becomes 1, and 99 becomes the full 4 bytes.
  auto measure = [](void* env, const u8*, u64 n) -> double {
    *(u64*)env = n;
    return 10.0 * (double)n;
  };
  u64 seen = 0;
  EXPECT_EQ(editbuf_prefix_width(&f.b, 0, measure, &seen), 0.0);
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(editbuf_prefix_width(&f.b, 2, measure, &seen), 10.0);
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(editbuf_prefix_width(&f.b, 99, measure, &seen), 40.0);
}

// Random editing sequences over a small buffer: the text stays well-formed
// UTF-8, every position stays on a boundary inside the text, and nothing is
// written outside the memory (checked by guard bytes and the sanitizers).
TEST(EditBuffer, RandomOperationsKeepInvariants) {
  // Whole characters of one to four bytes, mixed with cut-off and stray ones that the insert has
  // to drop for the text to stay well formed.
  const std::string pieces[] = {"a", "Z", "\xC3\xA9", "\xD7\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                "\xE2\x82", "\xA9", "ab\xF0\x9F", "\xD9\x85\xD8\xB1"};
  // A fixed seed, so a failing sequence can be repeated.
  std::mt19937 rng(20);
  for (int round = 0; round < 200; ++round) {
    // The buffer is told of 24 bytes; the last 8 are guards that must keep 0xEE.
    u8 mem[24 + 8];
    std::memset(mem, 0xEE, sizeof mem);
    EditBuffer b;
    editbuf_clear(&b);
    editbuf_init(&b, mem, 24);
    u8 clip[7];
    for (int step = 0; step < 300; ++step) {
      switch (rng() % 9) {
        case 0:
        case 1: {
          const std::string& p = pieces[rng() % 10];
          editbuf_insert(&b, (const u8*)p.data(), p.size());
          break;
        }
        case 2: editbuf_backspace(&b); break;
        case 3: editbuf_delete_forward(&b); break;
        case 4: editbuf_move_left(&b, rng() % 2); break;
        case 5: editbuf_move_right(&b, rng() % 2); break;
        // Offsets go up to 29, past the capacity, and the two ends come in either order.
        case 6: editbuf_set_selection(&b, rng() % 30, rng() % 30); break;
        case 7: {
          // The limit is at most 7, the size of clip. Such small limits often cut the selection
          // short, and half of the time the piece is pasted back.
          u64 n = editbuf_cut_selection(&b, clip, rng() % 8);
          if (rng() % 2) editbuf_insert(&b, clip, n);
          break;
        }
        case 8: editbuf_delete_range(&b, rng() % 30, rng() % 30); break;
      }
      ASSERT_LE(b.length, b.capacity);
      ASSERT_LE(b.cursor, b.length);
      ASSERT_LE(b.anchor, b.length);
      ASSERT_TRUE(editbuf_is_boundary(&b, b.cursor));
      ASSERT_TRUE(editbuf_is_boundary(&b, b.anchor));
      ASSERT_TRUE(well_formed(mem, b.length));
    }
    // Checked once per round, as a guard byte overwritten at an earlier step would normally still
    // show here.
    for (u64 i = 24; i < sizeof mem; ++i) ASSERT_EQ(mem[i], 0xEE);
  }
}

}  // namespace
