// A root with a logged-in user "ada" who owns what the test creates, for the
// preset store's tests.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/host.h"
#include "lib/theme/presets.h"
#include "tests/support/temp_root.h"

struct PresetRoot {
  TempRoot root;
  unsigned me = (unsigned)getuid();
  unsigned my_gid = (unsigned)getgid();
  PresetRoot() {
    root.write("/etc/passwd", "ada:x:" + std::to_string(me) + ":" +
                                  std::to_string(my_gid) + ":Ada:/users/ada:/bin/sh\n" +
                                  "bob:x:" + std::to_string(me + 4242) + ":" + std::to_string(me + 4242) +
                                  ":Bob:/users/bob:/bin/sh\n");
    root.mkdir("/users/ada/config");
    host_config()->uid = me;
  }
  // Logs in another user, for whom the test's files belong to someone else.
  void log_in_bob() {
    root.mkdir("/users/bob/config");
    host_config()->uid = me + 4242;
  }
  void chmod(const std::string& rel, int mode) const { ::chmod(root.host_path(rel).c_str(), mode); }
  void symlink(const std::string& target, const std::string& rel) const {
    ::symlink(target.c_str(), root.host_path(rel).c_str());
  }
};

// A preset text with the given lines after a name.
inline std::string preset_text(const std::string& name, const std::string& lines) {
  return "name=" + name + "\n" + lines;
}
