// The modal dialog: one panel over the whole canvas with a title, a message,
// an optional single-line entry, an optional progress bar and a row of
// buttons. While it is open the input step hands it every input record and
// nothing else gets one; the frame paint draws it above the popup menu and
// below the tooltip. Choosing a button closes it and makes the input step
// return UI_STEP_DIALOG_CLOSED; the result (button + 1), the cancelled flag
// and the entry stay readable afterwards.
//
// Modes (UiDialogMode): a message with one or two buttons, the same with an
// entry, a choice among `count` buttons, and a progress bar alone, which
// input never closes (its opener does).
#pragma once
#include "lib/base/types.h"
#include "lib/qexapp/ui_state.h"

constexpr u64 DIALOG_NO_PROGRESS = 255;
constexpr u64 DIALOG_ENTRY_CAPACITY = UI_TEXT_BYTES - 1;

// Where the panel and its buttons are, in canvas pixels.
struct DialogLayout {
  i64 left, top, width, height;
  i64 row_top;       // top of the button row
  i64 button_width;
  u64 buttons;
};

// ---- Opening and reading back --------------------------------------------------
// Texts are held by reference and must outlive the open dialog; label1 null
// gives one button.
void dialog_open_message(const char* title, const char* message, const char* label0, const char* label1);
// The entry starts with `initial` (null: empty), the caret at its end.
void dialog_open_entry(const char* title, const char* message, const char* label0, const char* label1,
                       const char* initial);
// `labels` holds `count` captions, each ended by a NUL.
void dialog_open_choice(const char* title, const char* message, const char* labels, u64 count);
void dialog_open_progress(const char* title, const char* message, u64 progress);
// 0..100 shows a bar (more draws as 100), DIALOG_NO_PROGRESS none.
void dialog_set_progress(u64 progress);
// Closes without a result (how a progress dialog ends).
void dialog_close();
bool dialog_is_open();
u64 dialog_result();  // chosen button + 1; 0 while open or closed without one
bool dialog_cancelled();
const char* dialog_entry();

// ---- Layout, input and paint --------------------------------------------------------
DialogLayout dialog_layout();
u64 dialog_button_count();
const char* dialog_button_caption(u64 i);
// One input record while open: UI_STEP_DIALOG_CLOSED when it closed the
// dialog, else 0.
i64 dialog_input(const InputRecord& record);
// The overlay, drawn by the frame paint while open.
void dialog_paint();
