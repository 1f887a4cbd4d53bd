// The dispatch's classification of element ids and the registry that carries
// the page text fields between the element layer and the page buffers.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dispatch.h"
#include "kernel/user/settings/dropdowns.h"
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
      {150, DISPATCH_NAV_ROW},        {168, DISPATCH_NAV_ROW},        {169, DISPATCH_CLICK},
      {600, DISPATCH_PACKAGE_NAV_ROW}, {607, DISPATCH_PACKAGE_NAV_ROW}, {608, DISPATCH_CLICK},
      {620, DISPATCH_PACKAGE_FIELD},  {859, DISPATCH_PACKAGE_FIELD},  {860, DISPATCH_CLICK},
      {2, DISPATCH_DROPDOWN},         {118, DISPATCH_DROPDOWN},       {106, DISPATCH_DROPDOWN},
      {17, DISPATCH_SLIDER},          {114, DISPATCH_SLIDER},         {170, DISPATCH_PRESET_TILE},
      {179, DISPATCH_PRESET_TILE},    {-2, DISPATCH_POPUP_CHOICE},    {-4, DISPATCH_CLICK},
      {-6, DISPATCH_CLICK},           {8, DISPATCH_CLICK},            {97, DISPATCH_CLICK},
      {400, DISPATCH_CLICK},
  };
  for (const Case& c : cases) EXPECT_EQ(dispatch_classify(c.id), c.cls) << c.id;
}

TEST(FieldRegistry, PullsAndPushesThePageBuffers) {
  ui_reset_for_tests();
  field_registry = TextFieldRegistry{};
  search_text[0] = 0;
  text_append(taskbar_size_text, 0, "28");
  field_registry_init();
  EXPECT_EQ(field_registry.count, 23u);
  EXPECT_EQ(field_registry.ids[0], 98u);
  EXPECT_EQ(field_registry.ids[22], 96u);
  ASSERT_NE(text_field_text(13), nullptr);
  EXPECT_STREQ(text_field_text(13), "28");
  // A text longer than its page buffer is cut, at a character boundary.
  text_field_set_text(13, "12345678901234567890");
  text_field_set_text(61, "12\xC3\xA4");  // the buffer holds 3 bytes: "12" and half of the character
  field_registry_pull();
  EXPECT_STREQ(taskbar_size_text, "1234567");
  EXPECT_STREQ(mode_depth_text, "12");  // not "12\xC3"
  // Buffers an action changed reach the element layer.
  str_copy_bounded(accent_text, "2e9e5b", ACCENT_TEXT_CAP);
  field_registry_push();
  EXPECT_STREQ(text_field_text(7), "2e9e5b");
  EXPECT_STREQ(text_field_text(13), "1234567");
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
