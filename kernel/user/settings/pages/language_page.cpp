/*
 * Shows the language and the keyboard layout as two dropdowns and applies both with one button.
 * language_load fills the shared dropdown selections from the running state, the build draws its
 * captions from them, and language_apply reads them back, so loading has to come before the first
 * build. The layout goes straight to the kernel, while the language must be stored before the
 * running program switches to it.
 */
#include "kernel/user/settings/pages/language_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/page_rows.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/text_line.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/controls.h"
#include "lib/wlib/window.h"

namespace {

constexpr u64 LANGUAGE_ENGLISH = 0;
constexpr u64 LANGUAGE_GERMAN = 1;
constexpr u64 KEYMAP_SET = 1;
constexpr i64 CONTROL_HEIGHT = 28;
constexpr u64 APPLY_WIDTH = 140;

void dropdown_row(i64 card, const char* label, i32 id, const char* choices) {
  label_create(card, msg_text(label));
  i64 d = dropdown_create(card, dropdown_caption((u64)id, msg_text(choices)), id);
  element_set_size(d, 0, CONTROL_HEIGHT);
}

}  // namespace

void language_load() {
  // Only the first letter counts: "de" selects German, and a code that does not start with d
  // selects English.
  bool german = msg_language()[0] == 'd';
  i64 layout = sys_call(KSYS_KEYMAP, KEYMAP_GET);
  dropdowns.selected[ID_LANGUAGE] = german ? LANGUAGE_GERMAN : LANGUAGE_ENGLISH;
  // A failed query falls back to entry 0; otherwise the kernel's layout number is the dropdown
  // index itself, so the choices must keep the kernel's numbering.
  dropdowns.selected[ID_KEYBOARD] = sys_failed(layout) ? 0 : (u64)layout;
}

void language_page_build(i64 left, i64) {
  dropdown_row(left, "settings.language.label", ID_LANGUAGE, "settings.language.choices");
  dropdown_row(left, "settings.keyboard.label", ID_KEYBOARD, "settings.keyboard.choices");
  label_create(left, msg_text("settings.language.note1"));
  label_create(left, msg_text("settings.language.note2"));
  button_sized_create(left, msg_text("settings.apply"), ID_LANGUAGE_APPLY, (i64)layout_clamp_width(APPLY_WIDTH),
                      CONTROL_HEIGHT, false);
}

// The keyboard layout is set whatever becomes of the language; the catalogue
// switches only to a language that was stored, and the status comes in it.
void language_apply(i32) {
  const char* code = dropdowns.selected[ID_LANGUAGE] == LANGUAGE_GERMAN ? "de" : "en";
  sys_call(KSYS_KEYMAP, KEYMAP_SET, dropdowns.selected[ID_KEYBOARD]);
  BusResult bus;
  if (language_store(code, &bus)) {
    msg_language_switch(code);
    // Every text composed before the switch follows it: the overview's, and
    // what each page holds.
    overview_texts();
    pages_retext();
    wlib_window_title_store_set((u64)ui_window(), msg_text("settings.title"));
    text_line(overview.status_line, STATUS_LINE_SLOT).key("settings.status.lang_ok").text(code);
  } else {
    // A time-out gets its own message, apart from other failures; either way the catalogue and the
    // page texts stay as they were.
    status_set(bus == BUS_TIMEOUT ? "settings.status.lang_late" : "settings.status.lang_fail");
  }
  trace_state();
}
