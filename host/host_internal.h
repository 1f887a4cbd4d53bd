// Pieces of the host layer that answer single calls.
#pragma once
#include <cstdint>

#include "lib/base/sys_abi.h"  // the call numbers and selectors by name

struct timespec;

int64_t host_clock_call(uint64_t selector);
int64_t host_nanosleep(const struct timespec* req, struct timespec* rem);
int64_t host_clock_gettime(int64_t id, struct timespec* ts);
int64_t host_spawn(const char* path, const char* const* argv, uint64_t argc);

// Groups of kernel calls, each answered by its own file.
int64_t host_net_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_port_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_system_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_window_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
// socket, sendto and recvfrom: only ICMP echo, answered by the emulated gateway.
int64_t host_icmp_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
