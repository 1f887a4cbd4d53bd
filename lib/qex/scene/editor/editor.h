// The toolkit's two code editors, numbered 0 and 1, for program text and
// shell scripts: their text, editing and undo (editor_model.h), and the view
// that colours, lays out, paints and takes the pointer.
//
// Every operation takes the editor number first and does nothing (or answers
// 0) for a number above 1. Whoever owns an editor's text uses editor_load,
// editor_get, editor_set, editor_text_size and editor_text_write; the host of
// an editor view calls editor_layout and editor_paint from its paint
// callback, editor_bar_click, editor_click and editor_drag from its pointer
// handling and editor_key with each key. An editor works only after its first
// load (an empty text is enough).
//
// Coordinates are signed canvas pixels of the paint context the services
// give.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/editor/editor_model.h"
#include "lib/qex/scene/editor/editor_syntax.h"

struct PaintContext;
struct UiTheme;

constexpr u64 EDITOR_COUNT = 2;

// What the editors take from the window library and the element layer above
// them, handed over once at start-up (the window library does so as it
// starts). A missing member means: no memory, no modifier held, the plain
// metrics (line height size + size / 4, cell width 8, ascent the size), and
// no painting.
struct EditorServices {
  i64 (*map)(u64 bytes);  // fresh zeroed memory, or 0 or a raw failure
  void (*unmap)(void* address, u64 bytes);
  bool (*key_shift)();
  bool (*key_ctrl)();
  u64 (*line_height)(u64 size);
  u64 (*mono_cell_width)(u64 size);
  u64 (*font_ascent)(u64 font, u64 size);
  PaintContext* (*paint_context)();
  UiTheme* (*theme)();
};
// Null takes every service away.
void editor_services_set(const EditorServices* services);
const EditorServices* editor_services();

// Metrics of the view in whole pixels, with s the display scale.
struct EditorMetrics {
  u64 font_size;    // 16 x s, monospace
  u64 line_height;  // the library's line height of the size + 2 x s
  u64 cell_width;
  u64 ascent;
  u64 bar_width;    // 12 x s
  u64 gutter;       // 0 for language 255, else digits x cell + 10 x s
};
EditorMetrics editor_metrics(u64 editor);

// The model of an editor (null above 1), for the inner operations below.
EditorModel* editor_model(u64 editor);

// Owner.
u64 editor_load(u64 editor, const u8* text, u64 length);  // EditorResult bits
u64 editor_get(u64 editor, u64 field);
void editor_set(u64 editor, u64 field, u64 value);
u64 editor_key(u64 editor, u64 code);  // EditorResult bits
u64 editor_text_size(u64 editor);
u64 editor_text_write(u64 editor, u8* buffer, u64 capacity);

// Line storage.
bool editor_line_reserve(u64 editor, u64 line, u64 n);
bool editor_line_insert(u64 editor, u64 i);
void editor_line_remove(u64 editor, u64 i);
bool editor_bytes_insert(u64 editor, u64 line, u64 offset, const u8* bytes, u64 n);
void editor_bytes_delete(u64 editor, u64 line, u64 offset, u64 n);
// Characters.
u64 editor_prev_char(u64 editor, u64 line, u64 offset);
u64 editor_next_char(u64 editor, u64 line, u64 offset);
u64 editor_column_of(u64 editor, u64 line, u64 n);
u64 editor_offset_of(u64 editor, u64 line, u64 column);
// Selection.
bool editor_has_selection(u64 editor);
void editor_collapse(u64 editor);
u64 editor_sel_start(u64 editor);
u64 editor_sel_end(u64 editor);
bool editor_delete_selection(u64 editor);
// Editing.
u64 editor_insert_text(u64 editor, const u8* bytes, u64 n);  // EditorResult bits
bool editor_split_line(u64 editor);
bool editor_join_lines(u64 editor, u64 i);
// Undo.
bool editor_snapshot(u64 editor);
void editor_restore(u64 editor, u64 slot);
// Motion.
void editor_follow_caret(u64 editor);
void editor_clamp_caret(u64 editor);
u64 editor_indent_of(u64 editor, u64 line);
void editor_word_left(u64 editor);
void editor_word_right(u64 editor);
void editor_move_vertical(u64 editor, bool up, u64 n);
// Clipboard.
void editor_copy(u64 editor);
u64 editor_paste(u64 editor);  // EditorResult bits

// View.
void editor_layout(u64 editor, i64 w, i64 h);
void editor_paint(u64 editor, i64 x, i64 y, i64 w, i64 h, bool focused, bool caret_shown);
void editor_click(u64 editor, i64 x, i64 y, i64 px, i64 py, bool extend);
void editor_drag(u64 editor, i64 x, i64 y, i64 px, i64 py);
bool editor_bar_click(u64 editor, i64 x, i64 y, i64 w, i64 h, i64 px, i64 py);
void editor_pointer_to_caret(u64 editor, i64 x, i64 y, i64 px, i64 py);
u64 editor_token(u64 editor, u64 line, u64 offset);
// 0xRRGGBB of a token kind from the theme's palette.
u64 editor_token_colour(u64 kind, const u32* palette);
u64 editor_longest_visible(u64 editor);

// Tests: both editors, their memory and the clipboard buffer as at start;
// the services stay.
void editor_reset_for_tests();
// Tests: the next block the editors need is mapped afresh.
void editor_memory_drain_for_tests();
