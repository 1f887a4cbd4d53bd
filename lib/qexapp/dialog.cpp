// The modal dialog: opening, layout, input and paint.
#include "lib/qexapp/dialog.h"

#include "lib/base/text.h"
#include "lib/qex/gfx/draw.h"
#include "lib/qex/gfx/theme_record.h"
#include "lib/qex/scene/paint/paint_ctx.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_parts.h"
#include "lib/qexapp/ui_paint.h"
#include "lib/qexapp/ui_tree.h"

namespace {

// Lengths before the UI scale.
constexpr i64 WIDTH = 320;
constexpr i64 CHOICE_BUTTON = 136;  // width taken per button of a choice
constexpr i64 SIDE_ROOM = 24;       // the canvas keeps this much beside the panel
constexpr i64 HEIGHT = 148;
// Makes an entry dialog 148 + 52 = 200 high. Its button row then starts at 148, below the field
// (80 to 116) and a bar (128 to 140).
constexpr i64 ENTRY_ROOM = 52;
// Moves the button row down for a bar: it starts at 96 without one and at 124 with one, clear of
// the bar at 84 to 96.
constexpr i64 PROGRESS_ROOM = 28;
constexpr i64 PROGRESS_HEIGHT = 116;  // a progress dialog in all
constexpr i64 PAD = 16;
constexpr i64 TITLE_Y = 12, MESSAGE_Y = 48, ENTRY_Y = 80, ENTRY_H = 36;
constexpr i64 BAR_Y = 84, BAR_Y_ENTRY = 128, BAR_H = 12;
constexpr i64 ROW_FROM_BOTTOM = 52, BUTTON_H = 36;
constexpr u64 FULL = 100;

UiDialogState& dialog() { return ui_state()->dialog; }

// Clears what the last dialog left, so the opening functions must set their labels and progress
// after this call. The title and message are kept as pointers and must stay valid while the dialog
// can be painted.
void open_as(u8 mode, const char* title, const char* message) {
  UiDialogState& d = dialog();
  d.mode = mode;
  d.title = title;
  d.message = message;
  d.label0 = d.label1 = d.labels = nullptr;
  d.focus = 0;
  d.result = 0;
  d.cancelled = 0;
  d.progress = DIALOG_NO_PROGRESS;
}

void show() {
  dialog().open = 1;
  ui_request_repaint();
}

// The bar depends on the progress value, not on the mode: dialog_set_progress gives a message,
// entry or choice dialog a bar too.
bool has_bar() { return dialog().progress != DIALOG_NO_PROGRESS; }

void draw_bar(const DialogLayout& l) {
  UiDialogState& d = dialog();
  i64 s = (i64)ui_scale();
  DrawContext* dc = paint_ctx_draw(ui_paint_context());
  double x = (double)(l.left + PAD * s), w = (double)(l.width - 2 * PAD * s), h = (double)(BAR_H * s);
  double y = (double)(l.top + (d.mode == DIALOG_ENTRY ? BAR_Y_ENTRY : BAR_Y) * s);
  double r = ui_control_radius_f();
  draw_fill_rrect(dc, ui_palette_colour(UI_INPUT_BG), x, y, w, h, r);
  // A progress above 100 is drawn as full, so the fill can't run past the track.
  u64 p = d.progress < FULL ? d.progress : FULL;
  if (p != 0) {
    double fill = (double)((i64)p * (l.width - 2 * PAD * s) / (i64)FULL);
    // A fill narrower than the bar's height would spoil its rounded ends. With a track of 288 at
    // scale 1, 1 percent gives 2 and is raised to 12, while 50 percent gives 144.
    if (fill < h) fill = h;
    draw_fill_rrect(dc, ui_palette_colour(UI_ACCENT), x, y, fill, h, r);
  }
  draw_stroke_rrect(dc, ui_palette_colour(UI_BORDER), x, y, w, h, r, 1);
}

}  // namespace

// ---- Opening and reading back ----------------------------------------------------

void dialog_open_message(const char* title, const char* message, const char* label0, const char* label1) {
  open_as(DIALOG_MESSAGE, title, message);
  dialog().label0 = label0;
  dialog().label1 = label1;
  show();
}

