// The manifest tables shared by the parser and the getters.
#pragma once
#include "lib/settingsman/manifest.h"

struct ManifestTables {
  char pool[MANIFEST_POOL_CAP];
  u64 pool_length;
  ManifestApp apps[MANIFEST_APPS_MAX];
  u64 app_count;
  ManifestPage pages[MANIFEST_PAGES_MAX];
  u64 page_count;
  ManifestRecord records[MANIFEST_RECORDS_MAX];
  u64 record_count;
  ManifestError last_error;
};

extern ManifestTables manifest_tables;

// The string of a handle; null for 0.
const char* manifest_string(u32 handle);
