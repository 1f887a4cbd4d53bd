// The back-ends' entry points, gathered into the window server's table by
// host_display_attach.
#pragma once
#include <cstdint>

#include "host/window_internal.h"

bool display_png_write_fd(int fd, const HostWin* w);

bool display_x11_open(HostWin* w);
void display_x11_close(uint64_t handle);
void display_x11_title(const HostWin* w);
void display_x11_move(const HostWin* w);
void display_x11_resize(const HostWin* w);
void display_x11_damage(const HostWin* w, uint64_t x, uint64_t y, uint64_t cw, uint64_t ch);
int display_x11_focused(uint64_t handle);
void display_x11_poll(bool readable);
void display_x11_prepare();
void display_x11_show(HostWin* w);
uint64_t display_x11_window(uint64_t handle);
bool display_x11_pixel(uint64_t handle, uint64_t x, uint64_t y, uint32_t* out);
void display_x11_disconnect();
int display_x11_wait_fd();  // the display connection, -1 without one
