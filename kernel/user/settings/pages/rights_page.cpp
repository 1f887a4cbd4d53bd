/*
 * Lays out the rights page from the texts that rights_data.cpp fills, and passes its buttons on to
 * the requests there. Entering the page loads the data, which the layout then reads without asking
 * the service itself. A button runs its action first and loads afterwards.
 */
#include "kernel/user/settings/pages/rights_page.h"

#include "kernel/user/settings/list_widths.h"
#include "kernel/user/settings/pages/rights_data.h"
#include "lib/base/msg.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/table.h"

namespace {

constexpr i64 LIST_HEIGHT = 100;
constexpr i64 ROW_HEIGHT = 22;
constexpr i64 CONTROL_HEIGHT = 28;

void list_build(i64 card, i32 id, const char* text, const char* name, bool message_only) {
  // Six columns match a rule row: id, kind, two more words, access and duration.
  table_create_from_text(card, id, 0, LIST_HEIGHT, 6, text);
  table_set_row_height(id, ROW_HEIGHT);
  if (message_only) {
    list_message_widths_apply(id, single_card_list_room());
  } else {
    list_default_widths_apply(id, single_card_list_room());
  }
  a11y_name_set(id, msg_text(name));
}

void button(i64 card, const char* caption, i32 id) {
  i64 b = button_create(card, msg_text(caption), id);
  element_set_size(b, 0, CONTROL_HEIGHT);
}

}  // namespace

void rights_page_enter(SettingsPage) { rights_page_load(); }

// The selected row must be read before the reload, which refills the ids and names that the row
// number points into. Any id other than revoke and block grants, so only these three buttons may
// be routed here.
void rights_button(i32 id) {
  if (id == ID_RIGHTS_REVOKE) {
    rights_revoke_row(table_selected_row(ID_RIGHTS_RULES));
  } else if (id == ID_RIGHTS_BLOCK) {
    rights_block_row(table_selected_row(ID_RIGHTS_ACTIVITY));
  } else {
    rights_grant_display();
  }
  rights_page_load();
}

void rights_page_build(i64 left, i64) {
  label_create(left, msg_text("settings.rights.title"));
  label_create(left, rights.note);
  // With no rules the table holds just a message, either that there are none or that the service
  // failed, and gets the widths for that.
  list_build(left, ID_RIGHTS_RULES, rights.rules_text, "settings.rights.a11y.rules", rights.rule_count == 0);
  button(left, "settings.rights.revoke", ID_RIGHTS_REVOKE);
  button(left, "settings.rights.quillo", ID_RIGHTS_GRANT);
  label_create(left, msg_text("settings.rights.activity"));
  list_build(left, ID_RIGHTS_ACTIVITY, rights.clients_text, "settings.rights.a11y.clients", false);
  button(left, "settings.rights.block", ID_RIGHTS_BLOCK);
  label_create(left, rights.status);
}
