// The update page: the application and system lines from the service's
// status answers, the two toggles, every button against the host's own
// service (check, install, roll back, the channel with its confirmation,
// the system update with its own), and the page without a service or with a
// slow one.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "kernel/user/settings/pages/bus_requests.h"
#include "kernel/user/settings/pages/update_data.h"
#include "lib/base/msg.h"
#include "tests/settings/pages/table_text.h"
#include "tests/support/page_rig.h"

TEST(UpdatePage, ApplicationLines) {
  struct Case {
    const char* answer;  // after "ok"
    const char* version, *check, *phase;
  } cases[] = {
      {"here=1.4.2\nchannel=stable\nauto=true\nphase=idle\nbusy=0\n",
       "Version 1.4.2 | Channel stable | Automatic updates on", "Last check: never", "Not checked yet"},
      {"auto=ja\nthere=12.1\ntime=day 3 10:00\nphase=found\nbusy=1\n",
       "Version 0 | Channel  | Automatic updates on", "Last check: day 3 10:00 | On the server: 12.1",
       "An update is ready to install | The service is busy"},
      {"auto=yes\nthere=0\nphase=weird\nbusy=x\n", "Version 0 | Channel  | Automatic updates off", "Last check: never",
       "settings.upd.phase.weird"},
      {"there=x1\nhere=1\nhere=2\n", "Version 2 | Channel  | Automatic updates off", "Last check: never",
       "settings.upd.phase."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    page_rig_isolated([&c] {
      PageRig rig;
      msg_init();
      rig.service.answer("call settings.update.status", std::string("ok\n") + c.answer);
      update_statuses_load();
      EXPECT_STREQ(update_page.version_line, c.version);
      EXPECT_STREQ(update_page.check_line, c.check);
      EXPECT_STREQ(update_page.phase_line, c.phase);
    });
  }
}

TEST(UpdatePage, SystemLines) {
  struct Case {
    const char* answer;
    const char* version, *phase, *notes;
  } cases[] = {
      {"ver=ivra 0.9\nhere=412\nphase=idle\nchannel=stable\n", "System: ivra 0.9 | Channel stable", "Not checked yet",
       "No notes\n"},
      {"here=412\nthere=413\ncommit=9f3c2ab\nphase=available\nchannel=test\nnote=Faster\nnote=Smaller\n",
       "System: Build 412 | Channel test", "A system update is available | Build 413 | 9f3c2ab", "Faster\nSmaller\n"},
      {"here=412\nthere=413\ncommit=9f3c2ab\nphase=current\n", "System: Build 412 | Channel ", "The system is up to date",
       "No notes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    page_rig_isolated([&c] {
      PageRig rig;
      msg_init();
      rig.service.answer("call settings.update.sysstatus", std::string("ok\n") + c.answer);
      update_statuses_load();
      EXPECT_STREQ(update_page.sys_version_line, c.version);
      EXPECT_STREQ(update_page.sys_phase_line, c.phase);
      EXPECT_STREQ(update_page.sys_notes, c.notes);
    });
  }
}

