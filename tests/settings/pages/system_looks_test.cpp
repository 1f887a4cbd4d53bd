// The looks of the system pages (system settings, rights, audit log, updates,
// information, language, net view and the screen lock of the password page)
// against the host's own settings service: light and dark, wide and narrow.
// Every control lies inside the page's card and on no other control, and
// each page leaves a PNG (build/settings-looks-<page>-<mode>-<width>.png) to
// look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/user/settings/build.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/qexapp/builders.h"
#include "tests/support/page_rig.h"

namespace {

struct Looked {
  SettingsPage page;
  const char* name;
  std::vector<i32> controls;  // in layout order
};

const std::vector<Looked>& looked_pages() {
  static const std::vector<Looked> pages = {
      {PAGE_SYSTEM, "system", {ID_SYSTEM_LIST, ID_SYSTEM_VALUE, ID_SYSTEM_SET, ID_SYSTEM_CONFIRM, ID_SYSTEM_UNDO}},
      {PAGE_RIGHTS,
       "rights",
       {ID_RIGHTS_RULES, ID_RIGHTS_REVOKE, ID_RIGHTS_GRANT, ID_RIGHTS_ACTIVITY, ID_RIGHTS_BLOCK}},
      {PAGE_PROTOCOL, "protocol", {ID_PROTOCOL_LIST, ID_PROTOCOL_REFRESH}},
      {PAGE_UPDATE,
       "update",
       {ID_UPDATE_CHECK, ID_UPDATE_INSTALL, ID_UPDATE_CHANNEL, ID_UPDATE_AUTO, ID_UPDATE_ROLLBACK, ID_UPDATE_CONFIRM,
        ID_UPDATE_SYSTEM_NOTES, ID_UPDATE_SYSTEM_CHECK, ID_UPDATE_SYSTEM_INSTALL}},
      {PAGE_INFO, "info", {ID_INFO_EXPORT}},
      {PAGE_LANGUAGE, "language", {ID_LANGUAGE, ID_KEYBOARD, ID_LANGUAGE_APPLY}},
      {PAGE_NETVIEW,
       "netview",
       {ID_NETVIEW_LIST, ID_NETVIEW_MODE, ID_NETVIEW_APPLY, ID_NETVIEW_FALLBACK, ID_NETVIEW_FALLBACK_APPLY}},
      {PAGE_PASSWORD, "lock", {ID_LOCK_IDLE, ID_LOCK_APPLY}},
  };
  return pages;
}

struct Box {
  i64 x, y, w, h;
};
Box box_of(i64 node) { return {element_x(node), element_y(node), element_width(node), element_height(node)}; }

void expect_laid_out(const Looked& p, const std::string& where) {
  ASSERT_NE(card_left_node, 0u) << where;
  Box card = box_of((i64)card_left_node - 1);
  std::vector<Box> seen;
  for (i32 id : p.controls) {
    i64 node = element_find(id);
    ASSERT_GE(node, 0) << where << " id " << id;
    Box b = box_of(node);
    if (b.x >= UI_NOT_PLACED || b.y >= UI_NOT_PLACED) continue;  // scrolled out of view
    EXPECT_GT(b.w, 0) << where << " id " << id;
    EXPECT_GE(b.x, card.x) << where << " id " << id;
    EXPECT_LE(b.x + b.w, card.x + card.w) << where << " id " << id << " runs past the card";
    for (const Box& o : seen) {
      bool apart = b.x >= o.x + o.w || o.x >= b.x + b.w || b.y >= o.y + o.h || o.y >= b.y + b.h;
      EXPECT_TRUE(apart) << where << " id " << id << " overlaps an earlier control";
    }
    seen.push_back(b);
  }
}

// Nothing is painted between the card's right edge and the window's: a
// table's captions or cells running past its node would show there.
void expect_nothing_right_of_the_card(const PageRig& rig, const std::string& where, uint64_t window_w) {
  Box card = box_of((i64)card_left_node - 1);
  uint32_t bg = rig.pixel((i64)window_w - 2, card.y + 4);
  i64 bottom = card.y + card.h < 600 ? card.y + card.h : 600;
  long ink = 0;
  for (i64 y = card.y + 4; y < bottom; y++)
    for (i64 x = card.x + card.w + 1; x < (i64)window_w - 2; x++) ink += rig.pixel(x, y) != bg;
  EXPECT_EQ(ink, 0) << where << ": pixels painted right of the card";
}

void look_at_every_page(const std::string& mode, uint64_t display_w) {
  PageRig rig("display_width=" + std::to_string(display_w) + "\n");
  rig.root.write("/etc/theme.conf", "scheme=slate\ndark_scheme=midnight\nmode=" + mode + "\nshape=soft\n");
  ASSERT_TRUE(rig.service.start_host()) << "is the service built?";
  ASSERT_TRUE(rig.start());
  for (const Looked& p : looked_pages()) {
    rig.open(p.page);
    std::string width = std::to_string(display_w < 1040 ? display_w - 40 : 1000);
    std::string where = std::string(p.name) + " " + mode + " " + width;
    expect_laid_out(p, where);
    expect_nothing_right_of_the_card(rig, where, display_w < 1040 ? display_w - 40 : 1000);
    rig.png("settings-looks-" + std::string(p.name) + "-" + mode + "-" + width);
  }
}

}  // namespace

PAGE_TEST(SystemLooks, LightWide) { look_at_every_page("light", 1920); }
PAGE_TEST(SystemLooks, DarkWide) { look_at_every_page("dark", 1920); }
PAGE_TEST(SystemLooks, LightNarrow) { look_at_every_page("light", 640); }
PAGE_TEST(SystemLooks, DarkNarrow) { look_at_every_page("dark", 640); }
