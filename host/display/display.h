// The window server's display back-ends: windows shown on an X11 display
// when one is there, and PNG images of windows. A program that shows windows
// calls host_display_attach once before its first window.
#pragma once

void host_display_attach();
// Starts opening the X11 display in the background, once the root's host
// configuration is read, when windows are to be shown on one: the
// connection's set-up then overlaps the program's own start instead of
// holding up its first window.
void host_display_prepare();
