/*
 * Reports no package pages, one fixed category and an empty status.
 */
#include "kernel/user/settings/pages/package_pages.h"

u64 package_page_count = 0;

PageCategory package_page_category(u64) { return CAT_PACKAGES; }

const char* package_page_status(u64) { return ""; }
