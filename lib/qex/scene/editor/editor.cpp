// The toolkit's two editors over the shared model: their state, the services
// handed down from above, and the model's operations by editor number.
#include "lib/qex/scene/editor/editor.h"

#include "lib/base/sys_flags.h"

namespace {

// Backs the two toolkit editors with fixed static storage and routes every call that names an
// editor by number to the model code. A call looks up its model, answers a neutral value when the
// number is out of range, and otherwise passes its arguments straight on. Both models share one
// memory pool, one clipboard buffer and one pair of modifier callbacks, all of which reach the
// outside through the service table. That table starts empty, so it has to be filled before an
// editor can get memory.
EditorServices g_services{};

// Looks the service up at each call, so g_shared can hold this fixed address from program start
// although the real function arrives later. A missing service answers 0, which counts as a failed
// mapping.
i64 service_map(u64 bytes) { return g_services.map ? g_services.map(bytes) : 0; }
void service_unmap(void* address, u64 bytes) {
  if (g_services.unmap) g_services.unmap(address, bytes);
}
bool service_shift() { return g_services.key_shift && g_services.key_shift(); }
bool service_ctrl() { return g_services.key_ctrl && g_services.key_ctrl(); }

// Following the caret keeps it within the rows and columns that the last
// layout left, 1 each while it has not run.
bool toolkit_view(const EditorModel* m, u64* rows, u64* columns) {
  // Both fields are 0 until a layout runs. With 0 rows, ed_follow_caret would compute a top line
  // of caret + 1 and scroll the caret's own line out of view.
  u64 r = m->field[EDITOR_VISIBLE_ROWS], c = m->field[EDITOR_VISIBLE_COLUMNS];
  *rows = r ? r : 1;
  *columns = c ? c : 1;
  // The toolkit's carets are followed in every case, so ed_follow_caret never stops early for
  // these two models.
  return true;
}

// The pool starts empty and the clipboard buffer null; the first copy or paste in either editor
// takes the buffer for both.
EditorShared g_shared{{service_map, service_unmap}, {}, nullptr, service_shift, service_ctrl};
EditorLine g_lines[EDITOR_COUNT][EDITOR_ROWS];
EditorSnapshot g_snapshots[EDITOR_COUNT][EDITOR_SNAPSHOTS];
// The last value of each row is the editor's own number, kept in owner. The fields start at zero,
// and a line count of 0 is how ed_key recognises an editor that was never loaded.
EditorModel g_models[EDITOR_COUNT] = {
    {{}, g_lines[0], g_snapshots[0], &g_shared, toolkit_view, 0},
    {{}, g_lines[1], g_snapshots[1], &g_shared, toolkit_view, 1},
};

}  // namespace

// The table is copied, so the caller's struct may go away afterwards, but the functions it points
// to must stay valid.
void editor_services_set(const EditorServices* services) { g_services = services ? *services : EditorServices{}; }
const EditorServices* editor_services() { return &g_services; }

// The number is unsigned, so this one comparison also turns away a negative value converted to
// u64.
EditorModel* editor_model(u64 editor) { return editor < EDITOR_COUNT ? &g_models[editor] : nullptr; }

// At scale 2 with no services the font size is 32, the line height 32 + 8 + 4 = 44, the cell width
// 8 and the bar width 24. A line count needing 3 digits then gives a gutter of 3 x 8 + 20 = 44.
EditorMetrics editor_metrics(u64 editor) {
  u64 s = display_scale();
  if (s == 0) s = 1;
  EditorMetrics k{};
  k.font_size = 16 * s;
  u64 size = k.font_size;
  k.line_height = (g_services.line_height ? g_services.line_height(size) : size + size / 4) + 2 * s;
  k.cell_width = g_services.mono_cell_width ? g_services.mono_cell_width(size) : 0;
  // Covers a missing service and one that answers 0 alike; this fallback does not grow with the
  // scale.
  if (k.cell_width == 0) k.cell_width = 8;
  k.ascent = g_services.font_ascent ? g_services.font_ascent(1, size) : size;
  k.bar_width = 12 * s;
  u64 language = editor_get(editor, EDITOR_LANGUAGE);
  if (language != EDITOR_LANG_BARE)
    k.gutter = editor_gutter_digits(editor_get(editor, EDITOR_LINE_COUNT)) * k.cell_width + 10 * s;
  return k;
}

// ---------------------------------------------------------------------------
// The model by editor number

#define EDITOR_OR(value)                  \
  EditorModel* m = editor_model(editor); \
  if (!m) return value

