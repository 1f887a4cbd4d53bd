// The code editor's model: the text as a table of lines, the caret and the
// selection, byte edits that keep UTF-8 characters whole, loading with CR LF
// handling, word and line motion, undo and redo by whole-text snapshots, the
// clipboard and the key handler.
//
// One model serves both editor sets: the toolkit's two editors (editor.h)
// and the window library's editor widget, each with state and memory of its
// own. The operations take the model; a set's owner finds the model of an
// editor number.
//
// Positions count bytes and stay on character starts (a byte that is not
// 10xxxxxx); columns the user sees (the left column, the preferred column)
// count characters. A packed position is line << 32 | column. Text is UTF-8
// and never validated.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/editor/editor_pool.h"

// Capacities.
constexpr u64 EDITOR_FIELDS = 17;
constexpr u64 EDITOR_ROWS = 10000;      // rows of a line table; the last is never used
constexpr u64 EDITOR_MAX_LINES = 9999;  // inserting a line that would reach 10,000 is refused
constexpr u64 EDITOR_SNAPSHOTS = 16;
constexpr u64 EDITOR_SNAPSHOT_STEP = 4096;  // snapshot blocks grow in these steps
constexpr u64 EDITOR_SNAPSHOT_SPARE = 16;   // bytes a snapshot block keeps beyond the text
constexpr u64 EDITOR_LINE_STEP = 64;        // line blocks grow in these steps
constexpr u64 EDITOR_CLIPBOARD_BYTES = 65536;
constexpr u64 EDITOR_PASTE_MAX = 65535;
constexpr u64 EDITOR_TAB_DEFAULT = 4;
constexpr u64 EDITOR_TAB_MAX = 8;
constexpr u64 EDITOR_NO_COLUMN = ~0ull;  // no preferred column

// Fields of an editor; the accessors take these numbers.
enum EditorField : u64 {
  EDITOR_LINE_COUNT = 0,
  EDITOR_CARET_LINE = 1,
  EDITOR_CARET_COLUMN = 2,
  EDITOR_ANCHOR_LINE = 3,
  EDITOR_ANCHOR_COLUMN = 4,
  EDITOR_TOP_LINE = 5,
  EDITOR_LEFT_COLUMN = 6,
  EDITOR_MODIFIED = 7,
  EDITOR_PREFERRED_COLUMN = 8,
  EDITOR_SNAPSHOT_COUNT = 9,
  EDITOR_SNAPSHOT_POSITION = 10,
  EDITOR_TAB_WIDTH = 11,
  EDITOR_LANGUAGE = 12,
  EDITOR_READ_ONLY = 13,
  EDITOR_CRLF_SEEN = 14,
  EDITOR_VISIBLE_ROWS = 15,
  EDITOR_VISIBLE_COLUMNS = 16,
};

// Syntax colouring; other values colour nothing, like EDITOR_LANG_NONE.
enum EditorLanguage : u64 {
  EDITOR_LANG_NONE = 0,
  EDITOR_LANG_SYSTEM = 1,  // the system's own programming language
  EDITOR_LANG_SHELL = 2,
  EDITOR_LANG_BARE = 255,  // no colouring and no line-number gutter
};

// What a load, an insertion or a key did besides its work, as bits.
enum EditorResult : u64 {
  EDITOR_DONE = 0,
  EDITOR_LINE_LIMIT = 1,  // text past line 9,999 was not placed
  EDITOR_NO_MEMORY = 2,   // bytes were not placed for want of memory
  EDITOR_SHOWN = 4,       // a key moved the caret, the selection, the view or the text
};

// Key codes the handler knows (the window library's decoder gives them).
enum EditorKey : u64 {
  EDITOR_KEY_SELECT_ALL = 1,
  EDITOR_KEY_COPY = 3,
  EDITOR_KEY_BACKSPACE = 8,
  EDITOR_KEY_TAB = 9,
  EDITOR_KEY_ENTER = 13,
  EDITOR_KEY_PASTE = 22,
  EDITOR_KEY_CUT = 24,
  EDITOR_KEY_REDO = 25,
  EDITOR_KEY_UNDO = 26,
  EDITOR_KEY_RUBOUT = 127,
  EDITOR_KEY_UP = 257,
  EDITOR_KEY_DOWN = 258,
  EDITOR_KEY_LEFT = 259,
  EDITOR_KEY_RIGHT = 260,
  EDITOR_KEY_HOME = 261,
  EDITOR_KEY_END = 262,
  EDITOR_KEY_PAGE_UP = 263,
  EDITOR_KEY_PAGE_DOWN = 264,
  EDITOR_KEY_DELETE = 265,
  EDITOR_KEY_SHIFT_DELETE = 266,
};

// A line's bytes, without a line end. The capacity is 0 (no block) or a
// multiple of 64.
struct EditorLine {
  u8* text;
  u64 length;
  u64 capacity;
};

// The whole text, lines joined by single LF bytes, and the caret with it.
// The capacity is a multiple of 4,096.
struct EditorSnapshot {
  u8* text;
  u64 length;
  u64 capacity;
  u64 caret_line;
  u64 caret_column;
};

