// The window library's calls to the window server, the accessibility service
// and the memory the library maps for itself. Every other part of the library
// reaches the kernel through these. Raw results follow lib/base/sys.h: -4095
// to -1 is a failure.
#pragma once
#include "lib/base/sys_abi.h"
#include "lib/base/types.h"

// Packed point and size: the high part shifted left by 16, not masked.
inline u64 wlib_pack(u64 hi, u64 lo) { return (hi << 16) | lo; }

// Accessibility upload (call 1910).
i64 sys_a11y_begin();                         // failed = upload refused
i64 sys_a11y_chunk(const void* nodes, u64 count);  // raw result
i64 sys_a11y_commit();                             // raw result
i64 sys_a11y_names(const void* names, u64 bytes);  // raw result

// Windows (calls 2100..2141).
i64 sys_window_create(u64 x, u64 y, u64 w, u64 h, const char* title, i64 shm_fd);  // fd -1 = none
bool sys_window_next_event(u64 handle, WinEvent* event);  // true when an event was written
i64 sys_window_attribute(u64 handle, u64 selector);
bool sys_window_surface_ok(u64 handle);  // exactly 1
void sys_window_move(u64 handle, u64 x, u64 y);
void sys_window_destroy(u64 handle);
bool sys_window_set_property(u64 handle, u64 key, u64 value);
void sys_window_set_title(u64 handle, const char* text);  // sent with its length + 1
bool sys_window_attach_surface(u64 handle, i64 fd);
i64 sys_window_present(u64 handle, u64 x, u64 y, u64 w, u64 h);
// Sleeps until input may be there for a window or ms have passed (call
// 2117): 1, 0, or a failure when the server offers no such wait.
i64 sys_window_wait(u64 ms);

// Private anonymous read-write mapping; the address or the raw failed result.
i64 mem_map_anon(u64 bytes);
void mem_unmap(void* address, u64 bytes);
