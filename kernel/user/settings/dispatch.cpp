/*
 * Sends one activated element id to its action. The id is first sorted into a class by range or by
 * set, and the class then picks a direct call or a route. Fields are pulled before the action
 * because it reads the page buffers, and pushed after it so that its changes reach the screen.
 */
#include "kernel/user/settings/dispatch.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/main_loop.h"
#include "kernel/user/settings/page_entry.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/routes.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"

DispatchClass dispatch_classify(i64 id) {
  if (id >= ID_NAV_FIRST && id <= ID_NAV_LAST) return DISPATCH_NAV_ROW;
  if (id >= ID_PACKAGE_NAV_FIRST && id <= ID_PACKAGE_NAV_LAST) return DISPATCH_PACKAGE_NAV_ROW;
  if (id >= ID_PACKAGE_FIELD_FIRST && id <= ID_PACKAGE_FIELD_LAST) return DISPATCH_PACKAGE_FIELD;
  // The sign is tested before the cast, since a negative id would become a huge unsigned one.
  if (id > 0 && dropdown_ids_contain((u64)id)) return DISPATCH_DROPDOWN;
  if (id > 0 && slider_ids_contain((u64)id)) return DISPATCH_SLIDER;
  if (id >= ID_PRESET_TILE_FIRST && id <= ID_PRESET_TILE_LAST) return DISPATCH_PRESET_TILE;
  if (id == UI_STEP_POPUP_CHOICE) return DISPATCH_POPUP_CHOICE;
  return DISPATCH_CLICK;
}

void dispatch(i64 id) {
  field_registry_pull();
  switch (dispatch_classify(id)) {
    case DISPATCH_NAV_ROW:
      page_choose((SettingsPage)(id - ID_NAV_FIRST));
      break;
    case DISPATCH_PACKAGE_NAV_ROW: {
      SettingsPage p = page_of_nav_id((u64)id);
      if (p != PAGE_NONE) page_choose(p);
      break;
    }
    case DISPATCH_DROPDOWN:
      dropdown_open((u64)id);
      break;
    case DISPATCH_POPUP_CHOICE: {
      u64 dropdown = dropdown_choice_take();
      // The route gets the dropdown's id, not the chosen index, which dropdown_choice_take has
      // already stored as the selection.
      if (dropdown != DROPDOWN_NO_CHOICE) route_run(ROUTE_CHOICE, (i64)dropdown);
      break;
    }
    case DISPATCH_PACKAGE_FIELD:
      route_run(ROUTE_PACKAGE_FIELD, id);
      break;
    case DISPATCH_SLIDER:
      route_run(ROUTE_SLIDER, id);
      break;
    case DISPATCH_PRESET_TILE:
      route_run(ROUTE_PRESET_TILE, id);
      break;
    case DISPATCH_CLICK:
      route_run(ROUTE_CLICK, id);
      break;
  }
  field_registry_push();
  ui_request_rebuild();
  trace_pending = 1;
}
