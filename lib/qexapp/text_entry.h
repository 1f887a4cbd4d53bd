// Text entries: single-line fields whose text lives in the element layer, not
// in the scene. A rebuild creates a new text-field widget; the entry's text,
// caret and secret flag are found again by the entry's element id. Entries
// are made in creation order and never removed. The editing operations the
// input step calls (text_edit_key, text_entry_copy, text_entry_paste,
// text_entry_click, text_field_index_of_node) are declared in ui_parts.h.
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

struct EditBuffer;
struct PaintContext;
struct WidgetNode;

constexpr u64 TEXT_ENTRY_CAPACITY = UI_TEXT_BYTES - 1;  // editing capacity of an entry
constexpr u64 TEXT_ENTRY_PASTE_BYTES = 250;
constexpr u64 TEXT_ENTRY_BULLET_BYTES = 396;  // 132 bullets of three bytes
constexpr i64 TEXT_ENTRY_HEIGHT = 36;         // design units

// Keys that edit: Ctrl+A, the two backspaces, Left, Right, Home, End, Delete
// and the characters 32..255 (127 excepted).
bool is_edit_key(i64 key);

// ---- The store ---------------------------------------------------------------
// A text field of type 6, width x 36 design units; creates the entry with the
// initial text (null: empty) when the id has none yet.
i64 text_field_create(i64 parent, ElementId id, i64 width, const char* initial);
// Finds or appends the entry; at most its capacity (255 bytes unless set
// lower); the caret goes to the end.
void text_field_set_text(ElementId id, const char* text);
// The most bytes the entry takes (1..255), for a field whose text the
// application keeps in a smaller buffer: typing and pasting stop there, as in
// a full entry. A longer text is cut back to whole characters.
void text_field_set_capacity(ElementId id, u64 bytes);
// The entry's 256-byte buffer (the application may write into it); null when
// the id has no entry.
char* text_field_text(ElementId id);
i64 text_field_index(ElementId id);
void text_field_set_secret(ElementId id, bool flag);
// Held by reference; only entries 0..7 keep one.
void text_field_set_placeholder(ElementId id, const char* text);
const char* text_field_placeholder(i64 entry);

// ---- Painting ------------------------------------------------------------------
// A field scrolls its text sideways so that the caret stays in view while
// typing, moving and deleting: scroll carries the offset in canvas pixels from
// frame to frame (an entry's own); without it the offset is found afresh.
void text_entry_paint(u64 value, PaintContext* pc, WidgetNode* w);
void text_field_draw(PaintContext* pc, WidgetNode* w, EditBuffer* buffer, bool caret_visible,
                     double* scroll = nullptr);
void text_field_draw_at(PaintContext* pc, double x, double y, double w, double h, const u8* text, u64 capacity,
                        u64 caret, bool focused, bool secret, bool caret_visible, double* scroll = nullptr);
