#include "kernel/user/settings/pages/language_page.h"

#include "kernel/user/settings/dropdowns.h"
#include "kernel/user/settings/element_ids.h"
#include "lib/base/msg.h"
#include "lib/base/sys.h"

namespace {

constexpr u64 LANGUAGE_ENGLISH = 0;
constexpr u64 LANGUAGE_GERMAN = 1;

}  // namespace

void language_load() {
  bool german = msg_language()[0] == 'd';
  i64 layout = sys_call(KSYS_KEYMAP, KEYMAP_GET);
  dropdowns.selected[ID_LANGUAGE] = german ? LANGUAGE_GERMAN : LANGUAGE_ENGLISH;
  dropdowns.selected[ID_KEYBOARD] = sys_failed(layout) ? 0 : (u64)layout;
}

// The action and the page's elements come with its content.
void language_apply(i32) {}
void language_page_build(i64, i64) {}
