// libFuzzer harness of the preset reader and writer: any text parses within
// its fields, and what the writer makes of it reads back to the same preset
// (the written form is a fixed point).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/theme/presets.h"

namespace {
char g_first[PRESET_TEXT_CAP];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= PRESET_TEXT_CAP) return 0;
  preset_scratch_reset();
  preset_text_parse((const char*)data, size);
  if (g_preset_scratch.accepted == 0) return 0;
  u64 n = preset_text_serialise();
  if (n >= PRESET_TEXT_CAP) abort();
  memcpy(g_first, g_preset_text, n);
  preset_scratch_reset();
  preset_text_parse(g_first, n);
  u64 again = preset_text_serialise();
  if (again != n || memcmp(g_first, g_preset_text, n) != 0) abort();
  return 0;
}
