/*
 * Lays out the update page and turns its buttons into requests to the settings service. Entering
 * the page and pressing a button both end in update_pages_refresh, which loads the states and then
 * asks for a rebuild. The layout therefore sends no request of its own: it shows what update_page
 * and system_bus hold at that moment.
 */
#include "kernel/user/settings/pages/update_page.h"

#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/pages/update_data.h"
#include "lib/base/msg.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/ui_tree.h"

namespace {

constexpr i64 CONTROL_HEIGHT = 28;
constexpr u64 BUTTON_WIDTH = 260;
constexpr i64 NOTES_HEIGHT = 96;
constexpr u64 BUTTONS_PER_ROW = 2;
constexpr i64 BUTTON_GAP = 8;

// A one-line command of a button, with its detail: the command less "call ".
struct UpdateCommand {
  i32 id;
  const char* command;
};
// The channel, automatic-update and confirm buttons are missing here because update_button handles
// them before it searches this table.
constexpr UpdateCommand COMMANDS[] = {
    {ID_UPDATE_CHECK, "call settings.update.check"},
    {ID_UPDATE_INSTALL, "call settings.update.install"},
    {ID_UPDATE_ROLLBACK, "call settings.update.rollback"},
    {ID_UPDATE_SYSTEM_CHECK, "call settings.update.syscheck"},
    {ID_UPDATE_SYSTEM_INSTALL, "call settings.update.sysinstall"},
};
// Skipping five characters turns "call settings.update.check" into "settings.update.check", so a
// command in the table must begin with exactly this prefix.
constexpr u64 CALL_PREFIX = 5;  // "call "

struct Caption {
  i32 id;
  const char* key;
};
// The order is the order on the page: six entries make three rows of two.
constexpr Caption APP_BUTTONS[] = {
    {ID_UPDATE_CHECK, "settings.upd.bchk"},  {ID_UPDATE_INSTALL, "settings.upd.binst"},
    {ID_UPDATE_CHANNEL, "settings.upd.bchan"}, {ID_UPDATE_AUTO, "settings.upd.bauto"},
    {ID_UPDATE_ROLLBACK, "settings.upd.brb"}, {ID_UPDATE_CONFIRM, "settings.upd.bconf"},
};
constexpr Caption SYSTEM_BUTTONS[] = {
    {ID_UPDATE_SYSTEM_CHECK, "settings.upd.sys.bchk"},
    {ID_UPDATE_SYSTEM_INSTALL, "settings.upd.sys.binst"},
};

// Two to a row: the buttons keep their width, and the page its height
// within the window.
void buttons(i64 card, const Caption* captions, u64 n) {
  i64 width = (i64)layout_fit_width(layout_clamp_width(BUTTON_WIDTH), BUTTONS_PER_ROW, BUTTON_GAP);
  i64 row = -1;
  for (u64 i = 0; i < n; i++) {
    // Indexes 0, 2 and 4 open a new row, and index 0 replaces the -1 before a button uses it. With
    // an odd count the last button has a row to itself.
    if (i % BUTTONS_PER_ROW == 0) {
      row = row_create(card);
      element_set_gap(row, BUTTON_GAP);
    }
    i64 b = button_create(row, msg_text(captions[i].key), captions[i].id);
    element_set_size(b, width, CONTROL_HEIGHT);
  }
}

}  // namespace

void update_pages_refresh() {
  // Loading comes first, or the rebuild could show the previous state.
  update_statuses_load();
  ui_request_rebuild();
}

// The outcome of the last request stays in the bus status line until the
// page is entered again.
void update_page_enter(SettingsPage) {
  // Cleared before the refresh, so a failed load or a new request is not mixed with the outcome
  // from an earlier visit.
  system_bus.status[0] = 0;
  system_bus.status_key = nullptr;
  update_pages_refresh();
}

void update_button(i32 id) {
  if (id == ID_UPDATE_CHANNEL) {
    update_setting_toggle(UPDATE_TOGGLE_CHANNEL);
  } else if (id == ID_UPDATE_AUTO) {
    update_setting_toggle(UPDATE_TOGGLE_AUTO);
  } else if (id == ID_UPDATE_CONFIRM) {
    bus_confirm_pending();
  } else {
    // An id without an entry sends nothing; the refresh below still runs.
    for (const UpdateCommand& c : COMMANDS)
      if (c.id == id) bus_send_command(c.command, c.command + CALL_PREFIX);
  }
  update_pages_refresh();
}

void update_page_build(i64 left, i64) {
  const UpdatePage& u = update_page;
  label_create(left, msg_text("settings.upd.title"));
  label_create(left, msg_text("settings.upd.note"));
  label_create(left, u.version_line);
  label_create(left, u.check_line);
  label_create(left, u.phase_line);
  buttons(left, APP_BUTTONS, sizeof APP_BUTTONS / sizeof APP_BUTTONS[0]);
  // Buttons of both halves report in this one line, so a system request's outcome appears here
  // too, above the system part.
  label_create(left, system_bus.status);
  label_create(left, msg_text("settings.upd.sys.title"));
  label_create(left, u.sys_version_line);
  label_create(left, u.sys_phase_line);
  label_create(left, msg_text("settings.upd.sys.notes"));
  table_create_from_lines(left, ID_UPDATE_SYSTEM_NOTES, 0, NOTES_HEIGHT, 1, u.sys_notes);
  a11y_name_set(ID_UPDATE_SYSTEM_NOTES, msg_text("settings.upd.a11y.notes"));
  buttons(left, SYSTEM_BUTTONS, sizeof SYSTEM_BUTTONS / sizeof SYSTEM_BUTTONS[0]);
}
