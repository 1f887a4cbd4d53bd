// The package pages: pages that installed apps add with a settings manifest,
// 19 and up in the page index, at most eight.
#pragma once
#include "kernel/user/settings/pages.h"
#include "lib/base/types.h"

// Package pages found by the manifest discovery (none until it runs).
extern u64 package_page_count;
PageCategory package_page_category(u64 j);
// The status line of package page j (empty until a page action sets it).
const char* package_page_status(u64 j);
