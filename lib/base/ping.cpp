/*
 * Builds IPv4 socket addresses and passes datagrams through raw system calls. A caller opens a
 * socket, sends, polls ping_receive with sleeps in between and closes the socket itself. Results
 * come back unchanged, so each must go through ping_failed before it is used as a descriptor or
 * length.
 */
#include "lib/base/ping.h"

#include "lib/base/bytes.h"
#include "lib/base/sys.h"

i64 ping_socket(u64 domain, u64 type, u64 protocol) { return sys_call(SYS_SOCKET, domain, type, protocol); }

i64 ping_socket_open() { return ping_socket(AF_INET_, SOCK_DGRAM_, IPPROTO_ICMP_); }

void ping_sockaddr(void* out, u32 address, u16 port) {
  u8* p = (u8*)out;
  for (u64 i = 0; i < PING_SOCKADDR_SIZE; i++) p[i] = 0;
  p[0] = (u8)AF_INET_;
  p[1] = 0;
  // High byte first whatever the machine's order: port 0x1234 is stored as 0x12, 0x34.
  p[2] = (u8)(port >> 8);
  p[3] = (u8)port;
  bytes_put_be32(p + 4, address);
}

u32 ping_sockaddr_ipv4(const void* sockaddr) {
  return bytes_be32((const u8*)sockaddr + 4);
}

i64 ping_send(i64 socket, const void* buffer, u64 length, u32 address, u16 port) {
  u8 addr[PING_SOCKADDR_SIZE];
  ping_sockaddr(addr, address, port);
  return sys_call(SYS_SENDTO, (u64)socket, (u64)buffer, length, 0, (u64)addr, PING_SOCKADDR_SIZE);
}

i64 ping_receive(i64 socket, void* buffer, u64 capacity, u32* sender) {
  u8 addr[PING_SOCKADDR_SIZE];
  for (u64 i = 0; i < PING_SOCKADDR_SIZE; i++) addr[i] = 0;
  // Tells the kernel how much room addr has; the call overwrites it with the address's length.
  u32 addr_len = PING_SOCKADDR_SIZE;
  // Never blocks: the caller polls.
  i64 r = sys_call(SYS_RECVFROM, (u64)socket, (u64)buffer, capacity, MSG_DONTWAIT_, (u64)addr, (u64)&addr_len);
  // On failure *sender keeps its old value; a null sender is allowed.
  if (!ping_failed(r) && sender) *sender = ping_sockaddr_ipv4(addr);
  return r;
}

i64 ping_close(i64 socket) { return sys_call(SYS_CLOSE, (u64)socket); }

bool ping_failed(i64 result) { return sys_failed(result); }

u8 ping_byte_at(const void* buffer, u64 index) { return ((const u8*)buffer)[index]; }

void ping_byte_put(void* buffer, u64 index, u8 byte) { ((u8*)buffer)[index] = byte; }

void sleep_ms(u64 ms) {
  // Seconds and nanoseconds: 1250 ms becomes {1, 250000000}.
  i64 ts[2] = {(i64)(ms / 1000), (i64)(ms % 1000) * 1000000};
  sys_call(SYS_NANOSLEEP, (u64)ts, 0);
}
