// libFuzzer harness of the settings-manifest parser: any text, loaded after
// the tables already hold an app, must neither read nor write out of bounds,
// and a rejected text must leave the tables as they were.
//
// Built by a clang build (CMAKE_CXX_COMPILER=clang++, target manifest_fuzz);
// run for example with -max_total_time=60 -max_len=4096.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/settingsman/manifest.h"
#include "lib/settingsman/manifest_tables.h"

namespace {

const char BASE[] =
    "manifest 1\napp base\npage main base.title gear apps\nfield a choice base.a x\nread base.get\nnote base.n 3\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  manifest_reset();
  if (manifest_parse(BASE, sizeof BASE - 1) == MANIFEST_FAILED) abort();
  static ManifestTables before;
  memcpy(&before, &manifest_tables, sizeof before);
  // The first byte picks the entry point.
  const char* text = (const char*)data + (size ? 1 : 0);
  size_t n = size ? size - 1 : 0;
  u64 r = size && (data[0] & 1) ? manifest_load_app(text, n, "fuzz") : manifest_parse(text, n);
  if (r == MANIFEST_FAILED) {
    if (manifest_tables.pool_length != before.pool_length || manifest_tables.app_count != before.app_count ||
        manifest_tables.page_count != before.page_count || manifest_tables.record_count != before.record_count ||
        memcmp(manifest_tables.pages, before.pages, sizeof before.pages[0] * before.page_count) != 0 ||
        memcmp(manifest_tables.records, before.records, sizeof before.records[0] * before.record_count) != 0)
      abort();
  } else if (manifest_last_error() != 0 || manifest_app_count() != before.app_count + 1) {
    abort();
  }
  // Every getter over and past the tables.
  for (u64 p = 0; p <= manifest_page_count(); p++) {
    const char* t = manifest_page_title(p);
    const char* g = manifest_page_group(p);
    if (t) (void)strlen(t);
    if (g) (void)strlen(g);
    u64 first = manifest_page_first_record(p), count = manifest_page_record_count(p);
    if (p < manifest_page_count() && first + count > manifest_record_count()) abort();
  }
  for (u64 r2 = 0; r2 <= manifest_record_count(); r2++) {
    const char* strs[] = {manifest_record_key(r2), manifest_record_label(r2), manifest_field_extra(r2),
                          manifest_field_read(r2), manifest_field_write(r2)};
    for (const char* s : strs)
      if (s) (void)strlen(s);
  }
  return 0;
}