// What the editors of one set share: memory, the clipboard buffer (taken on
// the first copy or paste) and the modifier keys of the last decoded key.
struct EditorShared {
  EditorMemory memory;
  EditorPool pool;
  u8* clipboard;
  bool (*key_shift)();
  bool (*key_ctrl)();
};

struct EditorModel;
// The rows and columns that following the caret keeps it within (each may be
// 0); false when the caret is not to be followed at all.
using EditorViewFn = bool (*)(const EditorModel* m, u64* rows, u64* columns);

struct EditorModel {
  u64 field[EDITOR_FIELDS];
  EditorLine* lines;          // EDITOR_ROWS rows
  EditorSnapshot* snapshots;  // EDITOR_SNAPSHOTS slots, oldest first
  EditorShared* shared;
  EditorViewFn view;
  u64 owner;  // the set's own word for this editor (its number or slot)
};

inline u64 ed_pos(u64 line, u64 column) { return line << 32 | column; }
inline u64 ed_pos_line(u64 pos) { return pos >> 32; }
inline u64 ed_pos_column(u64 pos) { return pos & 0xFFFFFFFFu; }
// Whether byte q of line k lies in the selection from position s up to
// (not including) position e.
inline bool ed_pos_selected(u64 k, u64 q, u64 s, u64 e) {
  u64 sl = ed_pos_line(s), el = ed_pos_line(e);
  if (k < sl || k > el) return false;
  if (k == sl && q < ed_pos_column(s)) return false;
  if (k == el && q >= ed_pos_column(e)) return false;
  return true;
}
inline bool ed_word_byte(u8 c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 128;
}
inline bool ed_continuation(u8 c) { return (c & 0xC0) == 0x80; }

// Fields. Numbers past the table read 0 and are not written.
u64 ed_get(const EditorModel* m, u64 field);
void ed_set(EditorModel* m, u64 field, u64 value);
u64 ed_tab_width(const EditorModel* m);  // 1..8

// Whole text.
u64 ed_load(EditorModel* m, const u8* text, u64 n);  // EditorResult bits
u64 ed_text_size(const EditorModel* m);                // the lines' lengths + 1 each
u64 ed_text_write(const EditorModel* m, u8* buffer, u64 capacity);

// Line storage. A row of 10,000 or more reads as an empty line.
const EditorLine* ed_line(const EditorModel* m, u64 line);
u64 ed_line_length(const EditorModel* m, u64 line);
bool ed_line_reserve(EditorModel* m, u64 line, u64 n);
bool ed_line_insert(EditorModel* m, u64 i);
void ed_line_remove(EditorModel* m, u64 i);
bool ed_bytes_insert(EditorModel* m, u64 line, u64 offset, const u8* bytes, u64 n);
void ed_bytes_delete(EditorModel* m, u64 line, u64 offset, u64 n);

// Characters.
u64 ed_prev_char(const EditorModel* m, u64 line, u64 offset);
u64 ed_next_char(const EditorModel* m, u64 line, u64 offset);
u64 ed_column_of(const EditorModel* m, u64 line, u64 n);
u64 ed_offset_of(const EditorModel* m, u64 line, u64 column);

// Selection: between the anchor and the caret.
bool ed_has_selection(const EditorModel* m);
void ed_collapse(EditorModel* m);
u64 ed_sel_start(const EditorModel* m);
u64 ed_sel_end(const EditorModel* m);
bool ed_delete_selection(EditorModel* m);

// Editing at the caret.
u64 ed_insert_text(EditorModel* m, const u8* bytes, u64 n);  // EditorResult bits
bool ed_split_line(EditorModel* m);
bool ed_join_lines(EditorModel* m, u64 i);

// Undo.
bool ed_snapshot(EditorModel* m);
void ed_restore(EditorModel* m, u64 slot);
bool ed_undo(EditorModel* m);  // true when a snapshot was restored
bool ed_redo(EditorModel* m);

// Motion and view.
void ed_follow_caret(EditorModel* m);
void ed_clamp_caret(EditorModel* m);
u64 ed_indent_of(const EditorModel* m, u64 line);
void ed_word_left(EditorModel* m);
void ed_word_right(EditorModel* m);
void ed_move_vertical(EditorModel* m, bool up, u64 n);

// Clipboard. A copy answers the bytes of the selection that the clipboard
// took, ending on a whole character; a cut (an edit step unless read-only,
// which it answers) deletes only those, nothing when it took nothing.
u64 ed_copy(EditorModel* m);
// The position n bytes of copied text (lines joined by a line feed) after
// start, at most the end of the text.
u64 ed_pos_after(const EditorModel* m, u64 start, u64 n);
bool ed_cut(EditorModel* m);
u64 ed_paste(EditorModel* m);  // EditorResult bits

// One key code; page is the visible rows that Page Up, Page Down and
// Ctrl+Down go by. EditorResult bits.
u64 ed_key(EditorModel* m, u64 code, u64 page);

// Every block given back and every field, line and snapshot zero, as at
// program start (the tests' fresh start).
void ed_forget(EditorModel* m);
