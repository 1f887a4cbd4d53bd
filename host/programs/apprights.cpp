// /bin/apprights: the rights and usage of installed apps.
//   apprights list                  "app <name> <granted> <declared> <cpu> <wake> <sent> <received> data=<0|1>"
//   apprights set <name> [<right>...]   grants exactly these rights
//   apprights stop <name>           "apprights: stop <processes stopped> <name>"
// Exit status: 0 done, 1 refused (not installed, a right not declared), 2
// malformed call. The failure word "notsaved" makes set behave as when the
// rights take effect but cannot be kept: the rights are granted (list shows
// them) and set answers "not saved". When storing them fails in truth,
// nothing changes and set answers "not saved" too.
#include <cstdlib>
#include <cstring>

#include "host/programs/apps_common.h"
#include "host/programs/sibling.h"
#include "host/root_files.h"

namespace {

int list() {
  std::string out = "apprights 1\n";
  for (const std::string& name : apps_installed_names()) {
    out += "app " + name + " " + std::to_string(apps_granted(name)) + " " + std::to_string(apps_declared(name));
    for (const char* key : {"cpu", "wake", "sent", "received"}) out += " " + std::to_string(atoll(apps_usage(name, key).c_str()));
    out += std::string(" data=") + (atoll(apps_usage(name, "data").c_str()) ? "1" : "0") + "\n";
  }
  sibling_out(out);
  return 0;
}

int set(const Sibling& s, int argc, char** argv) {
  std::string name = argv[2];
  if (apps_folder(name).empty()) {
    sibling_out("apprights: not installed " + name + "\n");
    return 1;
  }
  uint64_t declared = apps_declared(name);
  uint64_t ceiling = declared == APPS_NO_MANIFEST ? 0 : declared;
  uint64_t mask = 0;
  for (int i = 3; i < argc; i++) {
    int bit = apps_right_bit(argv[i]);
    if (bit < 0) {
      sibling_out(std::string("apprights: unknown right ") + argv[i] + "\n");
      return 2;
    }
    if (!(ceiling & (1ull << bit))) {
      sibling_out(std::string("apprights: refused ") + argv[i] + " not declared\n");
      return 1;
    }
    mask |= 1ull << bit;
  }
  if (!apps_granted_set(name, mask) || s.failure == "notsaved") {
    sibling_out("apprights: not saved " + name + "\n");
    return 0;
  }
  sibling_out("apprights: set " + name + " mask=" + std::to_string(mask) + "\n");
  return 0;
}

int stop(const std::string& name) {
  std::string folder = apps_folder(name);
  if (folder.empty()) {
    sibling_out("apprights: not installed " + name + "\n");
    return 1;
  }
  // The folder's USAGE file counts the app's processes; they are gone now.
  long procs = atol(apps_usage(name, "procs").c_str());
  std::string usage, out;
  root_file_read((folder + "/USAGE").c_str(), &usage, 4096);
  for (const std::string& line : root_text_lines(usage))
    if (line.compare(0, 6, "procs=") != 0) out += line + "\n";
  if (procs > 0) root_file_replace((folder + "/USAGE").c_str(), out + "procs=0\n");
  sibling_out("apprights: stop " + std::to_string(procs) + " " + name + "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Sibling s{"apprights", {}, {}};
  int early = sibling_begin(&s, argc, argv, SIBLING_NO_STDIN);
  if (early >= 0) return early;
  if (argc == 2 && !strcmp(argv[1], "list")) return list();
  if (argc >= 3 && !strcmp(argv[1], "set")) return set(s, argc, argv);
  if (argc == 3 && !strcmp(argv[1], "stop")) return stop(argv[2]);
  sibling_out("apprights: usage: apprights list | set <app> [<right>...] | stop <app>\n");
  return 2;
}
