// libFuzzer harness of the theme file readers: schemes, theme.conf, the
// overrides, the time rules and the shape files, in memory and read from a
// file in chunks (lines cut at the chunk's edge). No input may read or write
// out of bounds; the small parsers only ever accept what they describe.
#include <cstdint>
#include <cstdlib>

#include "lib/theme/theme_file.h"
#include "tests/fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  u64 type = data[0] % 5;
  const char* text = (const char*)data + 1;
  u64 n = size - 1;
  theme_parse_lines(text, n, type);
  fuzz_put("/etc/themes/fuzz.scheme", data + 1, n);
  theme_read_file("/etc/themes/fuzz.scheme", type);
  u64 value = 0;
  if (theme_parse_hex6(text, n, &value) && value > 0xFFFFFF) abort();
  if (theme_parse_hhmm(text, n, &value) && value >= 24 * 60) abort();
  theme_parse_decimal(text, n, &value);
  theme_key_equals(text, n, "accent");
  return 0;
}
