#include "kernel/user/settings/pages/info_page.h"

// The report, its export and the page's elements come with its content.
void info_export(i32) {}
void info_page_build(i64, i64) {}
