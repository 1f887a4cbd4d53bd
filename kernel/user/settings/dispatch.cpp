#include "kernel/user/settings/dispatch.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/appearance/appearance_page.h"
#include "kernel/user/settings/shell_traces.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/pages/time_page.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"

namespace {

constexpr u64 DROPDOWN_TASKBAR_EDGE = 12;
constexpr u64 DROPDOWN_TRANSPARENCY = 118;
constexpr u64 TASKBAR_SIZE_FIELD = 13;

void popup_choice() {
  u64 id = dropdowns.open_id;
  u64 taken = popup_menu_take_choice();
  if (taken == 0 || !dropdown_ids_contain(id)) return;
  u64 choice = taken - 1;
  dropdowns.selected[id] = choice;
  if (id == DD_TIME_REGION) dropdowns.selected[DD_TIME_ZONE] = 0;
  if (id == DROPDOWN_TASKBAR_EDGE) {
    taskbar.edge = choice;
    taskbar_size_field_refresh();
    text_field_set_text((ElementId)TASKBAR_SIZE_FIELD, taskbar_size_text);
  }
  trace_menu_took(id, choice);
  if (id == DROPDOWN_TRANSPARENCY) theme_apply(choice);
  // The power page's lid actions and profiles store their choice with the
  // power page's actions.
}

}  // namespace

DispatchClass dispatch_classify(i64 id) {
  if (id >= (i64)NAV_ID_FIRST && id <= (i64)NAV_ID_LAST) return DISPATCH_NAV_ROW;
  if (id >= (i64)NAV_ID_PACKAGE_FIRST && id <= (i64)NAV_ID_PACKAGE_LAST) return DISPATCH_PACKAGE_NAV_ROW;
  if (id >= (i64)ID_PACKAGE_FIELD_FIRST && id <= (i64)ID_PACKAGE_FIELD_LAST) return DISPATCH_PACKAGE_FIELD;
  if (id > 0 && dropdown_ids_contain((u64)id)) return DISPATCH_DROPDOWN;
  if (id > 0 && slider_ids_contain((u64)id)) return DISPATCH_SLIDER;
  if (id >= (i64)ID_PRESET_TILE_FIRST && id <= (i64)ID_PRESET_TILE_LAST) return DISPATCH_PRESET_TILE;
  if (id == UI_STEP_POPUP_CHOICE) return DISPATCH_POPUP_CHOICE;
  return DISPATCH_CLICK;
}

void dispatch(i64 id) {
  field_registry_pull();
  switch (dispatch_classify(id)) {
    case DISPATCH_NAV_ROW:
      page_choose((SettingsPage)(id - (i64)NAV_ID_FIRST));
      break;
    case DISPATCH_PACKAGE_NAV_ROW: {
      SettingsPage p = page_of_nav_id((u64)id);
      if (p != PAGE_NONE) page_choose(p);
      break;
    }
    case DISPATCH_DROPDOWN:
      dropdown_open((u64)id);
      break;
    case DISPATCH_POPUP_CHOICE:
      popup_choice();
      break;
    case DISPATCH_PACKAGE_FIELD:
    case DISPATCH_SLIDER:
    case DISPATCH_PRESET_TILE:
    case DISPATCH_CLICK:
      // The page actions come with their pages; until then the id runs only
      // the bracket.
      break;
  }
  field_registry_push();
  ui_request_rebuild();
  trace_pending = 1;
}
