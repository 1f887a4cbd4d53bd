/*
 * Edits a byte array in place while keeping caret, selection and composition range on character
 * boundaries. Insertions and deletions end in editbuf_replace_range, which checks the capacity,
 * moves the tail and resets the caret. The boundary helpers read the current length, so it must be
 * right before they are called.
 */
#include "lib/qex/scene/input/edit_buffer.h"

#include "lib/base/mem.h"
#include "lib/base/utf8.h"

void editbuf_clear(EditBuffer* b) { *b = EditBuffer{}; }

// Null memory gives capacity 0, so inserting text is refused. The secret flag is left as it was.
void editbuf_init(EditBuffer* b, u8* memory, u64 capacity) {
  b->data = memory;
  b->capacity = memory ? capacity : 0;
  b->length = b->cursor = b->anchor = b->comp_start = b->comp_end = 0;
}

void editbuf_set_length(EditBuffer* b, u64 length) {
  // The length is set first because the snapping below clamps to it.
  b->length = length < b->capacity ? length : b->capacity;
  b->cursor = editbuf_snap_boundary(b, b->cursor);
  b->anchor = editbuf_snap_boundary(b, b->anchor);
  b->comp_start = editbuf_snap_boundary(b, b->comp_start);
  b->comp_end = editbuf_snap_boundary(b, b->comp_end);
  if (b->comp_end < b->comp_start) b->comp_end = b->comp_start;
}

bool editbuf_is_boundary(const EditBuffer* b, u64 offset) {
  // The end of the text counts as a boundary, which also keeps the read inside the text.
  return offset == 0 || offset >= b->length || !utf8_is_continuation(b->data[offset]);
}

// In the bytes 61 C3 A9, offset 3 steps to 2, a continuation byte, and then to 1.
u64 editbuf_prev_boundary(const EditBuffer* b, u64 offset) {
  if (offset == 0) return 0;
  u64 j = offset - 1;
  if (j > b->length) j = b->length;
  while (j > 0 && !editbuf_is_boundary(b, j)) --j;
  return j;
}

u64 editbuf_next_boundary(const EditBuffer* b, u64 offset) {
  if (offset >= b->length) return b->length;
  u64 j = offset + 1;
  while (j < b->length && !editbuf_is_boundary(b, j)) ++j;
  return j;
}

// Rounds down: an offset inside a character moves to its start, and one past the text becomes the
// length.
u64 editbuf_snap_boundary(const EditBuffer* b, u64 offset) {
  u64 j = offset < b->length ? offset : b->length;
  while (j > 0 && !editbuf_is_boundary(b, j)) --j;
  return j;
}

void editbuf_select_all(EditBuffer* b) {
  b->anchor = 0;
  b->cursor = b->length;
}

void editbuf_set_selection(EditBuffer* b, u64 cursor, u64 anchor) {
  b->cursor = editbuf_snap_boundary(b, cursor);
  b->anchor = editbuf_snap_boundary(b, anchor);
}

u64 editbuf_set_cursor(EditBuffer* b, u64 offset, bool extend) {
  b->cursor = editbuf_snap_boundary(b, offset);
  if (!extend) b->anchor = b->cursor;
  return b->cursor;
}

void editbuf_move_left(EditBuffer* b, bool extend) {
  if (!extend && editbuf_has_selection(b)) {
    b->cursor = b->anchor = editbuf_selection_start(b);
    return;
  }
  editbuf_set_cursor(b, editbuf_prev_boundary(b, b->cursor), extend);
}

void editbuf_move_right(EditBuffer* b, bool extend) {
  if (!extend && editbuf_has_selection(b)) {
    b->cursor = b->anchor = editbuf_selection_end(b);
    return;
  }
  editbuf_set_cursor(b, editbuf_next_boundary(b, b->cursor), extend);
}

void editbuf_move_home(EditBuffer* b, bool extend) { editbuf_set_cursor(b, 0, extend); }
void editbuf_move_end(EditBuffer* b, bool extend) { editbuf_set_cursor(b, b->length, extend); }

