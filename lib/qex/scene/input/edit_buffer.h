// Edit buffer: the editing state of one single-line text field over memory
// the caller owns. Positions are byte offsets, always kept on UTF-8 character
// boundaries; the buffer knows UTF-8 only by its continuation bytes
// (10xxxxxx), and never validates, allocates, or touches memory outside
// data[0..capacity).
#pragma once
#include "lib/base/types.h"

struct EditBuffer {
  u8* data;        // caller's memory, not owned
  u64 length;      // bytes of text, at most capacity
  u64 capacity;    // size of the memory
  u64 cursor;      // caret offset
  u64 anchor;      // other end of the selection; == cursor when none
  u64 comp_start;  // composition range, empty unless comp_start < comp_end
  u64 comp_end;
  u32 secret;      // shown as bullets, never copied
};

// Width in pixels of the first `count` bytes of `text`.
using EditMeasureFn = double (*)(void* env, const u8* text, u64 count);

// Set-up and fields.
void editbuf_clear(EditBuffer* b);
void editbuf_init(EditBuffer* b, u8* memory, u64 capacity);
void editbuf_set_length(EditBuffer* b, u64 length);
inline const u8* editbuf_data(const EditBuffer* b) { return b->data; }
inline u64 editbuf_length(const EditBuffer* b) { return b->length; }
inline u64 editbuf_cursor(const EditBuffer* b) { return b->cursor; }
inline u64 editbuf_anchor(const EditBuffer* b) { return b->anchor; }
inline u64 editbuf_composition_start(const EditBuffer* b) { return b->comp_start; }
inline u64 editbuf_composition_end(const EditBuffer* b) { return b->comp_end; }
inline bool editbuf_is_secret(const EditBuffer* b) { return b->secret != 0; }
inline bool editbuf_has_selection(const EditBuffer* b) { return b->cursor != b->anchor; }
inline bool editbuf_has_composition(const EditBuffer* b) { return b->comp_start < b->comp_end; }
inline u64 editbuf_selection_start(const EditBuffer* b) {
  return b->cursor < b->anchor ? b->cursor : b->anchor;
}
inline u64 editbuf_selection_end(const EditBuffer* b) {
  return b->cursor > b->anchor ? b->cursor : b->anchor;
}
// The caller keeps the offset below the length.
inline u8 editbuf_byte_at(const EditBuffer* b, u64 offset) { return b->data[offset]; }
inline void editbuf_set_secret(EditBuffer* b, bool flag) { b->secret = flag ? 1 : 0; }

// Boundaries.
bool editbuf_is_boundary(const EditBuffer* b, u64 offset);
u64 editbuf_prev_boundary(const EditBuffer* b, u64 offset);
u64 editbuf_next_boundary(const EditBuffer* b, u64 offset);
u64 editbuf_snap_boundary(const EditBuffer* b, u64 offset);

// Selection and cursor.
void editbuf_select_all(EditBuffer* b);
void editbuf_set_selection(EditBuffer* b, u64 cursor, u64 anchor);
u64 editbuf_set_cursor(EditBuffer* b, u64 offset, bool extend);
void editbuf_move_left(EditBuffer* b, bool extend);
void editbuf_move_right(EditBuffer* b, bool extend);
void editbuf_move_home(EditBuffer* b, bool extend);
void editbuf_move_end(EditBuffer* b, bool extend);

// Editing: false when refused (the text would outgrow the capacity) or when
// there was nothing to do; a refused edit changes nothing.
bool editbuf_replace_range(EditBuffer* b, u64 a, u64 z, const u8* bytes, u64 n);
// Replaces the selection with the bytes, after dropping any partial character
// at either end of them (a paste never inserts half a character).
bool editbuf_insert(EditBuffer* b, const u8* bytes, u64 n);
bool editbuf_delete_range(EditBuffer* b, u64 a, u64 z);
bool editbuf_delete_selection(EditBuffer* b);
bool editbuf_backspace(EditBuffer* b);
bool editbuf_delete_forward(EditBuffer* b);

// Clipboard. Copy returns the bytes written: 0 for a secret buffer or an
// empty selection; a selection larger than `out_size` is cut at the last
// character boundary that fits. Cut deletes exactly what was copied.
u64 editbuf_copy_selection(const EditBuffer* b, u8* out, u64 out_size);
u64 editbuf_cut_selection(EditBuffer* b, u8* out, u64 out_size);

// Measuring: 0 when the snapped count is 0, else the callback's width.
double editbuf_prefix_width(const EditBuffer* b, u64 count, EditMeasureFn measure, void* env);
