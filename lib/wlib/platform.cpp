/*
 * Turns typed arguments into raw sys_call words for windows, accessibility uploads and private
 * memory. Points and sizes travel two to a word through wlib_pack, which does not mask, so a low
 * part above 65535 would spill into the high part. No state is kept here: a caller holds the
 * window handle or the mapped address and passes it back.
 */
#include "lib/wlib/platform.h"

#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {
constexpr u64 A11Y_BEGIN = 1;
}  // namespace

i64 sys_a11y_begin() { return sys_call(KSYS_A11Y, 0, A11Y_BEGIN); }
i64 sys_a11y_chunk(const void* nodes, u64 count) { return sys_call(KSYS_A11Y, (u64)nodes, count); }
i64 sys_a11y_commit() { return sys_call(KSYS_A11Y, 0, 0); }
i64 sys_a11y_names(const void* names, u64 bytes) { return sys_call(KSYS_A11Y, (u64)names, A11Y_NAMES | bytes); }

// The descriptor is sent plus one because 0 stands for none: -1 goes out as 0, and the valid
// descriptor 0 as 1.
i64 sys_window_create(u64 x, u64 y, u64 w, u64 h, const char* title, i64 shm_fd) {
  return sys_call(KSYS_WIN_CREATE, wlib_pack(x, y), wlib_pack(w, h), (u64)title, 0,
                  shm_fd >= 0 ? (u64)shm_fd + 1 : 0);
}

// Comparing with exactly 1 makes a negative failure read as no event.
bool sys_window_next_event(u64 handle, WinEvent* event) {
  return sys_call(KSYS_WIN_EVENT, handle, (u64)event) == 1;
}

i64 sys_window_attribute(u64 handle, u64 selector) { return sys_call(KSYS_WIN_ATTR, handle, selector); }

bool sys_window_surface_ok(u64 handle) { return sys_window_attribute(handle, WIN_ATTR_SURFACE_OK) == 1; }

void sys_window_move(u64 handle, u64 x, u64 y) { sys_call(KSYS_WIN_MOVE, handle, wlib_pack(x, y)); }

void sys_window_destroy(u64 handle) { sys_call(KSYS_WIN_DESTROY, handle); }

bool sys_window_set_property(u64 handle, u64 key, u64 value) {
  return !sys_failed(sys_call(KSYS_WIN_PROP, handle, key, value));
}

void sys_window_set_title(u64 handle, const char* text) {
  sys_call(KSYS_WIN_TITLE, handle, (u64)text, str_len(text) + 1);
}

bool sys_window_attach_surface(u64 handle, i64 fd) {
  return !sys_failed(sys_call(KSYS_SURFACE_ATTACH, handle, (u64)fd));
}

i64 sys_window_present(u64 handle, u64 x, u64 y, u64 w, u64 h) {
  return sys_call(KSYS_SURFACE_PRESENT, handle, wlib_pack(x, y), wlib_pack(w, h));
}

i64 sys_window_wait(u64 ms) { return sys_call(KSYS_WIN_WAIT, ms); }

// An anonymous mapping has no file behind it, hence descriptor -1 and offset 0.
i64 mem_map_anon(u64 bytes) { return sys_call(SYS_MMAP, 0, bytes, PROT_RW, MAP_ANON_PRIVATE, (u64)-1, 0); }

void mem_unmap(void* address, u64 bytes) { sys_call(SYS_MUNMAP, (u64)address, bytes); }