// The toggles flip what the service last reported; after a failed status
// request the channel goes to "test" and automatic updates to "true".
TEST(UpdatePage, TogglesSendTheOtherValue) {
  struct Case {
    const char* status;  // empty: the status request is refused
    const char* channel, *automatic;
  } cases[] = {
      {"channel=test\nauto=true\n", "stable", "false"},
      {"channel=stable\nauto=ja\n", "test", "false"},
      {"channel=beta\nauto=no\n", "test", "true"},
      {"", "test", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    page_rig_isolated([&c] {
      PageRig rig;
      msg_init();
      if (c.status[0]) rig.service.answer("call settings.update.status", std::string("ok\n") + c.status);
      update_statuses_load();
      update_setting_toggle(UPDATE_TOGGLE_CHANNEL);
      EXPECT_EQ(rig.service.requests().back(), std::string("call settings.set\nkey=update.channel\nvalue=") +
                                                   c.channel + "\n");
      update_setting_toggle(UPDATE_TOGGLE_AUTO);
      EXPECT_EQ(rig.service.requests().back(), std::string("call settings.set\nkey=update.auto\nvalue=") +
                                                   c.automatic + "\n");
    });
  }
}

// Every button against the host's own service (its update server is the
// root's /host/update.conf: 1.5.0 on offer, build 413 with two notes).
PAGE_TEST(UpdatePage, ButtonsAgainstTheService) {
  PageRig rig;
  ASSERT_TRUE(rig.service.start_host());
  rig.open(PAGE_UPDATE);
  const UpdatePage& u = update_page;
  EXPECT_STREQ(u.version_line, "Version 1.4.2 | Channel stable | Automatic updates on");
  EXPECT_STREQ(u.check_line, "Last check: never");
  EXPECT_STREQ(u.sys_version_line, "System: ivra 0.9 build 412 | Channel stable");
  EXPECT_STREQ(system_bus.status, "");

  ASSERT_TRUE(rig.click(ID_UPDATE_CHECK));
  EXPECT_STREQ(system_bus.status, "Done: settings.update.check");
  EXPECT_STREQ(u.phase_line, "An update is ready to install");
  EXPECT_NE(std::string(u.check_line).find(" | On the server: 1.5.0"), std::string::npos) << u.check_line;
  ASSERT_TRUE(rig.click(ID_UPDATE_INSTALL));
  EXPECT_STREQ(u.version_line, "Version 1.5.0 | Channel stable | Automatic updates on");
  EXPECT_STREQ(u.phase_line, "Update installed");
  ASSERT_TRUE(rig.click(ID_UPDATE_ROLLBACK));
  EXPECT_STREQ(system_bus.status, "Done: settings.update.rollback");
  EXPECT_STREQ(u.version_line, "Version 1.4.2 | Channel stable | Automatic updates on");
  EXPECT_STREQ(u.phase_line, "Update rolled back");
  ASSERT_TRUE(rig.click(ID_UPDATE_ROLLBACK));
  EXPECT_STREQ(system_bus.status, "Refused: err nothing to roll back");

  // The channel is critical: it changes once confirmed.
  ASSERT_TRUE(rig.click(ID_UPDATE_CHANNEL));
  EXPECT_STREQ(system_bus.status, "Please confirm: update.channel");
  EXPECT_EQ(rig.service.value("update.channel"), "");
  ASSERT_TRUE(rig.click(ID_UPDATE_CONFIRM));
  EXPECT_STREQ(system_bus.status, "Done: update.channel");
  EXPECT_EQ(rig.service.value("update.channel"), "test");
  EXPECT_STREQ(u.version_line, "Version 1.4.2 | Channel test | Automatic updates on");
  ASSERT_TRUE(rig.click(ID_UPDATE_AUTO));
  EXPECT_STREQ(system_bus.status, "Done: update.auto");
  EXPECT_EQ(rig.service.value("update.auto"), "false");
  EXPECT_STREQ(u.version_line, "Version 1.4.2 | Channel test | Automatic updates off");

  ASSERT_TRUE(rig.click(ID_UPDATE_SYSTEM_CHECK));
  EXPECT_STREQ(u.sys_phase_line, "A system update is available | Build 413 | 9f3c2ab");
  EXPECT_STREQ(u.sys_notes, "Faster start-up\nNew network page\n");
  ASSERT_TRUE(rig.click(ID_UPDATE_SYSTEM_INSTALL));
  EXPECT_STREQ(system_bus.status, "Please confirm: settings.update.sysinstall");
  EXPECT_STREQ(u.sys_version_line, "System: ivra 0.9 build 412 | Channel test");
  ASSERT_TRUE(rig.click(ID_UPDATE_CONFIRM));
  EXPECT_STREQ(system_bus.status, "Done: settings.update.sysinstall");
  EXPECT_STREQ(u.sys_version_line, "System: ivra 0.9 build 413 | Channel test");
  EXPECT_STREQ(u.sys_phase_line, "System update installed");
  EXPECT_STREQ(u.sys_notes, "No notes\n");

  // Entering the page again empties the bus status line.
  rig.open(PAGE_UPDATE);
  EXPECT_STREQ(system_bus.status, "");
}

// No service, or one that does not answer in time: each section's first line
// says so, nothing of the last answer stays, and the buttons say so too.
TEST(UpdatePage, WithoutAnAnsweringService) {
  for (bool absent : {true, false}) {
    SCOPED_TRACE(absent ? "absent" : "slow");
    page_rig_isolated([absent] {
      PageRig rig;
      rig.service.answer("call settings.update.status", "ok\nhere=1.4.2\nchannel=test\nauto=true\n");
      rig.service.answer("call settings.update.sysstatus", "ok\nhere=412\nphase=available\nnote=Old note\n");
      rig.open(PAGE_UPDATE);
      ASSERT_STREQ(update_page.sys_notes, "Old note\n");
      rig.service.clear_rules();
      if (absent) {
        rig.service.absent();
      } else {
        for (const char* c : {"call settings.update.status", "call settings.update.sysstatus",
                              "call settings.update.check", "call settings.set"})
          rig.service.slow(c);
      }
      u64 before = host_clock_ms();
      rig.open(PAGE_UPDATE);
      // Both status requests went out together: the page waited once.
      EXPECT_LT(host_clock_ms() - before, 2 * 3000u);
      const UpdatePage& u = update_page;
      const char* said = absent ? "The settings service cannot be reached."
                                : "The settings service did not answer in time.";
      EXPECT_STREQ(u.version_line, said);
      EXPECT_STREQ(u.check_line, "");
      EXPECT_STREQ(u.phase_line, "");
      EXPECT_STREQ(u.sys_version_line, said);
      EXPECT_STREQ(u.sys_phase_line, "");
      EXPECT_STREQ(u.sys_notes, "");
      EXPECT_STREQ(u.channel_text, "");
      // A request that timed out is not confirmed: the service may still
      // carry it out.
      ASSERT_TRUE(rig.click(ID_UPDATE_CHECK));
      EXPECT_STREQ(system_bus.status, absent ? "The settings service cannot be reached."
                                             : "No answer in time, not confirmed: settings.update.check");
      system_bus.status[0] = 0;
      ASSERT_TRUE(rig.click(ID_UPDATE_CHANNEL));
      EXPECT_STREQ(system_bus.status, absent ? "The settings service cannot be reached."
                                             : "No answer in time, not confirmed: update.channel");
    });
  }
}
