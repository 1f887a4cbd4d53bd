// The window server's display back-ends: windows shown on an X11 display
// when one is there, and PNG images of windows. A program that shows windows
// calls host_display_attach once before its first window.
#pragma once

void host_display_attach();
