/*
 * Creates an anonymous memory file, sizes it and maps it, closing the descriptor when sizing or
 * mapping fails.
 */
#include "lib/wlib/shm.h"

#include "lib/base/sys.h"

namespace {
i64 g_last_fd = -1;
}  // namespace

void* shm_buffer_create(u64 bytes) {
  if (bytes == 0) return nullptr;
  i64 fd = sys_call(SYS_MEMFD_CREATE, 0, SHM_CREATE_FLAGS);
  if (sys_failed(fd)) return nullptr;
  // A new memory file has length zero, so it needs its size before use.
  if (sys_failed(sys_call(SYS_FTRUNCATE, (u64)fd, bytes))) {
    shm_close_fd(fd);
    return nullptr;
  }
  i64 at = sys_call(SYS_MMAP, 0, bytes, PROT_RW, MAP_SHARED_, (u64)fd, 0);
  if (sys_failed(at) || at == 0) {
    shm_close_fd(fd);
    return nullptr;
  }
  g_last_fd = fd;
  return (void*)at;
}

i64 shm_last_fd() { return g_last_fd; }

void shm_close_fd(i64 fd) { sys_call(SYS_CLOSE, (u64)fd); }
