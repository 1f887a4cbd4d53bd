// The network page's data: traffic samples and their rates, the gateway
// round trip, and the page's texts and tables from the kernel's network
// calls. The main loop samples and probes while the page is shown and
// redraws only when the texts' hash changed.
#pragma once
#include "lib/base/types.h"

constexpr u64 NET_RING = 4;
constexpr u64 NET_RTT_WAITING = 0xFFFFFFFF;  // not measured yet
constexpr u64 NET_RTT_NONE = 0xFFFFFFFE;     // no answer
constexpr u64 NET_LINE = 96;
constexpr u64 NET_RATE_LINE = 64;
constexpr u64 NET_PROGRAMS_TEXT = 1024;
constexpr u64 NET_CONNECTIONS_TEXT = 1600;
constexpr u64 NET_TRAFFIC_ROWS = 24;
constexpr u64 NET_SOCKET_ROWS = 16;
constexpr u64 NET_TABLE_ROWS_SHOWN = 8;
constexpr u64 NET_NAME_CAP = 24;
constexpr u64 NET_HASH_LINE = 64;    // bytes of each line the hash covers
constexpr u64 NET_HASH_TABLE = 400;  // bytes of each table the hash covers

// Kernel tables of call 1320.
enum NetTable : u64 {
  NET_TABLE_SOCKETS = 2,
  NET_TABLE_PROCESS_NAMES = 3,
  NET_TABLE_TRAFFIC = 4,
  NET_TABLE_TRAFFIC_NAMES = 5,
};

struct NetSamples {
  u64 prev_sent;
  u64 prev_received;
  u64 prev_ticks;
  u64 valid;
  u64 up_rates[NET_RING];
  u64 down_rates[NET_RING];
  u64 filled;
  u64 next;
  u64 rtt;  // milliseconds, or NET_RTT_WAITING / NET_RTT_NONE
};
extern NetSamples net_samples;

struct NetPageTexts {
  char heading[NET_LINE];
  char link_speed[NET_LINE];
  char down[NET_RATE_LINE];
  char up[NET_RATE_LINE];
  char total[NET_LINE];
  char round_trip[NET_LINE];
  char programs[NET_PROGRAMS_TEXT];
  char connections[NET_CONNECTIONS_TEXT];
};
extern NetPageTexts net_texts;

// Appenders (bounded by cap): 1536 bytes per second give "1,5 KiB/s".
u64 format_rate(char* buf, u64 pos, u64 cap, u64 bytes_per_second);
u64 format_size(char* buf, u64 pos, u64 cap, u64 bytes);
u64 format_link_speed(char* buf, u64 pos, u64 cap, u64 mbit);

void net_sample_traffic();
void net_rate_push(u64 up, u64 down);
u64 net_rate_average_up();
u64 net_rate_average_down();
u64 net_rate_between(u64 previous, u64 current, u64 ticks);
void net_probe_rtt();
u64 net_cell(u64 table, u64 row, u64 column);
void net_traffic_name(u64 row, char out[NET_NAME_CAP]);
// The busy traffic rows, largest sum first, into rows and sums; their count.
u64 net_traffic_rank(u64 rows[NET_TRAFFIC_ROWS], u64 sums[NET_TRAFFIC_ROWS]);

void net_heading_text();
void net_speed_text();
void net_rate_texts();
void net_rtt_text();
void net_program_table();
void net_connection_table();
void net_refresh_texts();
// FNV-1a style hash (start 7) over the first bytes of the six lines and the
// two tables.
u64 net_texts_hash();

// The address of a dotted IPv4 text; 0 when it is not one.
u32 parse_ipv4(const char* text);

// A fixed address as typed: address, mask and gateway (0: none).
struct NetFixedAddress {
  u32 address;
  u32 mask;
  u32 gateway;
};
enum NetFixedCheck : u8 {
  NET_FIXED_OK = 0,
  NET_FIXED_UNREADABLE = 1,   // address or mask not four octets, or one with a leading zero
  NET_FIXED_BAD_MASK = 2,     // not ones followed by zeros, or 0
  NET_FIXED_NOT_HOST = 3,     // no machine can have the address
  NET_FIXED_BAD_GATEWAY = 4,  // typed but no address, or none a gateway can have
};
// Checks the three field texts of a fixed address and reads them into *out.
// The gateway may be empty or 0.0.0.0, both meaning none.
NetFixedCheck net_fixed_check(const char* address, const char* mask, const char* gateway, NetFixedAddress* out);
