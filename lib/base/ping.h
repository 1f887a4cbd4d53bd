// ICMP echo over the kernel's datagram ICMP socket, and the gateway echo the
// network page times with it.
//
// IPv4 socket address (16 bytes): family 2 little-endian, port big-endian,
// the address big-endian (its first byte is the address's high byte), then 8
// zero bytes. Addresses are 32-bit values, high byte first in dotted notation.
// Results are raw call results: -4095..-1 is a failure.
#pragma once
#include "lib/base/types.h"

constexpr u64 PING_SOCKADDR_SIZE = 16;
constexpr u64 PING_REQUEST_SIZE = 16;
constexpr u64 PING_REPLY_CAP = 64;
constexpr u64 PING_TRIES = 40;       // receive attempts of one echo
constexpr u64 PING_TRY_GAP_MS = 10;  // sleep between attempts
constexpr u8 PING_ID_HIGH = 0x10;    // identifier of the echo, bytes 4 and 5
constexpr u8 PING_ID_LOW = 0x92;
constexpr u8 PING_SEQ_HIGH = 0x00;   // sequence, bytes 6 and 7
constexpr u8 PING_SEQ_LOW = 0x01;
constexpr i64 PING_NO_ANSWER = -2;

i64 ping_socket(u64 domain, u64 type, u64 protocol);
i64 ping_socket_open();
void ping_sockaddr(void* out, u32 address, u16 port);
u32 ping_sockaddr_ipv4(const void* sockaddr);
i64 ping_send(i64 socket, const void* buffer, u64 length, u32 address, u16 port);
// Receives one datagram without waiting; on success stores the sender's
// address.
i64 ping_receive(i64 socket, void* buffer, u64 capacity, u32* sender);
i64 ping_close(i64 socket);
bool ping_failed(i64 result);
u8 ping_byte_at(const void* buffer, u64 index);
void ping_byte_put(void* buffer, u64 index, u8 byte);

// Sleeps the milliseconds (the nanosleep call).
void sleep_ms(u64 ms);

// One echo to the gateway: the round trip in milliseconds (10 ms resolution),
// or PING_NO_ANSWER when there is no gateway, no socket, the send fails or no
// echo reply from the gateway with this echo's identifier and sequence arrives
// within 40 tries 10 ms apart.
i64 ping_gateway_echo();