u64 editor_load(u64 editor, const u8* text, u64 length) {
  EDITOR_OR(EDITOR_DONE);
  return ed_load(m, text, length);
}
u64 editor_get(u64 editor, u64 field) {
  EDITOR_OR(0);
  return ed_get(m, field);
}
// The macro's argument is left empty in void functions, which turns its early exit into a plain
// return.
void editor_set(u64 editor, u64 field, u64 value) {
  EDITOR_OR();
  ed_set(m, field, value);
}
// The visible rows become the page size. They are 0 before the first layout, and ed_key raises
// that to 1.
u64 editor_key(u64 editor, u64 code) {
  EDITOR_OR(EDITOR_DONE);
  return ed_key(m, code, m->field[EDITOR_VISIBLE_ROWS]);
}
u64 editor_text_size(u64 editor) {
  EDITOR_OR(0);
  return ed_text_size(m);
}
u64 editor_text_write(u64 editor, u8* buffer, u64 capacity) {
  EDITOR_OR(0);
  return ed_text_write(m, buffer, capacity);
}

bool editor_line_reserve(u64 editor, u64 line, u64 n) {
  EDITOR_OR(false);
  return ed_line_reserve(m, line, n);
}
bool editor_line_insert(u64 editor, u64 i) {
  EDITOR_OR(false);
  return ed_line_insert(m, i);
}
void editor_line_remove(u64 editor, u64 i) {
  EDITOR_OR();
  ed_line_remove(m, i);
}
bool editor_bytes_insert(u64 editor, u64 line, u64 offset, const u8* bytes, u64 n) {
  EDITOR_OR(false);
  return ed_bytes_insert(m, line, offset, bytes, n);
}
void editor_bytes_delete(u64 editor, u64 line, u64 offset, u64 n) {
  EDITOR_OR();
  ed_bytes_delete(m, line, offset, n);
}
u64 editor_prev_char(u64 editor, u64 line, u64 offset) {
  EDITOR_OR(0);
  return ed_prev_char(m, line, offset);
}
u64 editor_next_char(u64 editor, u64 line, u64 offset) {
  EDITOR_OR(0);
  return ed_next_char(m, line, offset);
}
u64 editor_column_of(u64 editor, u64 line, u64 n) {
  EDITOR_OR(0);
  return ed_column_of(m, line, n);
}
u64 editor_offset_of(u64 editor, u64 line, u64 column) {
  EDITOR_OR(0);
  return ed_offset_of(m, line, column);
}
bool editor_has_selection(u64 editor) {
  EDITOR_OR(false);
  return ed_has_selection(m);
}
void editor_collapse(u64 editor) {
  EDITOR_OR();
  ed_collapse(m);
}
u64 editor_sel_start(u64 editor) {
  EDITOR_OR(0);
  return ed_sel_start(m);
}
u64 editor_sel_end(u64 editor) {
  EDITOR_OR(0);
  return ed_sel_end(m);
}
bool editor_delete_selection(u64 editor) {
  EDITOR_OR(false);
  return ed_delete_selection(m);
}
u64 editor_insert_text(u64 editor, const u8* bytes, u64 n) {
  EDITOR_OR(EDITOR_DONE);
  return ed_insert_text(m, bytes, n);
}
bool editor_split_line(u64 editor) {
  EDITOR_OR(false);
  return ed_split_line(m);
}
bool editor_join_lines(u64 editor, u64 i) {
  EDITOR_OR(false);
  return ed_join_lines(m, i);
}
bool editor_snapshot(u64 editor) {
  EDITOR_OR(false);
  return ed_snapshot(m);
}
void editor_restore(u64 editor, u64 slot) {
  EDITOR_OR();
  ed_restore(m, slot);
}
void editor_follow_caret(u64 editor) {
  EDITOR_OR();
  ed_follow_caret(m);
}
void editor_clamp_caret(u64 editor) {
  EDITOR_OR();
  ed_clamp_caret(m);
}
u64 editor_indent_of(u64 editor, u64 line) {
  EDITOR_OR(0);
  return ed_indent_of(m, line);
}
void editor_word_left(u64 editor) {
  EDITOR_OR();
  ed_word_left(m);
}
void editor_word_right(u64 editor) {
  EDITOR_OR();
  ed_word_right(m);
}
void editor_move_vertical(u64 editor, bool up, u64 n) {
  EDITOR_OR();
  ed_move_vertical(m, up, n);
}
void editor_copy(u64 editor) {
  EDITOR_OR();
  ed_copy(m);
}
u64 editor_paste(u64 editor) {
  EDITOR_OR(EDITOR_DONE);
  return ed_paste(m);
}

#undef EDITOR_OR

void editor_reset_for_tests() {
  for (EditorModel& m : g_models) ed_forget(&m);
  editor_pool_give(&g_shared.pool, &g_shared.memory, g_shared.clipboard, EDITOR_CLIPBOARD_BYTES);
  // Without this, take_clipboard would go on using a block that was already given back to the
  // pool.
  g_shared.clipboard = nullptr;
}

void editor_memory_drain_for_tests() { editor_pool_drain(&g_shared.pool); }
