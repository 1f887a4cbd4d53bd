// Linked into every test program: its windows get the display back-ends (PNG
// images, an X11 display when one is asked for), as the program's own start
// gives them.
#include "host/display/display.h"

namespace {
const bool g_attached = (host_display_attach(), true);
}  // namespace
