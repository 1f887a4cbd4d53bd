// The accounts page: its state line carries the page's own status and booking
// lines while it is current.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/element_ids.h"
#include "tests/support/page_rig.h"

PAGE_TEST(AccountsPage, StateLineCarriesTheKontoAndBookBrackets) {
  PageRig rig;
  ASSERT_TRUE(rig.start({"debug"}));
  ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_ACCOUNTS));
  EXPECT_NE(rig.output().find("settings: stand reiter=8 schemas=6 geschrieben=0 status=[Ready] konto=[] book=[]\n"),
            std::string::npos)
      << rig.output();
  ASSERT_TRUE(rig.click(ID_NAV_FIRST + PAGE_SYNC));
  EXPECT_NE(rig.output().find("settings: stand reiter=9 schemas=6 geschrieben=0 status=[Ready]\n"),
            std::string::npos);
}
