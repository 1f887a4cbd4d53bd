/*
 * Shows the log as one table in the left card, with a refresh button and a summary line below.
 * Entering the page and pressing refresh both run protocol_page_load, and the layout then reads
 * its results from the shared protocol record.
 */
#include "kernel/user/settings/pages/protocol_page.h"

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/list_widths.h"
#include "kernel/user/settings/pages/audit_log.h"
#include "lib/base/msg.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/table.h"

namespace {

constexpr i64 LIST_HEIGHT = 300;
constexpr i64 ROW_HEIGHT = 22;
constexpr i64 CONTROL_HEIGHT = 28;

}  // namespace

void protocol_page_enter(SettingsPage) { protocol_page_load(); }

void protocol_refresh(i32) { protocol_page_load(); }

void protocol_page_build(i64 left, i64) {
  label_create(left, msg_text("settings.log.title"));
  label_create(left, msg_text("settings.log.note"));
  table_create_from_text(left, ID_PROTOCOL_LIST, 0, LIST_HEIGHT, 6, protocol.log_text);
  table_set_row_height(ID_PROTOCOL_LIST, ROW_HEIGHT);
  // The widths are chosen while the page is built, so rows must be current by then; with no rows
  // the message widths replace the default ones.
  if (protocol.rows == 0) {
    list_message_widths_apply(ID_PROTOCOL_LIST, single_card_list_room());
  } else {
    list_default_widths_apply(ID_PROTOCOL_LIST, single_card_list_room());
  }
  a11y_name_set(ID_PROTOCOL_LIST, msg_text("settings.log.a11y.list"));
  i64 b = button_create(left, msg_text("settings.log.refresh"), ID_PROTOCOL_REFRESH);
  element_set_size(b, 0, CONTROL_HEIGHT);
  label_create(left, protocol.summary);
}
