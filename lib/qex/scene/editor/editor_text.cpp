// The editor model's text. Index of this file:
//   fields
//   line storage
//   characters
//   selection
//   whole text: load, size, write
//   editing at the caret
#include "lib/base/mem.h"
#include "lib/qex/scene/editor/editor_model.h"

namespace {

// Stands in for rows outside the table, so readers get length 0 instead of a null pointer.
constexpr EditorLine NO_LINE{};

u64 min2(u64 a, u64 b) { return a < b ? a : b; }

EditorLine* row(EditorModel* m, u64 line) { return line < EDITOR_ROWS ? &m->lines[line] : nullptr; }

// Overlapping moves inside one block, in the order that keeps the source.
void move_up(u8* text, u64 from, u64 to, u64 n) {
  // Counts from n down to 1 and indexes with i - 1, so the unsigned index does not wrap when n is
  // 0.
  for (u64 i = n; i > 0; --i) text[to + i - 1] = text[from + i - 1];
}
void move_down(u8* text, u64 from, u64 to, u64 n) {
  for (u64 i = 0; i < n; ++i) text[to + i] = text[from + i];
}

// The block goes back with its exact capacity, because the pool chooses the free list or the
// unmapping by that size. Clearing the row then leaves no pointer to a block that may be handed
// out again.
void release(EditorModel* m, EditorLine* l) {
  editor_pool_give(&m->shared->pool, &m->shared->memory, l->text, l->capacity);
  *l = EditorLine{};
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

u64 ed_get(const EditorModel* m, u64 field) { return field < EDITOR_FIELDS ? m->field[field] : 0; }

void ed_set(EditorModel* m, u64 field, u64 value) {
  if (field < EDITOR_FIELDS) m->field[field] = value;
}

// A stored width of 0 or above EDITOR_TAB_MAX yields the default.
u64 ed_tab_width(const EditorModel* m) {
  u64 t = m->field[EDITOR_TAB_WIDTH];
  return t == 0 || t > EDITOR_TAB_MAX ? EDITOR_TAB_DEFAULT : t;
}

// ---------------------------------------------------------------------------
// Line storage

const EditorLine* ed_line(const EditorModel* m, u64 line) { return line < EDITOR_ROWS ? &m->lines[line] : &NO_LINE; }

u64 ed_line_length(const EditorModel* m, u64 line) { return ed_line(m, line)->length; }

// The new block is taken before the old one is given back, so on failure the line keeps its text
// and capacity. Success may move the text, which makes pointers into the line's former block
// stale.
bool ed_line_reserve(EditorModel* m, u64 line, u64 n) {
  EditorLine* l = row(m, line);
  if (!l) return false;
  if (l->capacity >= n) return true;
  u64 cap = (n + EDITOR_LINE_STEP - 1) / EDITOR_LINE_STEP * EDITOR_LINE_STEP;
  if (cap < EDITOR_LINE_STEP) cap = EDITOR_LINE_STEP;
  u8* block = (u8*)editor_pool_take(&m->shared->pool, &m->shared->memory, cap);
  if (!block) return false;
  if (l->length) mem_copy(block, l->text, l->length);
  editor_pool_give(&m->shared->pool, &m->shared->memory, l->text, l->capacity);
  l->text = block;
  l->capacity = cap;
  return true;
}

// Holds at most EDITOR_ROWS - 1 lines; i equal to the count appends. Rows move with their block
// pointers, from the end down, so that none is overwritten before it is copied.
bool ed_line_insert(EditorModel* m, u64 i) {
  u64 count = m->field[EDITOR_LINE_COUNT];
  if (count + 1 >= EDITOR_ROWS || i > count) return false;
  for (u64 r = count; r > i; --r) m->lines[r] = m->lines[r - 1];
  // The block that was here now belongs to row i + 1, so the row is cleared without giving the
  // block back.
  m->lines[i] = EditorLine{};
  m->field[EDITOR_LINE_COUNT] = count + 1;
  return true;
}

void ed_line_remove(EditorModel* m, u64 i) {
  u64 count = m->field[EDITOR_LINE_COUNT];
  if (i >= count) return;
  release(m, &m->lines[i]);
  for (u64 r = i; r + 1 < count; ++r) m->lines[r] = m->lines[r + 1];
  // The row past the end keeps no second reference to a block.
  m->lines[count - 1] = EditorLine{};
  m->field[EDITOR_LINE_COUNT] = count - 1;
}

// The bytes must not come from this same line: reserving may give its block back, and the shift
// moves its text. Other lines of the model are fine as a source, which splitting and joining rely
// on.
bool ed_bytes_insert(EditorModel* m, u64 line, u64 offset, const u8* bytes, u64 n) {
  if (n == 0) return true;
  EditorLine* l = row(m, line);
  if (!l || offset > l->length) return false;
  if (!ed_line_reserve(m, line, l->length + n)) return false;
  move_up(l->text, offset, offset + n, l->length - offset);
  mem_copy(l->text + offset, bytes, n);
  l->length += n;
  return true;
}

void ed_bytes_delete(EditorModel* m, u64 line, u64 offset, u64 n) {
  EditorLine* l = row(m, line);
  if (!l || offset >= l->length || n == 0) return;
  // The clamp lets a caller pass a count that reaches past the line's end, and keeps the
  // subtraction below from wrapping.
  n = min2(n, l->length - offset);
  move_down(l->text, offset + n, offset, l->length - offset - n);
  l->length -= n;
}

// ---------------------------------------------------------------------------
// Characters

u64 ed_prev_char(const EditorModel* m, u64 line, u64 offset) {
  const EditorLine* l = ed_line(m, line);
  if (offset > l->length) offset = l->length;
  if (offset == 0) return 0;
  // Steps back one byte, then over continuation bytes to the character's first byte: behind a
  // two-byte character at the line start, offset 2 goes to 1 and then to 0.
  --offset;
  while (offset > 0 && ed_continuation(l->text[offset])) --offset;
  return offset;
}

u64 ed_next_char(const EditorModel* m, u64 line, u64 offset) {
  const EditorLine* l = ed_line(m, line);
  if (offset >= l->length) return l->length;
  ++offset;
  while (offset < l->length && ed_continuation(l->text[offset])) ++offset;
  return offset;
}

// Turns a byte offset into a character column by counting the bytes that begin a character. An
// offset inside a character counts that character as well.
u64 ed_column_of(const EditorModel* m, u64 line, u64 n) {
  const EditorLine* l = ed_line(m, line);
  n = min2(n, l->length);
  u64 c = 0;
  for (u64 i = 0; i < n; ++i) c += !ed_continuation(l->text[i]);
  return c;
}

// The way back from a column to a byte offset: with a two-byte character followed by b, column 1
// gives offset 2. A column past the last character gives the line's length.
u64 ed_offset_of(const EditorModel* m, u64 line, u64 column) {
  const EditorLine* l = ed_line(m, line);
  u64 seen = 0;
  for (u64 i = 0; i < l->length; ++i) {
    if (ed_continuation(l->text[i])) continue;
    if (seen == column) return i;
    ++seen;
  }
  return l->length;
}

// ---------------------------------------------------------------------------
// Selection

bool ed_has_selection(const EditorModel* m) {
  return m->field[EDITOR_ANCHOR_LINE] != m->field[EDITOR_CARET_LINE] ||
         m->field[EDITOR_ANCHOR_COLUMN] != m->field[EDITOR_CARET_COLUMN];
}

void ed_collapse(EditorModel* m) {
  m->field[EDITOR_ANCHOR_LINE] = m->field[EDITOR_CARET_LINE];
  m->field[EDITOR_ANCHOR_COLUMN] = m->field[EDITOR_CARET_COLUMN];
}

// The anchor may lie before or after the caret, so the smaller packed position is the start. The
// columns in it are byte offsets, not character columns.
u64 ed_sel_start(const EditorModel* m) {
  u64 a = ed_pos(m->field[EDITOR_ANCHOR_LINE], m->field[EDITOR_ANCHOR_COLUMN]);
  u64 c = ed_pos(m->field[EDITOR_CARET_LINE], m->field[EDITOR_CARET_COLUMN]);
  return a < c ? a : c;
}

u64 ed_sel_end(const EditorModel* m) {
  u64 a = ed_pos(m->field[EDITOR_ANCHOR_LINE], m->field[EDITOR_ANCHOR_COLUMN]);
  u64 c = ed_pos(m->field[EDITOR_CARET_LINE], m->field[EDITOR_CARET_COLUMN]);
  return a > c ? a : c;
}

bool ed_delete_selection(EditorModel* m) {
  if (!ed_has_selection(m)) return false;
  u64 s = ed_sel_start(m), e = ed_sel_end(m);
  u64 sl = ed_pos_line(s), sc = ed_pos_column(s), el = ed_pos_line(e), ec = ed_pos_column(e);
  if (sl == el) {
    ed_bytes_delete(m, sl, sc, ec - sc);
  } else {
    const EditorLine* last = ed_line(m, el);
    u64 tail = last->length > ec ? last->length - ec : 0;
    // Room is secured before either end line changes, so the failure branch still finds both
    // intact.
    if (ed_line_reserve(m, sl, sc + tail)) {
      // Line sl ends at sc and takes the end line's tail; the lines between
      // and the end line go.
      m->lines[sl].length = min2(m->lines[sl].length, sc);
      // The tail is copied while the end line still owns its block; the removals below give that
      // block back.
      ed_bytes_insert(m, sl, sc, last->text + ec, tail);
      // Removing from the highest row down keeps the lower indices valid: with sl = 2 and el = 4,
      // row 4 goes first, then row 3.
      for (u64 i = el; i > sl; --i) ed_line_remove(m, i);
    } else {
      // Without room for the tail the selected bytes still go, but the two
      // end lines stay apart, each keeping its unselected part.
      m->lines[sl].length = min2(m->lines[sl].length, sc);
      ed_bytes_delete(m, el, 0, ec);
      for (u64 i = el - 1; i > sl; --i) ed_line_remove(m, i);
    }
  }
  m->field[EDITOR_CARET_LINE] = sl;
  m->field[EDITOR_CARET_COLUMN] = sc;
  ed_collapse(m);
  return true;
}

// ---------------------------------------------------------------------------
// Whole text

namespace {

// The pieces of a text between LF bytes. A CR ending a piece is dropped
// (crlf set), also as the very last byte of the text; a CR elsewhere stays.
struct Pieces {
  // The text is borrowed and not changed. at is the start of the next piece, and n + 1 once the
  // last piece has been handed out.
  const u8* text;
  u64 n;
  u64 at;
};

// The next piece; false past the end. ends_lf: an LF follows the piece.
bool next_piece(Pieces* p, const u8** start, u64* len, bool* ends_lf, bool* crlf) {
  // at equal to n still yields a piece, so "a\n" gives "a" and then an empty one, and an empty
  // text gives a single empty piece.
  if (p->at > p->n) return false;
  u64 b = p->at, e = b;
  while (e < p->n && p->text[e] != '\n') ++e;
  *start = p->text + b;
  *len = e - b;
  *ends_lf = e < p->n;
  if (*len > 0 && (*start)[*len - 1] == '\r') {
    --*len;
    *crlf = true;
  }
  p->at = e + 1;
  return true;
}

}  // namespace

u64 ed_load(EditorModel* m, const u8* text, u64 n) {
  // The old lines are released before the text is read, so the text must not point into this
  // model's own lines. Snapshots have separate blocks and may be loaded.
  for (u64 i = 0; i < m->field[EDITOR_LINE_COUNT] && i < EDITOR_ROWS; ++i) release(m, &m->lines[i]);
  m->field[EDITOR_LINE_COUNT] = 0;
  m->field[EDITOR_CRLF_SEEN] = 0;
  // Even an empty text leaves one line for the caret to stand on.
  ed_line_insert(m, 0);
  u64 result = EDITOR_DONE;
  Pieces p{text, n, 0};
  const u8* piece;
  u64 len;
  bool lf, crlf = false;
  u64 line = 0;
  while (next_piece(&p, &piece, &len, &lf, &crlf)) {
    // A line that finds no memory stays empty and loading goes on, so later lines keep their
    // numbers.
    if (!ed_bytes_insert(m, line, 0, piece, len)) result |= EDITOR_NO_MEMORY;
    if (!lf) break;
    if (!ed_line_insert(m, line + 1)) {
      result |= EDITOR_LINE_LIMIT;
      break;
    }
    ++line;
  }
  if (crlf) m->field[EDITOR_CRLF_SEEN] = 1;
  m->field[EDITOR_CARET_LINE] = 0;
  m->field[EDITOR_CARET_COLUMN] = 0;
  m->field[EDITOR_TOP_LINE] = 0;
  m->field[EDITOR_LEFT_COLUMN] = 0;
  ed_collapse(m);
  return result;
}

// Counts a line break for the last line too, one byte more than ed_text_write needs: "ab" and "c"
// count 5 but are written as 4 bytes.
u64 ed_text_size(const EditorModel* m) {
  u64 size = 0;
  for (u64 i = 0; i < m->field[EDITOR_LINE_COUNT]; ++i) size += ed_line(m, i)->length + 1;
  return size;
}

u64 ed_text_write(const EditorModel* m, u8* buffer, u64 capacity) {
  u64 at = 0;
  u64 count = m->field[EDITOR_LINE_COUNT];
  for (u64 i = 0; i < count && at < capacity; ++i) {
    if (i > 0) buffer[at++] = '\n';
    const EditorLine* l = ed_line(m, i);
    // The line break may have used the last free byte; k is then 0 and the loop ends with at equal
    // to the capacity.
    u64 k = min2(l->length, capacity - at);
    if (k) mem_copy(buffer + at, l->text, k);
    at += k;
  }
  return at;
}

// ---------------------------------------------------------------------------
// Editing at the caret

bool ed_split_line(EditorModel* m) {
  u64 line = m->field[EDITOR_CARET_LINE], col = m->field[EDITOR_CARET_COLUMN];
  // The new row comes first because the tail needs a line of its own to be copied into; the
  // caret's line keeps its index.
  if (!ed_line_insert(m, line + 1)) return false;
  const EditorLine* l = ed_line(m, line);
  u64 tail = l->length > col ? l->length - col : 0;
  if (!ed_bytes_insert(m, line + 1, 0, l->text + col, tail)) {
    // Without room for the tail the split does not happen at all: a tail
    // left behind would stand before the text typed after the split.
    ed_line_remove(m, line + 1);
    return false;
  }
  // The line is cut only after its tail has been copied, and only when there is one, so a caret
  // column past the end cannot lengthen the line.
  if (tail) m->lines[line].length = col;
  m->field[EDITOR_CARET_LINE] = line + 1;
  m->field[EDITOR_CARET_COLUMN] = 0;
  return true;
}

bool ed_join_lines(EditorModel* m, u64 i) {
  if (i + 1 >= m->field[EDITOR_LINE_COUNT]) return false;
  // Taken before the insert changes it, since it is also the caret's column at the seam: joining
  // "ab" and "cd" leaves the caret at 2.
  u64 former = ed_line(m, i)->length;
  const EditorLine* next = ed_line(m, i + 1);
  if (!ed_bytes_insert(m, i, former, next->text, next->length)) return false;
  ed_line_remove(m, i + 1);
  m->field[EDITOR_CARET_LINE] = i;
  m->field[EDITOR_CARET_COLUMN] = former;
  return true;
}

u64 ed_insert_text(EditorModel* m, const u8* bytes, u64 n) {
  // A read-only editor keeps even its selection, and the call reports EDITOR_DONE.
  if (m->field[EDITOR_READ_ONLY]) return EDITOR_DONE;
  ed_delete_selection(m);
  u64 result = EDITOR_DONE;
  Pieces p{bytes, n, 0};
  const u8* piece;
  u64 len;
  bool lf, crlf = false;
  while (next_piece(&p, &piece, &len, &lf, &crlf)) {
    u64 line = m->field[EDITOR_CARET_LINE];
    // A piece without room is left out and the caret stays, but the pieces after it are still
    // tried.
    if (ed_bytes_insert(m, line, m->field[EDITOR_CARET_COLUMN], piece, len))
      m->field[EDITOR_CARET_COLUMN] += len;
    else
      result |= EDITOR_NO_MEMORY;
    if (!lf) break;
    // A failed split leaves the line count as it was, so the count tells a full table from a lack
    // of memory.
    if (!ed_split_line(m)) {
      // The rest is not placed rather than run into this line.
      result |= m->field[EDITOR_LINE_COUNT] + 1 >= EDITOR_ROWS ? EDITOR_LINE_LIMIT : EDITOR_NO_MEMORY;
      break;
    }
  }
  m->field[EDITOR_MODIFIED] = 1;
  ed_collapse(m);
  ed_follow_caret(m);
  return result;
}

void ed_forget(EditorModel* m) {
  // Goes through the whole table rather than the line count, so any row still holding a block
  // gives it back.
  for (u64 i = 0; i < EDITOR_ROWS; ++i)
    if (m->lines[i].capacity) release(m, &m->lines[i]);
  for (u64 s = 0; s < EDITOR_SNAPSHOTS; ++s) {
    EditorSnapshot* snap = &m->snapshots[s];
    editor_pool_give(&m->shared->pool, &m->shared->memory, snap->text, snap->capacity);
    *snap = EditorSnapshot{};
  }
  // The line count becomes 0 as well, so the model has no line until one is inserted or a text is
  // loaded.
  for (u64 f = 0; f < EDITOR_FIELDS; ++f) m->field[f] = 0;
}
