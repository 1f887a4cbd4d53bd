// The assistant bridge page: the permission lines as the page reads them,
// the switch-off's rewrite of the permission file (every key line says "no",
// every other byte kept, never cut), the bridge's states from the kernel
// call, and the button through the real dispatch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "kernel/user/settings/element_ids.h"
#include "kernel/user/settings/pages.h"
#include "kernel/user/settings/pages/bridge_page.h"
#include "lib/base/file.h"
#include "lib/qexapp/builders.h"
#include "tests/support/page_data.h"
#include "tests/support/page_rig.h"
#include "tests/support/temp_root.h"

namespace {

constexpr const char* FILE_PATH = "/etc/quillo/permissions.conf";

// The pixels of the lines above the button, where the rights and the
// bridge's state are shown.
std::vector<u32> card_pixels(const PageRig& rig) {
  i64 node = element_find(ID_BRIDGE_OFF);
  std::vector<u32> px;
  for (i64 y = element_y(node) - 90; y < element_y(node); y++)
    for (i64 x = element_x(node); x < element_x(node) + 300; x++) px.push_back(rig.pixel(x, y));
  return px;
}

using BridgeData = PageData;

}  // namespace

TEST(BridgeLines, WhatCountsAsYes) {
  struct Case {
    const char* text;
    const char* key;
    bool yes;
  } cases[] = {
      {"screenshot = yes\n", "screenshot", true},
      {"screenshot=yes", "screenshot", true},
      {"screenshot   =   yesterday\n", "screenshot", true},  // three letters are compared
      {"screenshot = no\nscreenshot = yes\n", "screenshot", true},  // a later line still counts
      {"screenshot = yes\n", "input", false},
      {"screenshot: yes\n", "screenshot", false},
      {"screenshots = yes\n", "screenshot", false},
      {"# screenshot = yes\n", "screenshot", false},
      {" screenshot = yes\n", "screenshot", false},
      {"screenshot = Yes\n", "screenshot", false},
      {"screenshot = ye", "screenshot", false},
      {"screenshot\t= yes\n", "screenshot", false},  // blanks only
      {"x\ninput =yes", "input", true},
      {"", "input", false},
  };
  for (const Case& c : cases) EXPECT_EQ(line_says_yes(c.text, c.key), c.yes) << c.text;

  EXPECT_TRUE(line_has_key("input = x", 0, "input"));
  EXPECT_TRUE(line_has_key("input=x", 0, "input"));
  EXPECT_TRUE(line_has_key("input\tx", 0, "input"));
  EXPECT_FALSE(line_has_key("inputs = x", 0, "input"));
  EXPECT_FALSE(line_has_key("input", 0, "input"));
  EXPECT_TRUE(line_has_key("a\ninput = x", 2, "input"));
}

// The file before and after the switch-off.
TEST_F(BridgeData, SwitchOffRewritesEveryKeyLineAndKeepsTheRest) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"screenshot = yes\ninput=no\n", "screenshot = no\ninput= no\n"},
      {"screenshots = yes\nscreenshot: yes\ninput = yes\n",
       "screenshots = yes\nscreenshot: yes\ninput = no\n\nscreenshot = no"},
      {"screenshot = no\nscreenshot = yes\ninput = yes # the assistant asked\n",
       "screenshot = no\nscreenshot = no\ninput = no\n"},
      {"# only comments\n# here\n", "# only comments\n# here\n\nscreenshot = no\ninput = no"},
      {"screenshot\t=\tyes\r\ninput = yes", "screenshot\t= no\ninput = no"},
      {"microphone = yes\n  input = yes\nscreenshot =yes\n",
       "microphone = yes\n  input = yes\nscreenshot = no\n\ninput = no"},
      // A key line without "=" sets nothing: it stays, and the key is added.
      {"screenshot yes\ninput = yes\n", "screenshot yes\ninput = no\n\nscreenshot = no"},
      {"x", "x\nscreenshot = no\ninput = no"},
  };
  for (const Case& c : cases) {
    root.write(FILE_PATH, c.before);
    ASSERT_EQ(bridge_switch_off(), BRIDGE_REWRITTEN) << c.before;
    EXPECT_EQ(root.read(FILE_PATH), c.after) << c.before;
  }
}

