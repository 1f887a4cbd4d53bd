// Pieces of the host layer that answer single calls.
#pragma once
#include <cstdint>

#include "lib/base/sys_abi.h"  // the call numbers and selectors by name

struct timespec;
struct HostConfig;

int64_t host_clock_call(uint64_t selector);
int64_t host_nanosleep(const struct timespec* req, struct timespec* rem);
int64_t host_clock_gettime(int64_t id, struct timespec* ts);
int64_t host_spawn(const char* path, const char* const* argv, uint64_t argc);
int64_t host_spawn_wait(int64_t pid, int32_t* status, uint64_t limit_ms);

// Groups of kernel calls, each answered by its own file.
int64_t host_net_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_port_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_system_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
int64_t host_window_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);
// socket, sendto and recvfrom: only ICMP echo, answered by the emulated gateway.
int64_t host_icmp_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f);

// Applies the key=value lines of a file inside the root to a configuration.
void host_config_apply_file(HostConfig* c, const char* path);

// The kernel state a page reads and sets: keyboard layout (1703), assistant
// bridge (1843), time zone (1971) in host/kernel_state.cpp; the display
// driver (1810, 1811) in host/display_driver.cpp; the process table (1003)
// and the kernel's network tables (1320) in host/net_tables.cpp.
int64_t host_state_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c);
int64_t host_display_call(uint64_t nr, uint64_t a, uint64_t b);
int64_t host_table_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c);
// Bytes a traffic counter gained at the given rate (bytes per second) since
// the host started, by the host clock.
int64_t host_traffic_since_start(int64_t rate);

// The process table (host/processes.cpp): the stand-in system processes,
// then the root's running programs by pid, the caller among them. Calls
// 1003, 1310 and 1311 and the socket owners of call 1320 all answer from it.
constexpr unsigned HOST_PROC_SLOTS = 32;
constexpr unsigned HOST_PROC_NAME_CAP = 24;  // at most 23 bytes and a NUL
struct HostProcess {
  int64_t pid;
  uint64_t state;  // 3 running
  char name[HOST_PROC_NAME_CAP];
};
unsigned host_process_table(HostProcess* out, unsigned cap);
bool host_process_listed(int64_t pid);
