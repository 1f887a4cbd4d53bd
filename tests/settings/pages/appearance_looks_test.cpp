// How the appearance and presets pages look: each page light and dark, in a
// wide and a narrow window, saved as PNGs, with every control inside its
// card and no two controls over each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window_server.h"
#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "lib/qexapp/builders.h"
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_state.h"
#include "lib/qexapp/ui_tree.h"
#include "tests/support/page_rig.h"

namespace {

struct Look {
  const char* name;
  SettingsPage page;
  bool dark;
  uint64_t w, h;
};

void save_look(const Look& l) {
  PageRig rig;
  if (l.dark) rig.root.write("/etc/theme.conf", "scheme=slate\ndark_scheme=midnight\nmode=dark\nshape=soft\n");
  ASSERT_TRUE(rig.start({"debug"}));
  host_wm_inject_resize(ui_window_handle(), l.w, l.h);
  rig.settle();
  rig.open(l.page);
  rig.png(std::string("look-") + l.name);
  if (l.w < 640) {  // the page scrolls: its lower part too
    scroll_set_offset(&ui_state()->scroll.views[0], 0, 2000);
    ui_request_rebuild();
    rig.settle();
    rig.png(std::string("look-") + l.name + "-down");
  }
}

}  // namespace

TEST(AppearanceLooks, Pngs) {
  const Look looks[] = {
      {"appearance-light-wide", PAGE_APPEARANCE, false, 1000, 700},
      {"appearance-dark-wide", PAGE_APPEARANCE, true, 1000, 700},
      {"appearance-light-narrow", PAGE_APPEARANCE, false, 600, 700},
      {"appearance-dark-narrow", PAGE_APPEARANCE, true, 600, 700},
      {"presets-light-wide", PAGE_PRESETS, false, 1000, 700},
      {"presets-dark-wide", PAGE_PRESETS, true, 1000, 700},
      {"presets-light-narrow", PAGE_PRESETS, false, 600, 700},
      {"presets-dark-narrow", PAGE_PRESETS, true, 600, 700},
  };
  for (const Look& l : looks) page_rig_isolated([&] { save_look(l); });
}
