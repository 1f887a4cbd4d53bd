// /bin/tuq: the package tool. "tuq remove <app>" removes the app's folder
// under /apps, its granted rights and the values the settings service keeps
// for it. Exit status: 0 removed, 1 not installed or not removable, 2
// malformed call.
#include <cstring>

#include "host/programs/apps_common.h"
#include "host/programs/sibling.h"

int main(int argc, char** argv) {
  Sibling s{"tuq", {}, {}};
  int early = sibling_begin(&s, argc, argv, SIBLING_NO_STDIN);
  if (early >= 0) return early;
  if (argc != 3 || strcmp(argv[1], "remove")) {
    sibling_out("tuq: usage: tuq remove <app>\n");
    return 2;
  }
  std::string name = argv[2];
  std::string folder = apps_folder(name);
  if (folder.empty()) {
    sibling_out("tuq: not installed " + name + "\n");
    return 1;
  }
  bool ok = sibling_remove_tree(folder.c_str());
  // A package may come in both forms.
  std::string other = apps_folder(name);
  if (ok && !other.empty()) ok = sibling_remove_tree(other.c_str());
  if (!ok) {
    sibling_out("tuq: cannot remove " + name + "\n");
    return 1;
  }
  apps_granted_set(name, 0);
  sibling_remove_tree(("/var/travin/apps/" + name).c_str());
  sibling_out("tuq: removed " + name + "\n");
  return 0;
}
