// The process table (call 1003) and the kernel's network tables (call
// 1320): the processes of host/processes.cpp, the sockets of the system
// processes and of the caller, and per-program traffic counters that grow
// over the host clock at fixed shares of the configured rates.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

constexpr uint64_t PROC_SLOTS = 32;
constexpr uint64_t SOCKET_ROWS = 16;
constexpr uint64_t TRAFFIC_ROWS = 24;
constexpr uint64_t NAME_COLUMNS = 24;

enum NetTable : uint64_t {
  TABLE_SOCKETS = 2,
  TABLE_PROCESS_NAMES = 3,
  TABLE_TRAFFIC = 4,
  TABLE_TRAFFIC_NAMES = 5,
};

// A socket belongs to a process by name (none: the calling program); its
// owner column is that process's slot + 1, and it is not in use while the
// process is not in the table.
struct Socket {
  const char* owner;
  uint64_t protocol;   // 1 tcp, 2 udp, 3 icmp
  uint64_t local_port;
  uint32_t remote;     // 0 none
  uint64_t remote_port;
};
constexpr Socket SOCKETS[] = {
    {"fenster", 1, 6000, 0, 0},
    {"travin", 2, 5353, 0, 0},
    {"post", 1, 49152, 0x5DB8D822, 993},  // 93.184.216.34
    {"post", 1, 49153, 0x5DB8D822, 443},
    {nullptr, 3, 0, 0x0A000202, 0},       // the gateway ping
};
constexpr uint64_t SOCKET_COUNT = sizeof SOCKETS / sizeof SOCKETS[0];

// Traffic rows: a name and its share of the configured rates, per thousand.
struct Traffic {
  const char* name;
  int64_t up_share, down_share;
  int64_t sent0, received0;
};
constexpr Traffic TRAFFIC[] = {
    {"post", 500, 300, 81920, 524288},
    {"travin", 100, 50, 4096, 2048},
    {"settings", 50, 50, 1024, 1024},
    {"update", 350, 600, 2048, 3145728},
};
constexpr uint64_t TRAFFIC_COUNT = sizeof TRAFFIC / sizeof TRAFFIC[0];

int64_t name_cell(const char* name, uint64_t column) {
  if (column >= NAME_COLUMNS) return -EINVAL;
  size_t n = strlen(name);
  return column < n ? (unsigned char)name[column] : 0;
}

int64_t process_cell(uint64_t slot, uint64_t field) {
  if (slot >= PROC_SLOTS) return -EINVAL;
  if (field != 0 && field != 1 && field != 3) return -EINVAL;
  HostProcess table[HOST_PROC_SLOTS];
  unsigned n = host_process_table(table, HOST_PROC_SLOTS);
  if (slot >= n) return 0;
  if (field == 0) return 1;
  return field == 1 ? table[slot].pid : (int64_t)table[slot].state;
}

// The slot of a socket's owner in the table; -1 when it is not listed.
int64_t owner_slot(const Socket& s, const HostProcess* table, unsigned n) {
  int64_t self = getpid();
  for (unsigned i = 0; i < n; i++)
    if (s.owner ? strcmp(table[i].name, s.owner) == 0 : table[i].pid == self) return i;
  return -1;
}

int64_t socket_cell(uint64_t row, uint64_t column) {
  if (row >= SOCKET_ROWS) return -EINVAL;
  if (row >= SOCKET_COUNT) return column == 0 ? 0 : -ENOENT;
  const Socket& s = SOCKETS[row];
  HostProcess table[HOST_PROC_SLOTS];
  int64_t owner = owner_slot(s, table, host_process_table(table, HOST_PROC_SLOTS));
  if (owner < 0) return column == 0 ? 0 : -ENOENT;
  switch (column) {
    case 0: return 1;
    case 1: return owner + 1;
    case 3: return (int64_t)s.protocol;
    case 4: return (int64_t)s.local_port;
    case 5: return s.remote;
    case 6: return (int64_t)s.remote_port;
    default: return -EINVAL;
  }
}

int64_t process_name_cell(uint64_t row, uint64_t column) {
  HostProcess table[HOST_PROC_SLOTS];
  unsigned n = host_process_table(table, HOST_PROC_SLOTS);
  return row < n ? name_cell(table[row].name, column) : -ENOENT;
}

int64_t traffic_cell(uint64_t row, uint64_t column) {
  if (row >= TRAFFIC_ROWS) return -EINVAL;
  if (row >= TRAFFIC_COUNT) return column == 6 ? 0 : -ENOENT;
  const Traffic& t = TRAFFIC[row];
  HostConfig* c = host_config();
  switch (column) {
    case 2: return t.sent0 + host_traffic_since_start(c->net_rate_up * t.up_share / 1000);
    case 3: return t.received0 + host_traffic_since_start(c->net_rate_down * t.down_share / 1000);
    case 6: return 1;
    default: return -EINVAL;
  }
}

int64_t net_cell(uint64_t table, uint64_t row, uint64_t column) {
  switch (table) {
    case TABLE_SOCKETS: return socket_cell(row, column);
    case TABLE_PROCESS_NAMES: return process_name_cell(row, column);
    case TABLE_TRAFFIC: return traffic_cell(row, column);
    case TABLE_TRAFFIC_NAMES: return row < TRAFFIC_COUNT ? name_cell(TRAFFIC[row].name, column) : -ENOENT;
    default: return -EINVAL;
  }
}

}  // namespace

int64_t host_traffic_since_start(int64_t rate) {
  if (rate <= 0) return 0;
  return (int64_t)(host_clock_ms() * (uint64_t)rate / 1000);
}

int64_t host_table_call(uint64_t nr, uint64_t a, uint64_t b, uint64_t c) {
  if (nr == 1003) return process_cell(a, b);
  if (nr == 1320) return net_cell(a, b, c);
  return -ENOSYS;
}