TEST_F(BridgeData, SwitchOffNeverCutsTheFile) {
  // A long key line, and a file of many short key lines that grows by three
  // bytes a line: both are rewritten whole.
  std::string long_line = "screenshot" + std::string(1500, ' ') + "= yes\n# after\ninput = yes\n";
  root.write(FILE_PATH, long_line);
  ASSERT_EQ(bridge_switch_off(), BRIDGE_REWRITTEN);
  EXPECT_EQ(root.read(FILE_PATH), "screenshot" + std::string(1500, ' ') + "= no\n# after\ninput = no\n");
  std::string many, want;
  while (many.size() + 7 <= BRIDGE_FILE_READ) {
    many += "input=\n";
    want += "input= no\n";
  }
  root.write(FILE_PATH, many);
  ASSERT_EQ(bridge_switch_off(), BRIDGE_REWRITTEN);
  EXPECT_EQ(root.read(FILE_PATH), want + "\nscreenshot = no");
  EXPECT_GT(want.size(), 2200u);

  // Longer than is read: writing it back would lose its end, so nothing is written.
  std::string big = "screenshot = yes\n" + std::string(BRIDGE_FILE_READ, '#') + "\ninput = yes\n";
  root.write(FILE_PATH, big);
  EXPECT_EQ(bridge_switch_off(), BRIDGE_TOO_LONG);
  EXPECT_EQ(root.read(FILE_PATH), big);
  // Missing or empty: nothing is written.
  root.write(FILE_PATH, "");
  EXPECT_EQ(bridge_switch_off(), BRIDGE_NO_FILE);
  EXPECT_EQ(root.read(FILE_PATH), "");
  root.remove(FILE_PATH);
  EXPECT_EQ(bridge_switch_off(), BRIDGE_NO_FILE);
  EXPECT_FALSE(root.exists(FILE_PATH));
}

