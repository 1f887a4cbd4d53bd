// The information page's system report: /bin/sysinfo run into
// /tmp/ivra-report.txt, the diagnostic line and the page's status for each
// way the export can end, the program's own standard output the same before
// and after, and a report file that is always this run's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "kernel/user/settings/pages/system_report.h"
#include "tests/support/page_rig.h"

namespace {

u32 mode_of(const TempRoot& root, const std::string& rel) {
  struct stat st;
  return lstat(root.host_path(rel).c_str(), &st) == 0 ? (u32)(st.st_mode & 07777) : 0;
}

}  // namespace

TEST(InfoPage, ExportTheReport) {
  struct Case {
    const char* name;
    std::function<void(PageRig&)> setup;
    const char* line;  // the diagnostic line; bytes=* stands for any count above 0
    const char* status;
  } cases[] = {
      {"written", [](PageRig&) {}, "settings: info export rc=0 bytes=*", "Report saved."},
      {"a report longer than one read",
       [](PageRig& r) {
         r.root.write("/bin/sysinfo", "#!/bin/sh\nhead -c 10000 /dev/zero | tr '\\0' x\n");
         chmod(r.root.host_path("/bin/sysinfo").c_str(), 0755);
       },
       "settings: info export rc=0 bytes=4095\n", "Report saved."},
      {"no program", [](PageRig& r) { r.root.remove("/bin/sysinfo"); }, "settings: info export rc=255 bytes=0\n",
       "The report could not be saved."},
      {"the program fails", [](PageRig& r) { r.root.write("/host/fail/sysinfo", "exit 3\n"); },
       "settings: info export rc=3 bytes=0\n", "The report could not be saved."},
      {"an empty report", [](PageRig& r) { r.root.write("/host/fail/sysinfo", "silent\n"); },
       "settings: info export rc=0 bytes=0\n", "The report could not be saved."},
      {"no folder for the report", [](PageRig& r) { r.root.write("/tmp", "a file\n"); },
       "settings: info export rc=254 bytes=0\n", "The report could not be saved."},
      // Over its cap a report is refused, never kept as if whole (50 MB once
      // showed "Report saved.").
      {"a report over its cap", [](PageRig& r) { r.root.write("/host/fail/sysinfo", "flood\n"); },
       "settings: info export rc=257 bytes=0\n", "The report is larger than 1 MiB and was not saved."},
      // A program that never ends is stopped at the time limit (cut short
      // here by the host's spawn_wait_max_ms); what it wrote is not kept.
      {"a report program that never ends",
       [](PageRig& r) {
         r.root.host_conf("spawn_wait_max_ms=300\n");
         r.root.write("/host/fail/sysinfo", "hang\n");
       },
       "settings: info export rc=256 bytes=0\n", "The report program took too long and was stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_rig_isolated([&c] {
      PageRig rig;
      c.setup(rig);
      rig.open(PAGE_INFO);
      EXPECT_STREQ(report_status, "");
      ASSERT_TRUE(rig.click(ID_INFO_EXPORT));
      // The line comes after the export: the program's output is its own again.
      std::string out = rig.output(), line = c.line;
      if (line.back() == '*') {
        size_t at = out.find(line.substr(0, line.size() - 1));
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.compare(at + line.size() - 1, 2, "0\n"), 0) << out.substr(at);
        EXPECT_EQ(rig.root.read("/tmp/ivra-report.txt").rfind("ivra system report\n", 0), 0u);
        EXPECT_EQ(mode_of(rig.root, "/tmp/ivra-report.txt"), 0600u);
        EXPECT_EQ(mode_of(rig.root, "/tmp"), 0700u);
      } else {
        EXPECT_NE(out.find(line), std::string::npos) << out;
      }
      EXPECT_EQ(out.find("ivra system report"), std::string::npos);
      EXPECT_STREQ(report_status, c.status);
      // A stopped program's report and one over the cap are not kept.
      if (line.find("rc=256 ") != std::string::npos || line.find("rc=257 ") != std::string::npos) {
        EXPECT_FALSE(rig.root.exists("/tmp/ivra-report.txt"));
      }
    });
  }
}

// A link in place of the report file is never written through, and a report
// left by an earlier run is replaced by this run's.
PAGE_TEST(InfoPage, TheReportFileIsAlwaysThisRunsOwn) {
  PageRig rig;
  rig.root.write("/tmp/ivra-report.txt", "an earlier report\n");
  chmod(rig.root.host_path("/tmp/ivra-report.txt").c_str(), 0644);
  rig.open(PAGE_INFO);
  ASSERT_TRUE(rig.click(ID_INFO_EXPORT));
  EXPECT_EQ(rig.root.read("/tmp/ivra-report.txt").rfind("ivra system report\n", 0), 0u);
  EXPECT_EQ(mode_of(rig.root, "/tmp/ivra-report.txt"), 0600u);

  std::string passwd = rig.root.read("/etc/passwd");
  rig.root.remove("/tmp/ivra-report.txt");
  ASSERT_EQ(symlink(rig.root.host_path("/etc/passwd").c_str(), rig.root.host_path("/tmp/ivra-report.txt").c_str()), 0);
  ASSERT_TRUE(rig.click(ID_INFO_EXPORT));
  EXPECT_EQ(rig.root.read("/etc/passwd"), passwd);
  struct stat st;
  ASSERT_EQ(lstat(rig.root.host_path("/tmp/ivra-report.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_STREQ(report_status, "Report saved.");
}
