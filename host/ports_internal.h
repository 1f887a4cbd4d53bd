// Pieces of the host layer behind call 1960 and the older clipboard calls.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens <root>/run/<sub> (made when missing), no link followed on the way:
// a descriptor the caller works through (openat, renameat, unlinkat, or
// /proc/self/fd/N/name for sockets) and closes, or a negated errno. Names
// are never resolved through the folder's path again, so swapping the
// folder for a link meanwhile changes nothing.
int host_run_dir(const char* sub);

// Endpoints (host/port_transport.cpp).
int64_t host_port_bind(uint64_t name, uint64_t length, uint64_t flag);
int64_t host_port_open(uint64_t name, uint64_t length);
int64_t host_port_send(uint64_t handle, uint64_t frame, uint64_t length);
int64_t host_port_receive(uint64_t frame, uint64_t capacity, uint64_t sender, uint64_t wait_ms);

// The clipboards and drag-and-drop (host/clipboard.cpp).
int64_t host_clip_short_put(uint64_t board, uint64_t text, uint64_t length);
int64_t host_clip_short_get(uint64_t board, uint64_t buffer, uint64_t capacity);
int64_t host_clip_long_put(uint64_t text, uint64_t length);
int64_t host_clip_long_get(uint64_t buffer, uint64_t capacity);
int64_t host_drag_end();
int64_t host_drag_active();