TEST_F(BridgeData, TheFileKeepsItsModeAndNoSideFileStays) {
  root.write(FILE_PATH, "screenshot = yes\n");
  chmod(root.host_path(FILE_PATH).c_str(), 0640);
  ASSERT_EQ(bridge_switch_off(), BRIDGE_REWRITTEN);
  struct stat st;
  ASSERT_EQ(stat(root.host_path(FILE_PATH).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  DirReader r;
  ASSERT_TRUE(dir_reader_open(&r, "/etc/quillo"));
  int entries = 0;
  while (const char* n = dir_reader_next(&r)) entries += n[0] != '.';
  dir_reader_close(&r);
  EXPECT_EQ(entries, 1);
}

TEST_F(BridgeData, TextsFollowTheFileAndTheKernel) {
  struct Case {
    const char* conf;  // host.conf lines
    const char* file;  // null: no permission file
    const char* list;
    const char* rights;
    const char* typing;
    const char* counts;
  } cases[] = {
      {"bridge=1\nbridge_state=0\nbridge_count1=0\nbridge_count2=0", "screenshot = yes\ninput=no\n",
       "From the assistant's permission file:", "Screenshots: allowed  Input: not allowed", "The bridge is idle.",
       "Screenshots taken: 0  Inputs sent: 0"},
      {"bridge=1\nbridge_state=5\nbridge_count1=12\nbridge_count2=7", "input = yes\n",
       "From the assistant's permission file:", "Screenshots: not allowed  Input: allowed",
       "The assistant is using the bridge now.", "Screenshots taken: 12  Inputs sent: 7"},
      {"bridge=0", nullptr, "The assistant has no permission file.", "", "This system has no assistant bridge.", ""},
      {"bridge=1\nbridge_state=0\nbridge_count1=0\nbridge_count2=0", "", "The assistant has no permission file.", "", "The bridge is idle.",
       "Screenshots taken: 0  Inputs sent: 0"},
  };
  for (const Case& c : cases) {
    root.host_conf(c.conf);
    if (c.file) {
      root.write(FILE_PATH, c.file);
    } else {
      root.remove(FILE_PATH);
    }
    bridge_texts();
    SCOPED_TRACE(c.conf);
    EXPECT_STREQ(bridge.title, "What the assistant may do");
    EXPECT_STREQ(bridge.off, "Switch the bridge off");
    EXPECT_STREQ(bridge.list, c.list);
    EXPECT_STREQ(bridge.rights, c.rights);
    EXPECT_STREQ(bridge.typing, c.typing);
    EXPECT_STREQ(bridge.counts, c.counts);
  }
}

// The button: the kernel's bridge goes off, the file says no to both, and
// the page shows it.
PAGE_TEST(BridgePage, SwitchingOffStopsTheBridgeAndWithdrawsBothRights) {
  PageRig rig("bridge=1\nbridge_state=4\nbridge_count1=3\nbridge_count2=9\n");
  rig.root.write(FILE_PATH, "# quillo\nscreenshot = yes\nvoice = yes\ninput = yes\n");
  rig.open(PAGE_BRIDGE);
  EXPECT_STREQ(bridge.rights, "Screenshots: allowed  Input: allowed");
  EXPECT_STREQ(bridge.typing, "The assistant is using the bridge now.");
  ASSERT_TRUE(rig.shown(ID_BRIDGE_OFF));
  rig.png("bridge-before");
  std::vector<u32> before = card_pixels(rig);
  u64 written = file_write_count;
  ASSERT_TRUE(rig.click(ID_BRIDGE_OFF));
  EXPECT_EQ(rig.root.read(FILE_PATH), "# quillo\nscreenshot = no\nvoice = yes\ninput = no\n");
  EXPECT_EQ(file_write_count, written + 1);
  EXPECT_NE(rig.root.read("/host/kernel.state").find("bridge_state=0"), std::string::npos);
  EXPECT_STREQ(bridge.rights, "Screenshots: not allowed  Input: not allowed");
  EXPECT_STREQ(bridge.typing, "The bridge is idle.");
  EXPECT_EQ(rig.status(), "Both rights are withdrawn: the permission file says no.");
  rig.png("bridge-after");
  EXPECT_NE(card_pixels(rig), before);
}

// The switch-off reaches the kernel whatever the file is, and the status
// says what became of the rights in the file: a file too long to rewrite,
// or one that cannot be written, keeps its "yes", and the page says so.
TEST(BridgePage, TheStatusSaysWhatBecameOfTheRights) {
  const std::string too_long = "screenshot = yes\n" + std::string(BRIDGE_FILE_READ, '#') + "\ninput = yes\n";
  struct Case {
    const char* what;
    std::string file;  // "": none
    bool unwritable;
    const char* status;
    const char* rights;  // the rights line afterwards
  } cases[] = {
      {"no file", "", false, "There is no permission file: no rights to withdraw.", ""},
      // Its input line lies past what is read.
      {"too long", too_long, false, "The permission file is too long to rewrite: its rights stay.",
       "Screenshots: allowed  Input: not allowed"},
      {"unwritable", "screenshot = yes\n", true, "The permission file could not be written: its rights stay.",
       "Screenshots: allowed  Input: not allowed"},
      {"rewritten", "screenshot = yes\n", false, "Both rights are withdrawn: the permission file says no.",
       "Screenshots: not allowed  Input: not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_rig_isolated([&c] {
      PageRig rig("bridge=1\nbridge_state=2\n");
      if (c.file.empty()) {
        rig.root.remove(FILE_PATH);
      } else {
        rig.root.write(FILE_PATH, c.file);
      }
      rig.open(PAGE_BRIDGE);
      // The rewrite goes through a side file beside it: a folder in its way.
      if (c.unwritable) rig.root.mkdir("/etc/quillo/permissions.conf~new");
      ASSERT_TRUE(rig.click(ID_BRIDGE_OFF));
      EXPECT_EQ(rig.status(), c.status);
      EXPECT_STREQ(bridge.rights, c.rights);
      if (c.file.empty()) {
        EXPECT_FALSE(rig.root.exists(FILE_PATH));
      } else if (std::string(c.what) != "rewritten") {
        EXPECT_EQ(rig.root.read(FILE_PATH), c.file);
      }
      // The kernel's bridge is off, and the page shows it.
      EXPECT_NE(rig.root.read("/host/kernel.state").find("bridge_state=0"), std::string::npos);
      EXPECT_STREQ(bridge.typing, "The bridge is idle.");
    });
  }
}
