// Kernel calls of this group not emulated yet answer ENOSYS.
#include <cerrno>

#include "host/host_internal.h"

int64_t host_window_call(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) { return -ENOSYS; }
