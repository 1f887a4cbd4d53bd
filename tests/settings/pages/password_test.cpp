// The password page's screen-lock idle time: choices and seconds, and the
// lock file read when the service cannot be asked.
#include <gtest/gtest.h>

#include <string>

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/pages/lock_idle.h"
#include "lib/base/rights.h"
#include "tests/support/page_data.h"
#include "tests/support/temp_root.h"

namespace {

using PasswordData = PageData;

}  // namespace

TEST_F(PasswordData, LockIdleFromTheFile) {
  EXPECT_EQ(lock_idle_choice(90), 1u);
  EXPECT_EQ(lock_idle_choice(91), 2u);
  EXPECT_EQ(lock_idle_choice(5000), 6u);
  EXPECT_EQ(lock_idle_seconds(7), 0u);
  EXPECT_EQ(lock_conf_read(), 0u);
  root.write("/etc/sperre.conf", "# leerlauf=600 was the old value\nleerlauf=120\n");
  EXPECT_EQ(lock_conf_read(), 4u);
  root.write("/etc/sperre.conf", "leerlauf=abc\n");
  EXPECT_EQ(lock_conf_read(), 0u);
  // The page's own line may follow foreign ones: it is read up to the size the
  // page still rewrites, and not past it.
  root.write("/etc/sperre.conf", std::string(130, '#') + "\nleerlauf=300\n");
  EXPECT_EQ(lock_conf_read(), 3u);
  root.write("/etc/sperre.conf", std::string(CONF_REWRITE_MAX, '#') + "leerlauf=300\n");
  EXPECT_EQ(lock_conf_read(), 0u);
  root.write("/etc/sperre.conf", "leerlauf=1800\n");
  EXPECT_EQ(lock_idle_load(), 6u);  // no settings service here: the file
}
