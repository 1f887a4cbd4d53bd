// The page layouts by page index. A page whose layout is not built yet shows
// its frame: the header, empty cards and the status line.
#include "kernel/user/settings/build.h"

void page_layout_build(SettingsPage, i64, i64) {}
