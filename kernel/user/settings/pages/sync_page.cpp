#include "kernel/user/settings/pages/sync_page.h"

// The sync texts and the page's elements come with its content.
void sync_load() {}
void sync_page_build(i64, i64) {}
