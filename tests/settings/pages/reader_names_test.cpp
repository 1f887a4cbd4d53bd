// What a screen reader hears on every page: each control it can reach has a
// name (the search field while empty, every secret field by its label), and
// an open dropdown's choices are in the tree where they are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages.h"
#include "lib/qexapp/popup_menu.h"
#include "lib/wlib/a11y_export.h"
#include "tests/support/page_rig.h"

namespace {

struct Heard {
  u64 role, states, id;
  std::string name;
};

// The tree the window library would publish now.
std::vector<Heard> tree() {
  std::vector<Heard> out;
  u64 count = wlib_a11y_build();
  const A11yNode* nodes = wlib_a11y_nodes();
  for (u64 i = 0; i < count; i++)
    out.push_back({nodes[i].head & 0xFF, (nodes[i].head >> 8) & 0xFF, nodes[i].head >> 48, wlib_a11y_name(&nodes[i])});
  return out;
}

}  // namespace

// One table over all pages, in both languages: every focusable node that is
// not scrolled out of view has a name.
TEST(ReaderNames, EveryFocusableControlOfEveryPageHasAName) {
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    page_rig_isolated([code] {
      PageRig rig;
      rig.root.write("/etc/locale.conf", std::string("lang=") + code + "\n");
      ASSERT_TRUE(rig.start());
      for (SettingsPage p = 0; p < page_count(); p++) {
        rig.open(p);
        u64 focusable = 0;
        for (const Heard& h : tree()) {
          if (!(h.states & A11Y_FOCUSABLE)) continue;
          focusable++;
          EXPECT_NE(h.name, "") << code << " page " << page_title(p) << ": node " << h.id << " of role " << h.role;
        }
        EXPECT_GT(focusable, 0u) << page_title(p);
      }
    });
  }
}

// The secret fields are heard under their labels; what is typed stays out.
PAGE_TEST(ReaderNames, SecretFieldsAreNamedByTheirLabels) {
  PageRig rig;
  rig.open(PAGE_PASSWORD);
  ASSERT_TRUE(rig.type(ID_PASSWORD_NEW, "hunter2"));
  std::vector<std::string> secrets;
  for (const Heard& h : tree()) {
    EXPECT_EQ(h.name.find("hunter"), std::string::npos) << h.name;
    if (h.role == A11Y_PROTECTED) secrets.push_back(h.name);
  }
  EXPECT_EQ(secrets, (std::vector<std::string>{"New password", "New password again", "Current PIN (empty when none is set)",
                                               "New PIN (4 to 12 digits)"}));
}

// The search field while empty is heard under its placeholder.
PAGE_TEST(ReaderNames, TheEmptySearchFieldIsNamedByItsPlaceholder) {
  PageRig rig;
  rig.open(PAGE_APPEARANCE);
  bool found = false;
  for (const Heard& h : tree()) found = found || (h.role == A11Y_TEXT && h.name == "Search settings");
  EXPECT_TRUE(found);
}

// An open dropdown lists its choices as buttons where they are drawn; a
// press on the centre of the one a reader names chooses it.
PAGE_TEST(ReaderNames, AnOpenDropdownsChoicesAreInTheTree) {
  PageRig rig;
  rig.open(PAGE_LANGUAGE);
  ASSERT_TRUE(rig.click(ID_LANGUAGE));
  ASSERT_TRUE(popup_menu_is_open());
  u64 count = wlib_a11y_build();
  const A11yNode* nodes = wlib_a11y_nodes();
  const A11yNode* german = nullptr;
  for (u64 i = 0; i < count; i++)
    if (std::string(wlib_a11y_name(&nodes[i])) == "Deutsch") german = &nodes[i];
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->head & 0xFF, (u64)A11Y_BUTTON);
  int64_t x = (int64_t)(german->rect & 0xFFFF), y = (int64_t)((german->rect >> 16) & 0xFFFF);
  int64_t w = (int64_t)((german->rect >> 32) & 0xFFFF), h = (int64_t)(german->rect >> 48);
  EXPECT_EQ(popup_menu_item_at(x + w / 2, y + h / 2), 1) << "the row a press chooses";
  rig.click_at(x + w / 2, y + h / 2);
  EXPECT_FALSE(popup_menu_is_open());
  EXPECT_EQ(dropdowns.selected[ID_LANGUAGE], 1u);
}
