// Hands the X11 display and the PNG writer to the window server.
#include "host/display/display.h"

#include "host/display/display_internal.h"

namespace {
constexpr HostDisplayOps kOps = {
    display_png_write_fd, display_x11_open,    display_x11_close,   display_x11_title,
    display_x11_move,     display_x11_resize,  display_x11_damage,  display_x11_focused,
    display_x11_poll,     display_x11_window,  display_x11_pixel,   display_x11_disconnect,
    display_x11_wait_fd,  display_x11_show,
};
}  // namespace

void host_display_attach() { wm_display_set(&kOps); }

void host_display_prepare() { display_x11_prepare(); }
