// The editor model's motion, clipboard and key handler. Index of this file:
//   view and motion
//   clipboard
//   keys
#include "lib/base/clip.h"
#include "lib/base/utf8.h"
#include "lib/qex/scene/editor/editor_model.h"

namespace {

// Turns key codes into caret motion, edits and clipboard transfers on one model. ed_key is the
// entry: it reads the modifiers, drops the remembered column unless the key moves vertically, and
// picks a case. Edits refuse a read-only editor, take a snapshot, change the text and end in
// after_edit; motions move the caret and end in after_motion. Both endings scroll the view through
// ed_follow_caret. The helpers expect a loaded model, which has at least one line.
u64& caret_line(EditorModel* m) { return m->field[EDITOR_CARET_LINE]; }
u64& caret_column(EditorModel* m) { return m->field[EDITOR_CARET_COLUMN]; }
// Needs a line count of at least 1, since 0 would wrap round to the largest u64. ed_key ensures
// this by returning early for an empty table.
u64 last_line(const EditorModel* m) { return m->field[EDITOR_LINE_COUNT] - 1; }

bool shift_held(const EditorModel* m) { return m->shared->key_shift && m->shared->key_shift(); }
bool ctrl_held(const EditorModel* m) { return m->shared->key_ctrl && m->shared->key_ctrl(); }

// The buffer is taken once and then kept for all editors of the set. False means the pool had no
// memory, and a later call tries again.
bool take_clipboard(EditorModel* m) {
  EditorShared* sh = m->shared;
  if (!sh->clipboard) sh->clipboard = (u8*)editor_pool_take(&sh->pool, &sh->memory, EDITOR_CLIPBOARD_BYTES);
  return sh->clipboard != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// View and motion

void ed_follow_caret(EditorModel* m) {
  // These values stand when the model has no view callback, so the caret's line and column are
  // still kept in view.
  u64 rows = 1, cols = 1;
  if (m->view && !m->view(m, &rows, &cols)) return;
  u64 count = m->field[EDITOR_LINE_COUNT];
  u64 line = caret_line(m);
  u64 t = m->field[EDITOR_TOP_LINE];
  if (line < t) t = line;
  else if (line >= t + rows) t = line + 1 - rows;
  // Avoids blank rows below the text: with 20 lines and 10 rows, a top line of 15 is pulled back
  // to 10. The count <= rows test comes first because count - rows would otherwise wrap.
  if (t + rows > count) t = count <= rows ? 0 : (t < count - rows ? t : count - rows);
  m->field[EDITOR_TOP_LINE] = t;
  // The caret column counts bytes but the left column counts characters, so it is converted before
  // the two are compared.
  u64 g = ed_column_of(m, line, caret_column(m));
  u64 l = m->field[EDITOR_LEFT_COLUMN];
  if (g < l) l = g;
  else if (g >= l + cols) l = g + 1 - cols;
  m->field[EDITOR_LEFT_COLUMN] = l;
}

void ed_clamp_caret(EditorModel* m) {
  u64 count = m->field[EDITOR_LINE_COUNT];
  if (count == 0) return;
  if (caret_line(m) >= count) caret_line(m) = count - 1;
  // Measured only after the line was clamped, because the limit is the length of the line the
  // caret ends on.
  u64 len = ed_line_length(m, caret_line(m));
  if (caret_column(m) > len) caret_column(m) = len;
}

// A line of nothing but blanks answers 0, the same as an unindented one. Enter therefore copies no
// indent from it, and Home goes to column 0.
u64 ed_indent_of(const EditorModel* m, u64 line) {
  const EditorLine* l = ed_line(m, line);
  for (u64 i = 0; i < l->length; ++i)
    if (l->text[i] != ' ' && l->text[i] != '\t') return i;
  return 0;
}

// Skips non-word characters leftwards, then the word before them. In "ab, cd" the caret goes from
// 6 to 4 and then to 0. At column 0 the whole step is spent on moving to the end of the line
// above.
void ed_word_left(EditorModel* m) {
  u64 line = caret_line(m), col = caret_column(m);
  if (col == 0) {
    if (line == 0) return;
    caret_line(m) = line - 1;
    caret_column(m) = ed_line_length(m, line - 1);
    return;
  }
  const u8* text = ed_line(m, line)->text;
  while (col > 0) {
    u64 p = ed_prev_char(m, line, col);
    // Testing a character's first byte is enough, since every byte of a multi-byte character is
    // 128 or more and so counts as a word byte.
    if (ed_word_byte(text[p])) break;
    col = p;
  }
  while (col > 0) {
    u64 p = ed_prev_char(m, line, col);
    if (!ed_word_byte(text[p])) break;
    col = p;
  }
  caret_column(m) = col;
}

// Passes the rest of the current word and then the gap, so it stops at the start of the next word:
// in "ab, cd" from 0 to 4.
void ed_word_right(EditorModel* m) {
  u64 line = caret_line(m), col = caret_column(m);
  u64 len = ed_line_length(m, line);
  if (col >= len) {
    if (line + 1 >= m->field[EDITOR_LINE_COUNT]) return;
    caret_line(m) = line + 1;
    caret_column(m) = 0;
    return;
  }
  const u8* text = ed_line(m, line)->text;
  while (col < len && ed_word_byte(text[col])) col = ed_next_char(m, line, col);
  while (col < len && !ed_word_byte(text[col])) col = ed_next_char(m, line, col);
  caret_column(m) = col;
}

void ed_move_vertical(EditorModel* m, bool up, u64 n) {
  // The wanted column is kept across a run of vertical moves, so passing through a short line does
  // not lose it. It counts characters, which keeps the caret visually aligned where byte offsets
  // differ.
  u64 p = m->field[EDITOR_PREFERRED_COLUMN];
  if (p == EDITOR_NO_COLUMN) p = ed_column_of(m, caret_line(m), caret_column(m));
  u64 line = caret_line(m);
  u64 target = up ? (line > n ? line - n : 0) : (n < last_line(m) - line ? line + n : last_line(m));
  caret_line(m) = target;
  caret_column(m) = ed_offset_of(m, target, p);
  m->field[EDITOR_PREFERRED_COLUMN] = p;
}

// ---------------------------------------------------------------------------
// Clipboard

u64 ed_copy(EditorModel* m) {
  // The selection is tested first, so copying nothing neither takes the buffer nor touches the
  // clipboard.
  if (!ed_has_selection(m) || !take_clipboard(m)) return 0;
  u8* buf = m->shared->clipboard;
  u64 s = ed_sel_start(m), e = ed_sel_end(m);
  u64 n = 0;
  // The size test runs before each line, which leaves room for the line feed written first in the
  // body. A longer selection is cut off at 65,536 bytes.
  for (u64 line = ed_pos_line(s); line <= ed_pos_line(e) && n < EDITOR_CLIPBOARD_BYTES; ++line) {
    if (line > ed_pos_line(s)) buf[n++] = '\n';
    const EditorLine* l = ed_line(m, line);
    u64 from = line == ed_pos_line(s) ? ed_pos_column(s) : 0;
    u64 to = line == ed_pos_line(e) ? ed_pos_column(e) : l->length;
    if (to > l->length) to = l->length;
    for (u64 i = from; i < to && n < EDITOR_CLIPBOARD_BYTES; ++i) buf[n++] = l->text[i];
  }
  // The answer may be smaller than n, and ed_cut relies on it to delete no more than was really
  // stored.
  return utf8_fit(buf, n, clip_copy(buf, n));
}

// From column 3 of a 5-byte line, 4 bytes are the 2 left on the line, the line feed and 1 byte of
// the next line, so the answer is column 1 there. When n equals the rest exactly, the position
// stays at the line's end, before the line feed.
u64 ed_pos_after(const EditorModel* m, u64 start, u64 n) {
  u64 line = ed_pos_line(start), column = ed_pos_column(start);
  for (;;) {
    u64 rest = ed_line_length(m, line) > column ? ed_line_length(m, line) - column : 0;
    if (n <= rest || line >= last_line(m)) return ed_pos(line, column + (n < rest ? n : rest));
    n -= rest + 1;  // the line's bytes and the line feed after them
    ++line;
    column = 0;
  }
}

bool ed_cut(EditorModel* m) {
  u64 start = ed_sel_start(m);
  // Copying comes before the read-only test, so a cut in a read-only editor still fills the
  // clipboard.
  u64 stored = ed_copy(m);
  if (m->field[EDITOR_READ_ONLY]) return false;
  ed_snapshot(m);
  // Only what the clipboard took goes: the head of the selection when it
  // took a part of it, nothing when it took nothing.
  if (stored == 0) return true;
  u64 end = ed_pos_after(m, start, stored);
  // Puts the anchor at the start and the caret at the end of the stored part, whichever way the
  // selection was made, so that ed_delete_selection removes just that range.
  m->field[EDITOR_ANCHOR_LINE] = ed_pos_line(start);
  m->field[EDITOR_ANCHOR_COLUMN] = ed_pos_column(start);
  m->field[EDITOR_CARET_LINE] = ed_pos_line(end);
  m->field[EDITOR_CARET_COLUMN] = ed_pos_column(end);
  ed_delete_selection(m);
  return true;
}

u64 ed_paste(EditorModel* m) {
  if (!take_clipboard(m)) return EDITOR_DONE;
  u64 n = clip_paste(m->shared->clipboard, EDITOR_PASTE_MAX);
  if (n == 0) return EDITOR_DONE;
  // Keeps the insertion within what the buffer was offered for, even if the answer is larger than
  // the limit.
  if (n > EDITOR_PASTE_MAX) n = EDITOR_PASTE_MAX;
  return ed_insert_text(m, m->shared->clipboard, n);
}

// ---------------------------------------------------------------------------
// Keys

namespace {

enum After : u64 { AFTER_NOTHING, AFTER_MOTION, AFTER_EDIT };

// Clamping goes first so that the collapse and the scrolling work from a position inside the text.
// With Shift held the anchor stays put, and the motion extends the selection.
u64 after_motion(EditorModel* m, bool shift) {
  ed_clamp_caret(m);
  if (!shift) ed_collapse(m);
  ed_follow_caret(m);
  return EDITOR_SHOWN;
}

// Limit and memory bits in result pass through to the caller next to EDITOR_SHOWN, so a partly
// placed paste is both redrawn and reported.
u64 after_edit(EditorModel* m, u64 result) {
  ed_collapse(m);
  m->field[EDITOR_MODIFIED] = 1;
  ed_follow_caret(m);
  return result | EDITOR_SHOWN;
}

// A selection is deleted in place of a character. Otherwise the bytes back to the previous
// character start go together: at column 5 with that start at 2, all 3 bytes are removed.
void backspace(EditorModel* m) {
  if (ed_delete_selection(m)) return;
  u64 line = caret_line(m), col = caret_column(m);
  if (col > 0) {
    u64 p = ed_prev_char(m, line, col);
    ed_bytes_delete(m, line, p, col - p);
    caret_column(m) = p;
  } else if (line > 0) {
    ed_join_lines(m, line - 1);
  }
}

// The caret needs no update, because the removed bytes or the joined line lie after it.
void delete_forward(EditorModel* m) {
  if (ed_delete_selection(m)) return;
  u64 line = caret_line(m), col = caret_column(m);
  if (col < ed_line_length(m, line)) {
    ed_bytes_delete(m, line, col, ed_next_char(m, line, col) - col);
  } else if (line < last_line(m)) {
    ed_join_lines(m, line);
  }
}

u64 enter(EditorModel* m) {
  ed_delete_selection(m);
  // A failed split gives no reason, so it is worked out from the count: at 9,999 lines it is the
  // line limit, otherwise memory.
  if (!ed_split_line(m)) return m->field[EDITOR_LINE_COUNT] + 1 >= EDITOR_ROWS ? EDITOR_LINE_LIMIT : EDITOR_NO_MEMORY;
  u64 line = caret_line(m);
  // Measured after the split, on the part left above. If Enter was pressed inside the indentation,
  // that part is all blanks and answers 0, so no extra indent is added to what moved down.
  u64 indent = ed_indent_of(m, line - 1);
  if (indent == 0) return EDITOR_DONE;
  if (!ed_bytes_insert(m, line, 0, ed_line(m, line - 1)->text, indent)) return EDITOR_NO_MEMORY;
  caret_column(m) = indent;
  return EDITOR_DONE;
}

// With a selection and no Shift, the caret jumps to the selection's start without also stepping a
// character; after_motion then drops the selection.
void left(EditorModel* m, bool shift) {
  if (ed_has_selection(m) && !shift) {
    u64 s = ed_sel_start(m);
    caret_line(m) = ed_pos_line(s);
    caret_column(m) = ed_pos_column(s);
  } else if (caret_column(m) > 0) {
    caret_column(m) = ed_prev_char(m, caret_line(m), caret_column(m));
  } else if (caret_line(m) > 0) {
    --caret_line(m);
    caret_column(m) = ed_line_length(m, caret_line(m));
  }
}

void right(EditorModel* m, bool shift) {
  if (ed_has_selection(m) && !shift) {
    u64 e = ed_sel_end(m);
    caret_line(m) = ed_pos_line(e);
    caret_column(m) = ed_pos_column(e);
  } else if (caret_column(m) < ed_line_length(m, caret_line(m))) {
    caret_column(m) = ed_next_char(m, caret_line(m), caret_column(m));
  } else if (caret_line(m) < last_line(m)) {
    ++caret_line(m);
    caret_column(m) = 0;
  }
}

// Typing takes a snapshot at a non-word byte, and at a word byte only as
// the first snapshot of an editor with no selection: a run of word
// characters joins the undo step of the key before it.
bool typing_snapshot(const EditorModel* m, u8 c) {
  // With no snapshots yet, typing "ab cd" takes one at "a" and one at the space, so the space and
  // "cd" share an undo step.
  if (!ed_word_byte(c)) return true;
  return !ed_has_selection(m) && m->field[EDITOR_SNAPSHOT_COUNT] == 0;
}

}  // namespace

u64 ed_key(EditorModel* m, u64 code, u64 page) {
  if (m->field[EDITOR_LINE_COUNT] == 0) return EDITOR_DONE;  // never loaded
  bool shift = shift_held(m), ctrl = ctrl_held(m);
  bool read_only = m->field[EDITOR_READ_ONLY] != 0;
  // Any other key, even Copy, ends the run of vertical moves, and the next one measures the column
  // afresh.
  if (code != EDITOR_KEY_UP && code != EDITOR_KEY_DOWN && code != EDITOR_KEY_PAGE_UP && code != EDITOR_KEY_PAGE_DOWN)
    m->field[EDITOR_PREFERRED_COLUMN] = EDITOR_NO_COLUMN;
  if (page == 0) page = 1;
  switch (code) {
    // Returns without following the caret, so the view stays where it was although the caret is
    // now at the end of the text.
    case EDITOR_KEY_SELECT_ALL:
      m->field[EDITOR_ANCHOR_LINE] = 0;
      m->field[EDITOR_ANCHOR_COLUMN] = 0;
      caret_line(m) = last_line(m);
      caret_column(m) = ed_line_length(m, last_line(m));
      return EDITOR_SHOWN;
    case EDITOR_KEY_COPY: ed_copy(m); return EDITOR_DONE;
    case EDITOR_KEY_CUT: return ed_cut(m) ? after_edit(m, EDITOR_DONE) : EDITOR_DONE;
    case EDITOR_KEY_PASTE: {
      if (read_only) return EDITOR_DONE;
      // Taken before the paste, so one undo returns to the text as it stood before it.
      ed_snapshot(m);
      u64 r = ed_paste(m);
      return after_edit(m, r);
    }
    case EDITOR_KEY_UNDO: return ed_undo(m) ? EDITOR_SHOWN : EDITOR_DONE;
    case EDITOR_KEY_REDO: return ed_redo(m) ? EDITOR_SHOWN : EDITOR_DONE;
    case EDITOR_KEY_BACKSPACE:
    case EDITOR_KEY_RUBOUT:
      if (read_only) return EDITOR_DONE;
      ed_snapshot(m);
      backspace(m);
      return after_edit(m, EDITOR_DONE);
    case EDITOR_KEY_DELETE:
    case EDITOR_KEY_SHIFT_DELETE:
      if (read_only) return EDITOR_DONE;
      ed_snapshot(m);
      delete_forward(m);
      return after_edit(m, EDITOR_DONE);
    case EDITOR_KEY_TAB: {
      if (read_only) return EDITOR_DONE;
      ed_snapshot(m);
      // Holds the widest tab, so any width from ed_tab_width fits. The full width is inserted
      // whatever the column: at width 4, a caret at column 3 moves to 7, not to 4.
      const u8 spaces[EDITOR_TAB_MAX] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      u64 r = ed_insert_text(m, spaces, ed_tab_width(m));
      return after_edit(m, r);
    }
    case EDITOR_KEY_ENTER: {
      if (read_only) return EDITOR_DONE;
      ed_snapshot(m);
      u64 r = enter(m);
      return after_edit(m, r);
    }
    case EDITOR_KEY_UP:
      // Scrolls the view alone. after_motion is left out because following the caret could pull
      // the view straight back.
      if (ctrl) {
        if (m->field[EDITOR_TOP_LINE] > 0) --m->field[EDITOR_TOP_LINE];
        return EDITOR_SHOWN;
      }
      ed_move_vertical(m, true, 1);
      return after_motion(m, shift);
    case EDITOR_KEY_DOWN:
      if (ctrl) {
        // Stops once the last line shows: with 30 lines and a page of 10, the top line goes no
        // further than 20.
        if (m->field[EDITOR_TOP_LINE] + page < m->field[EDITOR_LINE_COUNT]) ++m->field[EDITOR_TOP_LINE];
        return EDITOR_SHOWN;
      }
      ed_move_vertical(m, false, 1);
      return after_motion(m, shift);
    case EDITOR_KEY_LEFT:
      if (ctrl) ed_word_left(m);
      else left(m, shift);
      return after_motion(m, shift);
    case EDITOR_KEY_RIGHT:
      if (ctrl) ed_word_right(m);
      else right(m, shift);
      return after_motion(m, shift);
    case EDITOR_KEY_HOME:
      if (ctrl) {
        caret_line(m) = 0;
        caret_column(m) = 0;
      } else {
        // Home alternates between the indent and the line start: with an indent of 4, the caret
        // goes from 9 to 4, then to 0, then to 4 again.
        u64 indent = ed_indent_of(m, caret_line(m));
        caret_column(m) = caret_column(m) == indent ? 0 : indent;
      }
      return after_motion(m, shift);
    case EDITOR_KEY_END:
      // The line changes first, because the next statement takes the length of the line the caret
      // is then on.
      if (ctrl) caret_line(m) = last_line(m);
      caret_column(m) = ed_line_length(m, caret_line(m));
      return after_motion(m, shift);
    case EDITOR_KEY_PAGE_UP: ed_move_vertical(m, true, page); return after_motion(m, shift);
    case EDITOR_KEY_PAGE_DOWN: ed_move_vertical(m, false, page); return after_motion(m, shift);
    default: break;
  }
  // Codes 128 to 255 go in as single bytes. They count as word bytes, so once a snapshot exists,
  // the bytes of one character typed in sequence start no undo step of their own.
  if (code < 32 || code > 255 || code == EDITOR_KEY_RUBOUT) return EDITOR_DONE;
  if (read_only) return EDITOR_DONE;
  u8 c = (u8)code;
  if (typing_snapshot(m, c)) ed_snapshot(m);
  u64 r = ed_insert_text(m, &c, 1);
  return after_edit(m, r);
}
