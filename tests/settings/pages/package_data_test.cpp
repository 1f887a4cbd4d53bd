// The package pages' rules that need no window: the namespace of a binding,
// the truth of a value, the category of a group word and the right column.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/pages/package/package_data.h"
#include "lib/settingsman/manifest.h"

namespace {

// The name must be the app's name, then a dot. What follows may be empty, so "demo." passes, while
// "demox.volume" fails because an x stands where the dot belongs. A null on either side is no
// match.
TEST(PackageData, BindingsOnlyInTheAppsNamespace) {
  struct Case {
    const char* app;
    const char* name;
    bool ok;
  } cases[] = {
      {"demo", "demo.volume", true}, {"demo", "demo", false},      {"demo", "demox.volume", false},
      {"demo", "other.volume", false}, {"demo", "demo.", true},    {"", ".x", true},
      {"", "x", false},              {"demo", "dem", false},       {nullptr, "demo.x", false},
      {"demo", nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(package_key_in_namespace(c.app, c.name), c.ok) << (c.app ? c.app : "null") << " " << (c.name ? c.name : "null");
}

TEST(PackageData, TruthOfAValue) {
  for (char ch : std::string("tT1yY")) EXPECT_TRUE(package_value_truthy(ch)) << ch;
  for (char ch : std::string("fFnN0x ")) EXPECT_FALSE(package_value_truthy(ch)) << ch;
  // Checked apart, since a std::string built from a literal ends before the NUL and the loops
  // above never reach it. It is the character an empty value starts with.
  EXPECT_FALSE(package_value_truthy('\0'));
}

// Three app pages: groups "time", "about" and a word of no category; the
// first has a right-column label.
class PackagePagesOfThreeApps : public ::testing::Test {
 protected:
  void SetUp() override {
    manifest_reset();
    // This one built-in page takes manifest index 0, so the three app pages loaded below follow as
    // 1 to 3.
    const char builtin[] = "manifest 1\napp settings\npage accounts t i accounts\nlabel x\n";
    ASSERT_NE(manifest_load_builtin(builtin, sizeof builtin - 1), MANIFEST_FAILED);
    const char a[] = "manifest 1\napp a\npage a-main a.t i time\nlabel a.x\ncolumn right\nlabel a.y\n";
    const char b[] = "manifest 1\napp b\npage b-main b.t i about\nlabel b.x\n";
    const char c[] = "manifest 1\napp c\npage c-main c.t i games\nfield on bool c.on\n";
    ASSERT_NE(manifest_load_app(a, sizeof a - 1, "a"), MANIFEST_FAILED);
    ASSERT_NE(manifest_load_app(b, sizeof b - 1, "b"), MANIFEST_FAILED);
    ASSERT_NE(manifest_load_app(c, sizeof c - 1, "c"), MANIFEST_FAILED);
    // Fills the page table by hand, without discovery: package page j is manifest page j + 1.
    for (u64 j = 0; j < 3; j++) package_pages.page_of[j] = j + 1;
    package_page_count = 3;
  }
  // The count and the manifest are global, so both are cleared for whatever test runs next in this
  // process.
  void TearDown() override {
    package_page_count = 0;
    manifest_reset();
  }
};

TEST_F(PackagePagesOfThreeApps, CategoriesAndColumns) {
  EXPECT_EQ(package_page_category(0), CAT_TIME);
  EXPECT_EQ(package_page_category(1), CAT_ABOUT);
  EXPECT_EQ(package_page_category(2), CAT_PACKAGES);
  EXPECT_EQ(package_page_category(3), CAT_PACKAGES);  // beyond the count
  EXPECT_TRUE(package_page_has_right_column(0));
  EXPECT_FALSE(package_page_has_right_column(1));
  EXPECT_FALSE(package_page_has_right_column(3));
  // 19 fixed pages plus the three here make 22, so the last index is 21. Its navigation id is 602,
  // and 603 is already past the end.
  EXPECT_EQ(page_count(), 22u);
  EXPECT_EQ(page_of_nav_id(602), 21u);
  EXPECT_EQ(page_of_nav_id(603), PAGE_NONE);
  EXPECT_EQ(page_nav_id(21), 602u);
  EXPECT_EQ(page_of_nav_id(149), PAGE_NONE);
  EXPECT_EQ(page_of_nav_id(169), PAGE_NONE);
}

}  // namespace
