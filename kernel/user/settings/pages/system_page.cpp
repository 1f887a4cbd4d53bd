/*
 * Shows the settings service's keys as a list and turns the buttons into requests on the selected
 * key. Entering and the tick share one record through which the list is loaded. The buttons act
 * through the functions of bus_requests.h, and system_button then reloads the list. The layout
 * draws on the same system_bus texts that the loads refill.
 */
#include "kernel/user/settings/pages/system_page.h"

#include <initializer_list>

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/list_widths.h"
#include "kernel/user/settings/pages/in_force_page.h"
#include "lib/base/msg.h"
#include "lib/base/print.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/table.h"
#include "lib/qexapp/text_entry.h"

namespace {

constexpr i64 LIST_HEIGHT = 214;
constexpr i64 ROW_HEIGHT = 22;
constexpr i64 CONTROL_HEIGHT = 28;
constexpr u64 VALUE_WIDTH = 260;

// Has to be the same record in enter and tick: the load that entering puts off is carried out by
// the tick.
InForceLater g_later;

BusResult list_load() {
  system_page_load();
  return BUS_OK;  // a slow or absent service is said in the list itself
}

}  // namespace

// The list last read shows at once; the service is asked for the keys once
// that frame is drawn (before it, the first time).
void system_page_enter(SettingsPage) { in_force_enter_record(&g_later, list_load); }

void system_page_tick() {
  // The text handed over is the one that list_load refills and the layout shows.
  in_force_tick_record(&g_later, list_load, system_bus.list_text, sizeof system_bus.list_text);
}

// Written whether or not the UI trace is on, in three pieces.
void system_trace_row_height() {
  print_str("settings: rowh=");
  print_int((i64)table_row_height(ID_SYSTEM_LIST));
  print_newline();
}

// A key too long for its slot also gives false, so a caller cannot tell it from a missing
// selection; bus_set_picked does tell them apart.
bool system_page_picked_key(char key[BUS_KEY_SLOT]) {
  return system_key_at(table_selected_row(ID_SYSTEM_LIST), key) == BUS_KEY_PICKED;
}

// A value is sent only for a key that was copied whole. The other two cases set a status and send
// nothing.
void bus_set_picked() {
  char key[BUS_KEY_SLOT];
  switch (system_key_at(table_selected_row(ID_SYSTEM_LIST), key)) {
    case BUS_KEY_PICKED:
      bus_set_value(key, bus_value_text);
      break;
    case BUS_KEY_TOO_LONG:
      bus_status_set("settings.bus.toolong", nullptr);
      break;
    case BUS_KEY_NONE:
      bus_status_set("settings.bus.pick", nullptr);
      break;
  }
}

// Any id other than set and confirm undoes, so only the three buttons may be routed here.
void system_button(i32 id) {
  if (id == ID_SYSTEM_SET) {
    bus_set_picked();
  } else if (id == ID_SYSTEM_CONFIRM) {
    bus_confirm_pending();
  } else {
    bus_undo();
  }
  // The row is noted before the reload and selected again by its number, so the selection keeps
  // its position in the list.
  i64 row = table_selected_row(ID_SYSTEM_LIST);
  system_page_load();
  table_select_row(ID_SYSTEM_LIST, row);
}

void system_page_build(i64 left, i64) {
  label_create(left, msg_text("settings.bus.title"));
  label_create(left, msg_text("settings.bus.note"));
  table_create_from_text(left, ID_SYSTEM_LIST, 0, LIST_HEIGHT, 4, system_bus.list_text);
  table_set_row_height(ID_SYSTEM_LIST, ROW_HEIGHT);
  // Without keys the list holds a message, such as that of a slow or absent service, and gets the
  // widths for that.
  if (system_bus.key_count == 0) {
    list_message_widths_apply(ID_SYSTEM_LIST, single_card_list_room());
  } else {
    list_default_widths_apply(ID_SYSTEM_LIST, single_card_list_room());
  }
  a11y_name_set(ID_SYSTEM_LIST, msg_text("settings.bus.a11y.list"));
  label_create(left, msg_text("settings.bus.value"));
  // The field is created on bus_value_text, the text that bus_set_picked sends as the new value.
  text_field_sized_create(left, ID_SYSTEM_VALUE, bus_value_text, (i64)layout_clamp_width(VALUE_WIDTH), CONTROL_HEIGHT);
  a11y_name_set(ID_SYSTEM_VALUE, msg_text("settings.bus.a11y.value"));
  // The order here is the order of the buttons on the page; an id added to it would get the undo
  // caption unless the choice below is extended too.
  for (i32 id : {ID_SYSTEM_SET, ID_SYSTEM_CONFIRM, ID_SYSTEM_UNDO}) {
    const char* caption = id == ID_SYSTEM_SET ? "settings.bus.set" : id == ID_SYSTEM_CONFIRM ? "settings.bus.confirm"
                                                                                           : "settings.bus.undo";
    i64 b = button_create(left, msg_text(caption), id);
    element_set_size(b, 0, CONTROL_HEIGHT);
  }
  label_create(left, system_bus.status);
}
