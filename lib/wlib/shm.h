// Shared pixel surfaces: memory the program and the window server both map,
// through which a window's pixels are handed over without copying. 4 bytes a
// pixel, rows one after another.
#pragma once
#include "lib/base/types.h"

// A new surface of `bytes`, mapped read-write and shared; 0 for 0 bytes or on
// any failure, and then no descriptor is left open. On success the object's
// descriptor is kept for shm_last_fd; the caller hands it to the window
// server and then closes it.
void* shm_buffer_create(u64 bytes);
// Valid only until the next shm_buffer_create.
i64 shm_last_fd();
void shm_close_fd(i64 fd);
