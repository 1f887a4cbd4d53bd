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
#include "lib/qex/scene/input/scroll_view.h"
#include "lib/qex/scene/tree/scene.h"
#include "lib/qex/scene/tree/widget.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/roles.h"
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

struct Box {
  double x, y, w, h;
  bool overlaps(const Box& o) const {
    return x + 0.5 < o.x + o.w && o.x + 0.5 < x + w && y + 0.5 < o.y + o.h && o.y + 0.5 < y + h;
  }
};

Box box_of(SceneTree* t, u64 n) { return {scene_x(t, n), scene_y(t, n), scene_width(t, n), scene_height(t, n)}; }

// The controls under a node: what is drawn (texts, widgets, drawn elements),
// not the boxes that only arrange them.
void controls_under(SceneTree* t, u64 node, std::vector<u64>* out) {
  for (u64 c = scene_node(t, node)->first_child; c != SCENE_NONE; c = scene_node(t, c)->next_sibling) {
    SceneNode* n = scene_node(t, c);
    if (n->hidden) continue;
    if (n->first_child != SCENE_NONE)
      controls_under(t, c, out);
    else if (n->kind != SCENE_BOX || n->has_paint_callback || n->widget.type != WIDGET_BOX)
      out->push_back(c);
  }
}

// Every control of the page's cards lies inside its card (within the card's
// padding across) and over no other control.
void expect_controls_placed(const std::string& where) {
  SCOPED_TRACE(where);
  SceneTree* t = ui_scene();
  ASSERT_NE(card_left_node, 0u);
  std::vector<u64> cards = {card_left_node - 1};
  if (card_right_node && card_right_node != card_left_node) cards.push_back(card_right_node - 1);
  double pad = (double)(card_padding_x() * (i64)ui_scale());
  std::vector<std::pair<u64, Box>> seen;
  for (u64 card : cards) {
    Box c = box_of(t, card);
    std::vector<u64> controls;
    controls_under(t, card, &controls);
    EXPECT_FALSE(controls.empty()) << "card " << card;
    for (u64 n : controls) {
      Box b = box_of(t, n);
      if (b.w <= 0 || b.h <= 0) continue;
      u32 id = scene_node(t, n)->id;
      EXPECT_TRUE(b.x + 0.5 >= c.x + pad && b.x + b.w <= c.x + c.w - pad + 0.5 && b.y + 0.5 >= c.y &&
                  b.y + b.h <= c.y + c.h + 0.5)
          << "node " << n << " (id " << id << ") at " << b.x << "," << b.y << " " << b.w << "x" << b.h
          << " outside its card at " << c.x << "," << c.y << " " << c.w << "x" << c.h;
      for (const auto& [o, ob] : seen)
        EXPECT_FALSE(b.overlaps(ob)) << "node " << n << " (id " << id << ") lies over node " << o << " (id "
                                     << scene_node(t, o)->id << ")";
      seen.push_back({n, b});
    }
  }
}

void save_look(const Look& l) {
  PageRig rig;
  if (l.dark) rig.root.write("/etc/theme.conf", "scheme=slate\ndark_scheme=midnight\nmode=dark\nshape=soft\n");
  ASSERT_TRUE(rig.start({"debug"}));
  host_wm_inject_resize(ui_window_handle(), l.w, l.h);
  rig.settle();
  rig.open(l.page);
  rig.png(std::string("look-") + l.name);
  expect_controls_placed(l.name);
  if (l.w < 640) {  // the page scrolls: its lower part too
    scroll_set_offset(&ui_state()->scroll.views[0], 0, 2000);
    ui_request_rebuild();
    rig.settle();
    rig.png(std::string("look-") + l.name + "-down");
    expect_controls_placed(std::string(l.name) + "-down");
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