void dialog_open_entry(const char* title, const char* message, const char* label0, const char* label1,
                       const char* initial) {
  open_as(DIALOG_ENTRY, title, message);
  UiDialogState& d = dialog();
  d.label0 = label0;
  d.label1 = label1;
  // A start text longer than the entry is cut on a character boundary.
  u64 n = text_append_fit((char*)d.entry, 0, DIALOG_ENTRY_CAPACITY + 1, initial ? initial : "");
  // Wipes the rest of the buffer, so nothing of a longer earlier text stays behind the new one.
  for (u64 i = n; i < UI_TEXT_BYTES; ++i) d.entry[i] = 0;
  d.caret = n;
  show();
}

void dialog_open_choice(const char* title, const char* message, const char* labels, u64 count) {
  open_as(DIALOG_CHOICE, title, message);
  // One block of NUL-terminated captions, back to back, count of them. Only the pointer is kept,
  // so the block must outlive the dialog.
  dialog().labels = labels;
  dialog().count = count;
  show();
}

void dialog_open_progress(const char* title, const char* message, u64 progress) {
  open_as(DIALOG_PROGRESS, title, message);
  dialog().progress = progress;
  show();
}

void dialog_set_progress(u64 progress) {
  dialog().progress = progress;
  ui_request_repaint();
}

void dialog_close() {
  // A dialog closed from here keeps the result 0, which sets it apart from one the user answered.
  if (!dialog().open) return;
  dialog().open = 0;
  ui_request_repaint();
}

bool dialog_is_open() { return dialog().open != 0; }
u64 dialog_result() { return dialog().result; }
bool dialog_cancelled() { return dialog().cancelled != 0; }
const char* dialog_entry() { return (const char*)dialog().entry; }

// ---- Layout -----------------------------------------------------------------------

u64 dialog_button_count() {
  const UiDialogState& d = dialog();
  if (d.mode == DIALOG_PROGRESS) return 0;
  if (d.mode == DIALOG_CHOICE) return d.count;
  // Without a second label the dialog has one button.
  return d.label1 ? 2 : 1;
}

const char* dialog_button_caption(u64 i) {
  const UiDialogState& d = dialog();
  if (d.mode != DIALOG_CHOICE) return i > 0 ? d.label1 : d.label0;
  const char* p = d.labels;
  if (!p) return nullptr;
  // Steps over i captions and their NULs: in "Save", "Discard", "Cancel", index 2 skips 5 and then
  // 8 bytes. Nothing stops the walk at the end of the block, so i must be below the count.
  for (u64 k = 0; k < i; ++k) p += str_len(p) + 1;
  return p;
}

// Worked out anew on each call from the mode, the progress and the canvas size. Input and paint
// both use it, so buttons are pressed where they are drawn, also after a resize.
DialogLayout dialog_layout() {
  const UiDialogState& d = dialog();
  i64 s = (i64)ui_scale();
  i64 canvas_w = (i64)canvas_host_width(), canvas_h = (i64)canvas_host_height();
  DialogLayout l{};
  // Three choices at scale 1 give 16 + 3 * 136 = 424. Taking off the four gaps of 16 leaves 360,
  // so each button is 120 wide.
  l.width = d.mode == DIALOG_CHOICE ? PAD * s + (i64)d.count * CHOICE_BUTTON * s : WIDTH * s;
  if (canvas_w < l.width + SIDE_ROOM * s) l.width = canvas_w - SIDE_ROOM * s;
  if (d.mode == DIALOG_ENTRY) l.height = (HEIGHT + ENTRY_ROOM) * s;
  else if (d.mode == DIALOG_PROGRESS) l.height = PROGRESS_HEIGHT * s;
  else l.height = (HEIGHT + (has_bar() ? PROGRESS_ROOM : 0)) * s;
  l.left = (canvas_w - l.width) / 2;
  l.top = (canvas_h - l.height) / 2;
  l.row_top = l.top + l.height - ROW_FROM_BOTTOM * s;
  l.buttons = dialog_button_count();
  // A progress dialog has no buttons, and the test avoids dividing by zero.
  l.button_width = l.buttons ? (l.width - PAD * s * ((i64)l.buttons + 1)) / (i64)l.buttons : 0;
  return l;
}

// ---- Input -------------------------------------------------------------------------

