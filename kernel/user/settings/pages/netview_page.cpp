#include "kernel/user/settings/pages/netview_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/netview.h"

// A process's mode starts at the first choice; the fallback shows the
// kernel's.
void netview_load() {
  dropdowns.selected[ID_NETVIEW_MODE] = 0;
  dropdowns.selected[ID_NETVIEW_FALLBACK] = netview_fallback_query();
}

// The process list, the actions and the page's elements come with its
// content.
void netview_apply(i32) {}
void netview_fallback_apply(i32) {}
void netview_page_build(i64, i64) {}
