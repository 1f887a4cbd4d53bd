// /bin/marvotelin: the booking agent. "marvotelin v1 hello" greets and, when
// a booking account is held (/var/marvotelin/account, left by konto's
// exchange), names it on a line "account", TAB, the id.
#include <cstring>

#include "host/programs/sibling.h"
#include "host/root_files.h"

int main(int argc, char** argv) {
  Sibling s{"marvotelin", {}, {}};
  int early = sibling_begin(&s, argc, argv, SIBLING_NO_STDIN);
  if (early >= 0) return early;
  if (argc != 3 || strcmp(argv[1], "v1") || strcmp(argv[2], "hello")) {
    sibling_out("marvotelin: usage: marvotelin v1 hello\n");
    return 2;
  }
  sibling_out("hello v1 marvotelin\n");
  std::string id;
  root_file_read("/var/marvotelin/account", &id, 256);
  id = id.substr(0, id.find('\n'));
  if (!id.empty()) sibling_out("account\t" + id + "\n");
  return 0;
}
