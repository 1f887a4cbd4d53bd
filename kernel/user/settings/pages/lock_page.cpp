#include "kernel/user/settings/pages/lock_page.h"

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/layout.h"
#include "kernel/user/settings/overview_texts.h"
#include "kernel/user/settings/pages/lock_idle.h"
#include "lib/base/msg.h"
#include "lib/qexapp/a11y_nodes.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/controls.h"

namespace {

constexpr i64 CONTROL_HEIGHT = 28;
constexpr u64 APPLY_WIDTH = 160;

// A refusal and a confirmation the page does not pursue both leave the time
// unsaved.
constexpr StoreStatusKeys STATUS = {"settings.lock.saved", "settings.lock.fail",        "settings.lock.fail",
                                    "settings.lock.fail",  "settings.lock.unconfirmed", "settings.lock.toolarge"};

}  // namespace

void lock_section_build(i64 card) {
  label_create(card, msg_text("settings.lock.label"));
  i64 dropdown = dropdown_create(card, dropdown_caption(ID_LOCK_IDLE, msg_text("settings.lock.choices")), ID_LOCK_IDLE);
  element_set_size(dropdown, 0, CONTROL_HEIGHT);
  a11y_name_set(ID_LOCK_IDLE, msg_text("settings.lock.label"));
  button_sized_create(card, msg_text("settings.lock.apply"), ID_LOCK_APPLY, (i64)layout_clamp_width(APPLY_WIDTH),
                      CONTROL_HEIGHT, false);
}

// A time that was not stored says so; the state trace is not written here.
void lock_apply(i32) {
  StoreOutcome o = lock_idle_store(lock_choice_seconds(dropdowns.selected[ID_LOCK_IDLE]));
  status_set(settings_store_status(o, STATUS));
}

void lock_section_enter(SettingsPage) {
  BusResult r;
  dropdowns.selected[ID_LOCK_IDLE] = lock_idle_load(&r);
  if (r == BUS_TIMEOUT) status_set("settings.bus.unread");
}
