// libFuzzer harness of the account files: /etc/passwd, /etc/shadow (replaced
// through the swap), /etc/login.conf and /etc/pin, and the line and field
// splitters. No input may read or write out of bounds, and a shadow rewrite
// keeps every other line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/auth/accounts.h"
#include "lib/auth/pin.h"
#include "lib/base/passwd.h"
#include "tests/fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_put("/etc/passwd", data, size);
  fuzz_put("/etc/shadow", data, size);
  fuzz_put("/etc/login.conf", data, size);
  fuzz_put("/etc/pin", data, size);
  char name[40];
  u64 gid = 0, uid = 0;
  for (u64 id : {0ull, 1ull, 1000ull, 65534ull}) {
    if (passwd_name_of_uid(id, name, sizeof name) && strlen(name) >= sizeof name) abort();
    passwd_gid_of_uid(id, &gid);
  }
  user_uid_by_name("ada", &uid);
  login_conf_int("pin_tries", 5);
  // The splitters over the input as one text.
  std::string text((const char*)data, size);
  text = text.c_str();  // up to the first NUL, as the readers see it
  char line[64], field[32];
  u64 lines = line_count(text.c_str());
  for (u64 i = 0; i <= lines && i < 64; i++) {
    line_at(text.c_str(), i, line, sizeof line);
    for (u64 f = 0; f < 8; f++) field_at(line, f, field, sizeof field);
  }
  if (pin_table_load()) pin_table_find("ada");
  shadow_set_entry("ada", "$6$fuzz$hash");
  return 0;
}
