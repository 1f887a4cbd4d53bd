// Pieces of the host layer that answer single calls.
#pragma once
#include <cstdint>

struct timespec;

int64_t host_clock_call(uint64_t selector);
int64_t host_nanosleep(const struct timespec* req, struct timespec* rem);
int64_t host_clock_gettime(int64_t id, struct timespec* ts);
int64_t host_spawn(const char* path, const char* const* argv, uint64_t argc);
