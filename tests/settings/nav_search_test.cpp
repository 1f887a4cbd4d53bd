// The navigation's search and steps with package pages present: every
// letter folds, package pages are found only by their own texts, Up and
// Down reach the last category, and only visible pages count toward the
// categories shown.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/pages/package/package_page.h"
#include "kernel/user/settings/search.h"
#include "lib/base/text.h"
#include "tests/settings/navigation_fixture.h"

namespace {

constexpr SettingsPage NOTES = PAGE_PACKAGE_FIRST, WEATHER = PAGE_PACKAGE_FIRST + 1;

// The default root's English catalogue and two package pages.
class PackageNavigation : public NavigationData {
 protected:
  void SetUp() override {
    NavigationData::SetUp();
    package_page_count = 2;
    str_copy_bounded(page_table.titles[NOTES], "Notes", PAGE_NAME_SLOT);
    str_copy_bounded(page_table.titles[WEATHER], "Weather", PAGE_NAME_SLOT);
    search("");
  }
  void TearDown() override {
    package_page_count = 0;
    NavigationData::TearDown();
  }
};

}  // namespace

// Every letter matches its other case, in the text and in the word; the
// bytes beside the letters ("@", "[", "`", "{") never stand for one another.
TEST(SearchFold, EveryLetterInBothCases) {
  for (char lower = 'a'; lower <= 'z'; lower++) {
    const char upper = (char)(lower - 'a' + 'A');
    SCOPED_TRACE(std::string(1, upper));
    const std::string text_lower = std::string("x") + lower + "y", text_upper = std::string("X") + upper + "Y";
    EXPECT_TRUE(text_contains_nocase(text_lower.c_str(), &upper, 1));
    EXPECT_TRUE(text_contains_nocase(text_upper.c_str(), &lower, 1));
    EXPECT_TRUE(text_contains_nocase(text_upper.c_str(), text_lower.c_str(), 3));
  }
  const char* pairs[][2] = {{"@", "`"}, {"`", "@"}, {"[", "{"}, {"{", "["}};
  for (const auto& p : pairs) EXPECT_FALSE(text_contains_nocase(p[0], p[1], 1)) << p[0] << " " << p[1];
}

// A package page has no keywords: its title and the packages' category name
// find it, the built-in pages' keywords and the names of keyword keys do not.
TEST_F(PackageNavigation, PackagePagesMatchOnlyTheirOwnTexts) {
  struct Case {
    const char* search;
    bool notes, weather;
  };
  const Case cases[] = {
      {"notes", true, false},   {"NOTES", true, false}, {"weather", false, true},
      {"app settings", true, true}, {"wifi", false, false}, {"kw", false, false},
      {"settings.kw19", false, false}, {"theme", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    search(c.search);
    EXPECT_EQ(page_visible[NOTES] != 0, c.notes);
    EXPECT_EQ(page_visible[WEATHER] != 0, c.weather);
  }
  search("kw");
  EXPECT_EQ(visible_count, 0u);
  search("wifi");
  EXPECT_EQ(visible(), "3 ");
}

// The package pages form the last category: Down reaches them from the last
// built-in page and stops at the last of them; Up from outside starts there.
TEST_F(PackageNavigation, UpAndDownReachTheLastCategory) {
  EXPECT_EQ(visible_count, 21u);
  EXPECT_EQ(page_step(PAGE_INFO, true), NOTES);
  EXPECT_EQ(page_step(NOTES, true), WEATHER);
  EXPECT_EQ(page_step(WEATHER, true), WEATHER);
  EXPECT_EQ(page_step(WEATHER, false), NOTES);
  EXPECT_EQ(page_step(NOTES, false), PAGE_INFO);
  EXPECT_EQ(page_step(PAGE_STEP_OUTSIDE, false), WEATHER);
  search("weather");
  EXPECT_EQ(page_step(PAGE_STEP_OUTSIDE, true), WEATHER);
  EXPECT_EQ(page_step(PAGE_STEP_OUTSIDE, false), WEATHER);
}

// Categories count only when one of their pages is visible.
TEST_F(PackageNavigation, HiddenPagesDoNotCountTowardTheCategories) {
  struct Case {
    const char* search;
    u64 categories;
  };
  const Case cases[] = {
      {"", 9}, {"net", 1}, {"notes", 1}, {"battery", 1}, {"security", 2}, {"qqq", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    search(c.search);
    EXPECT_EQ(visible_category_count(), c.categories) << visible();
  }
}
