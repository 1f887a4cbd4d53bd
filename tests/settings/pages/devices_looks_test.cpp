// How the display, mouse, power, network and time pages look: each page light
// and dark, in the wide window, one of two narrower cards and a narrow one,
// saved as PNGs, with every control of the page placed inside its card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/roles.h"
#include "lib/qexapp/ui_state.h"
#include "tests/support/page_rig.h"

namespace {

// One row drives six runs of the test below, two themes by three windows. Each run opens the page
// in its own rig, saves a picture, then looks up the listed controls and compares their boxes with
// those of the cards.
struct Look {
  SettingsPage page;
  const char* name;
  // Only ids listed here are checked, so a control added to a page needs its id added too.
  std::vector<i32> controls;
};

const Look LOOKS[] = {
    {PAGE_DISPLAY, "display",
     {ID_DISPLAY_MODES, ID_DISPLAY_SCALE, ID_DISPLAY_ROTATION, ID_DISPLAY_BRIGHTNESS, ID_DISPLAY_BRIGHTNESS_2,
      ID_DISPLAY_GAMMA, ID_DISPLAY_SATURATION, ID_DISPLAY_APPLY, ID_DISPLAY_KEEP, ID_DISPLAY_REVERT, ID_CUSTOM_WIDTH,
      ID_CUSTOM_HEIGHT, ID_CUSTOM_DEPTH, ID_CUSTOM_SET, ID_CUSTOM_CHECK}},
    {PAGE_TIME, "time", {ID_TIME_REGION, ID_TIME_ZONE, ID_TIME_APPLY}},
    {PAGE_NETWORK, "network",
     {ID_ADDRESS_MODE, ID_ADDRESS, ID_MASK, ID_GATEWAY, ID_NET_PROGRAMS, ID_NET_CONNECTIONS, ID_ADDRESS_APPLY,
      ID_ADDRESS_CONFIRM}},
    {PAGE_MOUSE, "mouse", {ID_MOUSE_SPEED, ID_MOUSE_ACCEL, ID_MOUSE_NATURAL, ID_MOUSE_GESTURES, ID_MOUSE_FPS}},
    {PAGE_POWER, "power",
     {ID_LID_BATTERY, ID_SCREEN_OFF_BATTERY, ID_STANDBY_BATTERY, ID_PROFILE_BATTERY, ID_LID_MAINS,
      ID_SCREEN_OFF_MAINS, ID_STANDBY_MAINS, ID_PROFILE_MAINS}},
};

}  // namespace

TEST(DevicePagesLook, LightAndDarkWideAndNarrow) {
  struct Window {
    const char* name;
    const char* conf;
  } windows[] = {{"wide", ""}, {"medium", "display_width=840\n"}, {"narrow", "display_width=640\n"}};
  for (const Look& look : LOOKS) {
    for (const char* mode : {"light", "dark"}) {
      for (const Window& win : windows) {
        // The name joins page, theme and window, as in "devices-display-dark-narrow", so none of
        // the 30 pictures overwrites another.
        std::string png = std::string("devices-") + look.name + "-" + mode + "-" + win.name;
        SCOPED_TRACE(png);
        page_rig_isolated([&] {
          PageRig rig(win.conf);
          std::string theme = rig.root.read("/etc/theme.conf");
          // The 9 is the length of "mode=auto"; without that text in the file, replace throws. The
          // theme is written before the page opens.
          theme.replace(theme.find("mode=auto"), 9, std::string("mode=") + mode);
          rig.root.write("/etc/theme.conf", theme);
          rig.open(look.page);
          rig.png(png);
          // Every control is placed within its card and within the window.
          i64 left = (i64)card_left_node - 1, right = card_right_node ? (i64)card_right_node - 1 : left;
          for (i32 id : look.controls) {
            i64 n = element_find(id);
            // A failed ASSERT leaves only this lambda: the run's remaining controls go unchecked,
            // while the loops go on.
            ASSERT_GE(n, 0) << id;
            i64 x = element_x(n), y = element_y(n), w = element_width(n), h = element_height(n);
            ASSERT_NE(x, UI_NOT_PLACED) << id;
            // The padding is multiplied by the scale before it is compared with element positions;
            // it narrows the card at the sides only, not at top and bottom.
            i64 pad = card_padding_x() * (i64)ui_scale();
            auto inside = [&](i64 card) {
              return x >= element_x(card) + pad && x + w <= element_x(card) + element_width(card) - pad &&
                     y >= element_y(card) && y + h <= element_y(card) + element_height(card);
            };
            // Card nodes are stored plus one, with 0 for no right card; then right equals left and
            // both tests ask about the same card.
            EXPECT_TRUE(inside(left) || inside(right)) << "control " << id << " x=" << x << " y=" << y << " w=" << w
                                                       << " h=" << h;
            // A box of zero size could still pass the test above.
            EXPECT_GT(w, 0) << id;
            EXPECT_GT(h, 0) << id;
          }
        });
      }
    }
  }
}