i64 dialog_input(const InputRecord& r) {
  UiDialogState& d = dialog();
  // A progress dialog ignores all input; it stays open until dialog_close or another dialog
  // replaces it.
  if (d.mode == DIALOG_PROGRESS) return 0;
  DialogLayout l = dialog_layout();
  i64 s = (i64)ui_scale();
  u64 n = l.buttons;
  if (r.type == INPUT_PRESS) {
    // dx counts from the left edge of the first button, and step is a button with the gap after
    // it.
    i64 dx = r.x - l.left - PAD * s, step = l.button_width + PAD * s;
    // A canvas too narrow for the buttons leaves no place to press them.
    if (r.y >= l.row_top && r.y < l.row_top + BUTTON_H * s && dx >= 0 && n > 0 && l.button_width > 0) {
      u64 m = (u64)(dx / step);
      // Rules out the gap between buttons. With two buttons of 136 and a step of 152, dx 140 falls
      // in the gap and does nothing, while dx 160 is 8 into the second and gives the result 2.
      if (m < n && dx - (i64)m * step < l.button_width) d.result = m + 1;
    }
  } else if (r.type == INPUT_KEY) {
    i64 key = r.key;
    // In an entry dialog Left and Right go to the text, so only Tab moves the focus there.
    bool moves = key == UKEY_TAB || (d.mode != DIALOG_ENTRY && (key == UKEY_LEFT || key == UKEY_RIGHT));
    if (key == UKEY_ENTER) {
      d.result = d.mode == DIALOG_ENTRY ? 1 : d.focus + 1;
    } else if (key == UKEY_ESCAPE) {
      if (d.mode == DIALOG_CHOICE) {
        // Escape answers a choice with its last button; the flag lets the caller tell that from a
        // press on the same button.
        d.cancelled = 1;
        d.result = n;
      } else {
        // With one button Escape counts as that button, with two as the second.
        d.result = n == 1 ? 1 : 2;
      }
    } else if (n > 1 && moves) {
      // The focus wraps at both ends. Left needs its own case only for a choice: with two buttons,
      // forward and back land on the same one.
      if (d.mode == DIALOG_CHOICE && key == UKEY_LEFT) d.focus = d.focus == 0 ? n - 1 : d.focus - 1;
      else d.focus = d.focus + 1 >= n ? 0 : d.focus + 1;
      ui_request_repaint();
    } else if (d.mode == DIALOG_ENTRY) {
      // Takes the keys not handled above; with a single button that includes Tab, as there is no
      // focus to move.
      text_edit_key(d.entry, DIALOG_ENTRY_CAPACITY, &d.caret, key, false);
      text_caret_restart();
    }
  }
  // Results are button numbers from 1, so 0 means no answer yet and the dialog stays open. Once
  // closed, the result and entry text can still be read.
  if (d.result == 0) return 0;
  d.open = 0;
  ui_request_repaint();
  return UI_STEP_DIALOG_CLOSED;
}

// ---- Paint -------------------------------------------------------------------------

void dialog_paint() {
  const UiDialogState& d = dialog();
  DialogLayout l = dialog_layout();
  i64 s = (i64)ui_scale();
  i64 inner = l.width - 2 * PAD * s;
  // The panel goes first, as everything after it is drawn on top.
  ui_popup_panel(l.left, l.top, l.width, l.height);
  ui_draw_label_coloured(l.left + PAD * s, l.top + TITLE_Y * s, inner, d.title, UI_TEXT_MUTED);
  ui_draw_label_coloured(l.left + PAD * s, l.top + MESSAGE_Y * s, inner, d.message, UI_TEXT);
  if (d.mode == DIALOG_ENTRY)
    text_field_draw_at(ui_paint_context(), (double)(l.left + PAD * s), (double)(l.top + ENTRY_Y * s), (double)inner,
                       (double)(ENTRY_H * s), d.entry, UI_TEXT_BYTES, d.caret, true, false,
                       ui_state()->text.caret_visible != 0);
  if (has_bar()) draw_bar(l);
  for (u64 i = 0; i < l.buttons; ++i) {
    // The same start and step as the press test in dialog_input; change both together, or presses
    // will miss the drawn buttons.
    i64 x = l.left + PAD * s + (i64)i * (l.button_width + PAD * s);
    const char* caption = dialog_button_caption(i);
    // The first button has the primary look. In an entry dialog it is not shown focused, though
    // focus starts at 0, because typing goes to the field.
    if (i == 0)
      ui_draw_button_primary(x, l.row_top, l.button_width, BUTTON_H * s, caption,
                             d.focus == 0 && d.mode != DIALOG_ENTRY);
    else
      ui_draw_button(x, l.row_top, l.button_width, BUTTON_H * s, caption, d.focus == i);
  }
}
