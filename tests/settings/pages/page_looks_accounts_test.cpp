// How the accounts, password and package pages look, light and dark, wide
// and narrow (the accounts page with a device code in its status): each is saved as a PNG (build/looks-<page>-<mode>-<width>.png)
// and its controls must lie inside the window, apart from one another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window_server.h"
#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/accounts/accounts_data.h"
#include "kernel/user/settings/pages/package/package_data.h"
#include "lib/qexapp/builders.h"
#include "lib/qexapp/canvas_host.h"
#include "lib/qexapp/ui_tree.h"
#include "lib/settingsman/manifest.h"
#include "tests/support/page_rig.h"

namespace {

// Runs four settings pages through two colour modes and two window widths, sixteen runs in all,
// each with its own rig. A run writes its files, starts the rig, resizes if needed, opens the page
// and saves a picture. The page's ids are then turned into boxes read from the live element tree,
// so measuring has to follow the last settle. The boxes are checked for count, horizontal bounds
// and minimum size, then pairwise for overlap.
struct Box {
  i32 id;
  int64_t x, y, w, h;
};

// An id without an element is skipped silently, so the result can be shorter than the input; the
// caller's count check is what notices a missing control.
std::vector<Box> boxes(const std::vector<i32>& ids) {
  std::vector<Box> out;
  for (i32 id : ids) {
    i64 n = element_find(id);
    if (n >= 0) out.push_back({id, element_x(n), element_y(n), element_width(n), element_height(n)});
  }
  return out;
}

// Any page other than accounts and password falls through to the package field range, last id
// included.
std::vector<i32> page_ids(SettingsPage page) {
  if (page == PAGE_ACCOUNTS)
    return {ID_ACCOUNT_PROVIDER, ID_ACCOUNT_TARGET, ID_ACCOUNT_CERTNAME, ID_ACCOUNT_LOGIN, ID_ACCOUNT_MFA,
            ID_ACCOUNT_ADD,      ID_ACCOUNT_DEVICE_LOGIN, ID_ACCOUNT_BOOKING, ID_ACCOUNT_LIST, ID_ACCOUNT_SIGN_OUT,
            ID_ACCOUNT_PASSWORD, ID_ACCOUNT_TENANT};
  if (page == PAGE_PASSWORD)
    return {ID_PASSWORD_NEW, ID_PASSWORD_AGAIN, ID_PASSWORD_SET, ID_PIN_OLD, ID_PIN_NEW,
            ID_PIN_SET,      ID_PIN_REMOVE,     ID_LOCK_IDLE,    ID_LOCK_APPLY};
  std::vector<i32> ids;
  for (i32 id = ID_PACKAGE_FIELD_FIRST; id <= ID_PACKAGE_FIELD_LAST; id++) ids.push_back(id);
  return ids;
}

}  // namespace

TEST(PageLooks, AccountsPasswordAndPackagePages) {
  struct Case {
    const char* name;
    SettingsPage page;
  } pages[] = {{"accounts", PAGE_ACCOUNTS}, {"password", PAGE_PASSWORD}, {"notes", PAGE_PACKAGE_FIRST},
               {"player", PAGE_PACKAGE_FIRST + 1}};
  for (const Case& c : pages)
    for (bool dark : {false, true})
      for (uint64_t w : {uint64_t(1000), uint64_t(600)}) {
        std::string name = std::string("looks-") + c.name + (dark ? "-dark-" : "-light-") + std::to_string(w);
        SCOPED_TRACE(name);
        page_rig_isolated([&] {
          PageRig rig;
          // Written before the start so that the theme is already in place when the rig comes up.
          if (dark) rig.root.write("/etc/theme.conf", "scheme=slate\ndark_scheme=midnight\nmode=dark\n");
          rig.root.write("/etc/konten", "k-1\tivra-konto\t\tpasswort\tdemo\nk-2\tpost.example\t\tgeraet\tgeraet-1234\n");
          ASSERT_TRUE(rig.start());
          if (w != PageRig::WINDOW_W) {
            ASSERT_TRUE(host_wm_inject_resize(ui_window_handle(), w, PageRig::WINDOW_H));
            rig.settle();
          }
          rig.open(c.page);
          // The accounts page with its longest status: a device code and its address.
          if (c.page == PAGE_ACCOUNTS) accounts_status_code("12345678", "https://konto.ivra.example/geraet");
          // The status was set after the page had opened, so the rebuild must be settled before
          // the picture and the measurements.
          ui_request_rebuild();
          rig.settle();
          rig.png(name);
          std::vector<Box> b = boxes(page_ids(c.page));
          // Accounts and password must show every id listed for them; a package page may leave ids
          // of its range unused.
          ASSERT_GE(b.size(), c.page == PAGE_ACCOUNTS ? 12u : c.page == PAGE_PASSWORD ? 9u : 2u);
          for (const Box& x : b) {
            EXPECT_GE(x.x, 0) << x.id;
            EXPECT_LE(x.x + x.w, (int64_t)w) << x.id;
            EXPECT_GT(x.w, 40) << x.id;
            EXPECT_GE(x.h, 20) << x.id;
          }
          for (size_t i = 0; i < b.size(); i++)
            for (size_t k = i + 1; k < b.size(); k++) {
              // Touching edges count as apart: a box at x 20 with width 100 allows a neighbour at
              // 120, but one at 119 must be clear vertically.
              bool apart = b[i].x + b[i].w <= b[k].x || b[k].x + b[k].w <= b[i].x || b[i].y + b[i].h <= b[k].y ||
                           b[k].y + b[k].h <= b[i].y;
              EXPECT_TRUE(apart) << b[i].id << " and " << b[k].id;
            }
        });
      }
}
