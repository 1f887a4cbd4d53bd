// libFuzzer harness of the message catalogue: the English file and a
// language's file laid over it, read at start and on a switch. No input may
// read or write out of bounds, and every lookup answers a NUL-terminated
// text within its slot.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/base/msg.h"
#include "tests/fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t cut = fuzz_split(data, size);
  fuzz_put("/usr/share/locale/en/messages", data, cut);
  size_t rest = cut < size ? cut + 1 : size;
  fuzz_put("/usr/share/locale/de/messages", data + rest, size - rest);
  fuzz_put("/etc/locale.conf", (const uint8_t*)"lang=de\n", 8);
  msg_init();
  // Keys taken from the input itself, and a few fixed ones.
  char key[MSG_KEY_SLOT + 8];
  for (size_t start = 0; start < cut; start += 17) {
    size_t n = 0;
    while (start + n < cut && n < sizeof key - 1 && data[start + n] != '=' && data[start + n] != '\n') {
      key[n] = (char)data[start + n];
      n++;
    }
    key[n] = 0;
    if (strlen(msg_text(key)) >= MSG_VALUE_SLOT && strcmp(msg_text(key), key) != 0) abort();
  }
  if (msg_key_count() > MSG_MAX_KEYS) abort();
  msg_language_switch("en");
  msg_language_switch("de");
  return 0;
}
