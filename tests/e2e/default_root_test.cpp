// The default root as make_root assembles it: the sibling programs and the
// settings service in /bin, apps with manifests under /apps, and a service
// that answers from that root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lib/base/bus_client.h"
#include "tests/support/bus_service.h"
#include "tests/support/temp_root.h"

namespace {

TEST(DefaultRoot, MakeRootInstallsTheProgramsAndTheApps) {
  TempRoot root;
  std::string dest = root.path + "/made";
  RunResult made = run_program("/bin/bash", {source_dir() + "/scripts/make_root.sh", dest, IVRA_BINARY_DIR}, "");
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* p : {"konto", "marvotelin", "apprights", "tuq", "sysinfo", "dhcp", "travin"}) {
    struct stat st;
    ASSERT_EQ(stat((dest + "/bin/" + p).c_str(), &st), 0) << p;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << p;
  }
  for (const char* app : {"/apps/notiz.prog/SETTINGS", "/apps/player.prog/SETTINGS"}) {
    struct stat st;
    EXPECT_EQ(stat((dest + app).c_str(), &st), 0) << app;
  }
  RunResult providers = run_program(dest + "/bin/konto", {"anbieter"}, dest);
  EXPECT_EQ(providers.status, 0) << providers.err;
  EXPECT_NE(providers.out.find("konto: anbieter_name = ivra-konto\n"), std::string::npos);
  RunResult apps = run_program(dest + "/bin/apprights", {"list"}, dest);
  EXPECT_NE(apps.out.find("app notiz "), std::string::npos) << apps.out;
}

TEST(DefaultRoot, TheServiceAnswersTheSettingsProgramsRequests) {
  TempRoot root;
  root.populate_default();
  install_program(root, "/bin/settings", busreq_binary());
  install_program(root, "/bin/probe", busreq_binary());
  BusService service{root};
  ASSERT_TRUE(service.start_service());
  // Its own rules let the settings program write; another program of the
  // root may only read.
  BusReply set = bus_request_as(root, root.host_path("/bin/settings"),
                                {"call settings.set", "key=lock.idle", "value=600"});
  EXPECT_EQ(set.rc, (int)BUS_OK) << set.text;
  BusReply get = bus_request_as(root, root.host_path("/bin/probe"), {"call settings.get", "key=lock.idle"});
  EXPECT_EQ(get.rc, (int)BUS_OK);
  EXPECT_NE(get.text.find("\nvalue=600\n"), std::string::npos) << get.text;
  set = bus_request_as(root, root.host_path("/bin/probe"), {"call settings.set", "key=lock.idle", "value=300"});
  EXPECT_EQ(set.rc, (int)BUS_REFUSED);
  // This test program is none of the root's programs: the service refuses it.
  bus_begin("call settings.get");
  bus_add_pair("key", "lock.idle");
  EXPECT_EQ(bus_call(BUS_CALL_TIMEOUT), BUS_REFUSED);
  EXPECT_STREQ(bus_answer(), "err sender outside\n");
}

}  // namespace
