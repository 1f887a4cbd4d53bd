// The dispatch's classification of element ids and the registry that carries
// the page text fields between the element layer and the page buffers.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/routes.h"
#include "kernel/user/settings/pages/display/display_data.h"
#include "kernel/user/settings/pages/appearance/appearance_data.h"
#include "kernel/user/settings/pages/appearance/taskbar_settings.h"
#include "kernel/user/settings/search.h"
#include "lib/base/text.h"
#include "lib/qexapp/text_entry.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"

TEST(Dispatch, ClassifiesIds) {
  struct Case {
    i64 id;
    DispatchClass cls;
  } cases[] = {
      {ID_NAV_FIRST, DISPATCH_NAV_ROW},
      {ID_NAV_LAST, DISPATCH_NAV_ROW},
      {ID_NAV_LAST + 1, DISPATCH_CLICK},
      {ID_PACKAGE_NAV_FIRST, DISPATCH_PACKAGE_NAV_ROW},
      {ID_PACKAGE_NAV_LAST, DISPATCH_PACKAGE_NAV_ROW},
      {ID_PACKAGE_NAV_LAST + 1, DISPATCH_CLICK},
      {ID_PACKAGE_FIELD_FIRST, DISPATCH_PACKAGE_FIELD},
      {ID_PACKAGE_FIELD_LAST, DISPATCH_PACKAGE_FIELD},
      {ID_PACKAGE_FIELD_LAST + 1, DISPATCH_CLICK},
      {ID_THEME_MODE, DISPATCH_DROPDOWN},
      {ID_TRANSPARENCY, DISPATCH_DROPDOWN},
      {ID_PROFILE_MAINS, DISPATCH_DROPDOWN},
      {ID_RADIUS_SLIDER, DISPATCH_SLIDER},
      {ID_STANDBY_MAINS, DISPATCH_SLIDER},
      {ID_PRESET_TILE_FIRST, DISPATCH_PRESET_TILE},
      {ID_PRESET_TILE_LAST, DISPATCH_PRESET_TILE},
      {UI_STEP_POPUP_CHOICE, DISPATCH_POPUP_CHOICE},
      {UI_STEP_SECONDARY_PRESS, DISPATCH_CLICK},
      {UI_STEP_DROP, DISPATCH_CLICK},
      {ID_APPLY_LOOK, DISPATCH_CLICK},
      {ID_SHADOW_SWITCH, DISPATCH_CLICK},
      {ID_APP_FIRST, DISPATCH_CLICK},
  };
  for (const Case& c : cases) EXPECT_EQ(dispatch_classify(c.id), c.cls) << c.id;
}

// A route is reachable only when the dispatch puts its ids in the route's
// class: a click route on a dropdown's id, say, would never run.
TEST(Dispatch, EveryRouteLiesInItsClass) {
  for (const ClickRoute& r : routes()) {
    DispatchClass want = r.kind == ROUTE_CLICK          ? DISPATCH_CLICK
                         : r.kind == ROUTE_SLIDER       ? DISPATCH_SLIDER
                         : r.kind == ROUTE_CHOICE       ? DISPATCH_DROPDOWN
                         : r.kind == ROUTE_PRESET_TILE  ? DISPATCH_PRESET_TILE
                                                        : DISPATCH_PACKAGE_FIELD;
    ASSERT_LE(r.first, r.last);
    for (i64 id = r.first; id <= r.last; id++) EXPECT_EQ(dispatch_classify(id), want) << id;
  }
}

// Ids that act on one page only: 97 is the accounts page's device login and
// the appearance page's shadow switch, which has no action; the apps page's
// ids act only there.
TEST(Dispatch, PageBoundRoutes) {
  EXPECT_NE(route_find(ROUTE_CLICK, ID_ACCOUNT_DEVICE_LOGIN, PAGE_ACCOUNTS), nullptr);
  EXPECT_EQ(route_find(ROUTE_CLICK, ID_SHADOW_SWITCH, PAGE_APPEARANCE), nullptr);
  for (i32 id : {ID_APP_FIRST, ID_APPS_BACK, ID_APP_NOTIFY, ID_APPS_LAST}) {
    EXPECT_NE(route_find(ROUTE_CLICK, id, PAGE_APPS), nullptr) << id;
    EXPECT_EQ(route_find(ROUTE_CLICK, id, PAGE_POWER), nullptr) << id;
  }
  EXPECT_EQ(route_find(ROUTE_CLICK, ID_APPS_LAST + 1, PAGE_APPS), nullptr);
  EXPECT_NE(route_find(ROUTE_CLICK, ID_ACCOUNT_BOOKING, PAGE_POWER), nullptr);
}

TEST(FieldRegistry, PullsAndPushesThePageBuffers) {
  ui_reset_for_tests();
  field_registry = TextFieldRegistry{};
  search_text[0] = 0;
  text_append(taskbar_size_text, 0, "28");
  field_registry_init();
  EXPECT_EQ(field_registry.count, 23u);
  EXPECT_EQ(field_registry.ids[0], (u64)ID_SEARCH);
  EXPECT_EQ(field_registry.ids[22], (u64)ID_ACCOUNT_TENANT);
  ASSERT_NE(text_field_text(ID_TASKBAR_SIZE), nullptr);
  EXPECT_STREQ(text_field_text(ID_TASKBAR_SIZE), "28");
  // A text longer than its page buffer is cut, at a character boundary.
  text_field_set_text(ID_TASKBAR_SIZE, "12345678901234567890");
  text_field_set_text(ID_CUSTOM_DEPTH, "12\xC3\xA4");  // the buffer holds 3 bytes: "12" and half of the character
  field_registry_pull();
  EXPECT_STREQ(taskbar_size_text, "1234567");
  EXPECT_STREQ(mode_depth_text, "12");  // not "12\xC3"
  // Buffers an action changed reach the element layer.
  str_copy_bounded(accent_text, "2e9e5b", ACCENT_TEXT_CAP);
  field_registry_push();
  EXPECT_STREQ(text_field_text(ID_ACCENT_FIELD), "2e9e5b");
  EXPECT_STREQ(text_field_text(ID_TASKBAR_SIZE), "1234567");
  // Registering beyond the capacity is ignored.
  char extra[4];
  field_registry_add(1, extra, 4);
  field_registry_add(2, extra, 4);
  EXPECT_EQ(field_registry.count, FIELD_REGISTRY_MAX);
  field_registry = TextFieldRegistry{};
  str_copy_bounded(taskbar_size_text, "28", TASKBAR_SIZE_CAP);
  accent_text[0] = mode_depth_text[0] = 0;
  ui_reset_for_tests();
}
