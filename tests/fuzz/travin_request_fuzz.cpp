// libFuzzer harness of the settings service's request handling: any request
// text from any client, against the state the requests before it left. No
// input may read or write out of bounds, every answer is one or more whole
// lines, the audit file holds printable lines only, each with one field of
// each name, and the clients file stays within its bound.
//
// Built by a clang build (CMAKE_CXX_COMPILER=clang++, target
// travin_request_fuzz); run for example with -max_total_time=300 -max_len=2048.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/root_files.h"
#include "host/travin/travin.h"
#include "tests/fuzz/fuzz_root.h"

namespace {

const char* const CLIENTS[] = {"settings", "quillo", "taskbar", "notiz.prog", "mallory", "x"};

const char MANIFEST[] =
    "manifest 1\napp notiz\npage notiz-main notiz.title note apps\nfield autosave bool notiz.autosave yes\n"
    "read notiz.get\nwrite notiz.set\nfield folder text notiz.folder /users/notes\nread notiz.get\n"
    "write notiz.set\n";

void check_audit() {
  std::string audit;
  root_file_read("/var/travin/audit", &audit, TRAVIN_FILE_MAX + 1);
  size_t start = 0;
  while (start < audit.size()) {
    size_t end = audit.find('\n', start);
    if (end == std::string::npos) abort();  // every entry ends its line
    std::string line = audit.substr(start, end - start);
    for (unsigned char c : line)
      if (c < 0x20 || c >= 0x7f) abort();
    for (const char* field : {" client=", " verb=", " action=", " decision=", " result="}) {
      size_t at = line.find(field);
      if (at == std::string::npos || line.find(field, at + 1) != std::string::npos) abort();
    }
    start = end + 1;
  }
}

void check_clients() {
  std::string clients;
  root_file_read("/var/travin/clients", &clients, TRAVIN_FILE_MAX + 1);
  if (root_text_lines(clients).size() > TRAVIN_CLIENTS_MAX) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz_root();
    fuzz_put("/apps/notiz.prog/SETTINGS", (const uint8_t*)MANIFEST, sizeof MANIFEST - 1);
    const char update[] = "app=1.5.0\nsys=413\ncommit=9f3c2ab\nnote=a\n";
    fuzz_put("/host/update.conf", (const uint8_t*)update, sizeof update - 1);
    root_make_dirs(TRAVIN_DIR);
    ready = true;
  }
  if (size == 0) return 0;
  // The first byte picks the client; the rest is the request as it came.
  std::string client = CLIENTS[data[0] % (sizeof CLIENTS / sizeof CLIENTS[0])];
  std::string text((const char*)data + 1, size - 1);
  std::string answer = travin_request(client, text);
  if (answer.empty() || answer.back() != '\n') abort();
  if (data[0] & 0x80) {
    std::string refused = travin_refuse_sender(text, "outside");
    if (refused != "err sender outside\n") abort();
  }
  travin_flush();  // the service writes the counters once its answers are out
  check_audit();
  check_clients();
  return 0;
}