bool editbuf_replace_range(EditBuffer* b, u64 a, u64 z, const u8* bytes, u64 n) {
  u64 lo = editbuf_snap_boundary(b, a);
  u64 hi = editbuf_snap_boundary(b, z);
  if (hi < lo) {
    u64 t = lo;
    lo = hi;
    hi = t;
  }
  u64 removed = hi - lo;
  u64 kept = b->length - removed;
  // kept is at most the capacity, so this subtraction cannot wrap, while kept + n could. With
  // capacity 8, length 6 and range 2..4, up to 4 new bytes fit.
  if (n > b->capacity - kept) return false;
  u64 new_length = kept + n;
  u64 tail = b->length - hi;
  // mem_copy may not overlap; move the tail byte by byte in the safe order.
  if (n > removed) {
    for (u64 i = tail; i > 0; --i) b->data[lo + n + i - 1] = b->data[hi + i - 1];
  } else if (n < removed) {
    for (u64 i = 0; i < tail; ++i) b->data[lo + n + i] = b->data[hi + i];
  }
  // bytes must not point into this buffer, since the tail has already moved.
  if (n > 0) mem_copy(b->data + lo, bytes, n);
  b->length = new_length;
  b->cursor = b->anchor = lo + n;
  // An edit that touches the composition ends it, and text inserted exactly at comp_start counts
  // as touching. An edit wholly before it shifts it; one at or after its end leaves it alone.
  if (b->comp_end > lo && b->comp_start <= hi) {
    b->comp_start = b->comp_end = 0;
  } else if (b->comp_start > hi) {
    b->comp_start = b->comp_start - removed + n;
    b->comp_end = b->comp_end - removed + n;
  }
  return true;
}

bool editbuf_insert(EditBuffer* b, const u8* bytes, u64 n) {
  u64 from = 0;
  while (from < n && utf8_is_continuation(bytes[from])) ++from;
  // For the bytes 61 E2 82, last stops at 2; the lead byte E2 needs 3 bytes but has 2, so n
  // becomes 1.
  u64 last = n;
  while (last > from && utf8_is_continuation(bytes[last - 1])) --last;
  // last - 1 is the final lead byte; drop its sequence when it is incomplete.
  if (last > from && n - (last - 1) < utf8_lead_length(bytes[last - 1])) n = last - 1;
  if (n < from) n = from;
  // With nothing left to insert, this still deletes the selection.
  return editbuf_replace_range(b, editbuf_selection_start(b), editbuf_selection_end(b),
                               bytes + from, n - from);
}

bool editbuf_delete_range(EditBuffer* b, u64 a, u64 z) {
  return editbuf_replace_range(b, a, z, nullptr, 0);
}

bool editbuf_delete_selection(EditBuffer* b) {
  if (!editbuf_has_selection(b)) return false;
  return editbuf_delete_range(b, editbuf_selection_start(b), editbuf_selection_end(b));
}

// Deletes one code point, so a combining mark goes without its base letter.
bool editbuf_backspace(EditBuffer* b) {
  if (editbuf_has_selection(b)) return editbuf_delete_selection(b);
  if (b->cursor == 0) return false;
  return editbuf_delete_range(b, editbuf_prev_boundary(b, b->cursor), b->cursor);
}

bool editbuf_delete_forward(EditBuffer* b) {
  if (editbuf_has_selection(b)) return editbuf_delete_selection(b);
  if (b->cursor >= b->length) return false;
  return editbuf_delete_range(b, b->cursor, editbuf_next_boundary(b, b->cursor));
}

u64 editbuf_copy_selection(const EditBuffer* b, u8* out, u64 out_size) {
  if (b->secret || !editbuf_has_selection(b) || out == nullptr) return 0;
  u64 start = editbuf_selection_start(b);
  u64 end = editbuf_selection_end(b);
  if (end - start > out_size) end = editbuf_snap_boundary(b, start + out_size);
  if (end <= start) return 0;
  mem_copy(out, b->data + start, end - start);
  return end - start;
}

u64 editbuf_cut_selection(EditBuffer* b, u8* out, u64 out_size) {
  u64 copied = editbuf_copy_selection(b, out, out_size);
  if (copied == 0) return 0;
  u64 start = editbuf_selection_start(b);
  // The copied length bounds the deletion, so selected text that did not fit in out stays in the
  // buffer. A secret buffer copies 0 bytes and is not cut.
  editbuf_delete_range(b, start, start + copied);
  return copied;
}

double editbuf_prefix_width(const EditBuffer* b, u64 count, EditMeasureFn measure, void* env) {
  u64 n = editbuf_snap_boundary(b, count);
  if (n == 0 || measure == nullptr) return 0.0;
  return measure(env, b->data, n);
}
