// libFuzzer harness of the manifest queries: a fixed set of apps and pages,
// asked about with page and record numbers and page ids taken from the input.
// No query may read out of bounds; a found id names that page.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/settingsman/manifest.h"

namespace {

const char APPS[] =
    "manifest 1\napp base\npage main base.title gear apps\nfield a choice base.a x\nread base.get\nnote base.n 3\n";

u64 take_u64(const uint8_t* data, size_t size, size_t* pos) {
  u64 v = 0;
  for (int i = 0; i < 8 && *pos < size; i++) v = v << 8 | data[(*pos)++];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = false;
  if (!loaded) {
    manifest_reset();
    if (manifest_parse(APPS, sizeof APPS - 1) == MANIFEST_FAILED) abort();
    loaded = true;
  }
  size_t pos = 0;
  u64 page = take_u64(data, size, &pos) % (manifest_page_count() + 4);
  u64 record = take_u64(data, size, &pos) % (manifest_record_count() + 4);
  manifest_page_id(page);
  manifest_page_title(page);
  manifest_page_group(page);
  manifest_page_first_record(page);
  manifest_page_record_count(page);
  manifest_page_app(page);
  manifest_record_kind(record);
  manifest_field_type(record);
  manifest_record_column(record);
  manifest_record_key(record);
  manifest_record_label(record);
  manifest_field_extra(record);
  manifest_field_read(record);
  manifest_field_write(record);
  manifest_note_level(record);
  char id[64];
  size_t n = size - pos < sizeof id - 1 ? size - pos : sizeof id - 1;
  memcpy(id, data + pos, n);
  id[n] = 0;
  u64 found = manifest_page_find(id);
  if (found < manifest_page_count() && strcmp(manifest_page_id(found), id) != 0) abort();
  return 0;
}
