// Bus frames and the kernel's message ports.
//
// The settings service is reached over named message-port endpoints between
// which fixed 64-byte frames travel. A message of any length goes out as a
// run of frames: every frame but the last carries 56 payload bytes, an empty
// message is one frame of length 0. All port operations are kernel call 1960
// (operation, a, b, c, d, 0) with raw results: -4095..-1 is a failure.
#pragma once
#include "lib/base/sys_abi.h"  // the port operations (BusPortOp)
#include "lib/base/types.h"

// Frame layout.
constexpr u64 BUS_FRAME_SIZE = 64;
constexpr u64 BUS_PAYLOAD_MAX = 56;
constexpr u64 BUS_OFF_MAGIC = 0;
constexpr u64 BUS_OFF_TYPE = 1;
constexpr u64 BUS_OFF_FLAGS = 2;
constexpr u64 BUS_OFF_LENGTH = 3;
constexpr u64 BUS_OFF_ID = 4;  // 32 bits, little-endian
constexpr u64 BUS_OFF_PAYLOAD = 8;
constexpr u8 BUS_MAGIC = 0xA7;
constexpr u8 BUS_TYPE_REQUEST = 1;
constexpr u8 BUS_TYPE_REPLY = 2;
constexpr u8 BUS_FLAG_FIRST = 1;
constexpr u8 BUS_FLAG_LAST = 2;

// A busy endpoint is tried again this many times per frame, with a yield
// between tries.
constexpr u64 BUS_BUSY_RETRIES = 5000;
// The send result that means "busy, try again".
constexpr i64 BUS_BUSY = -1;

// Endpoint names: at most this many bytes (the sender record holds them with
// a NUL).
constexpr u64 BUS_NAME_MAX = 31;

// The wait the client passes to a receive.
constexpr u64 BUS_RECEIVE_WAIT = 50;

// `BusPacket`, the 64-byte frame, the same in both directions.
struct BusPacket {
  u8 magic;
  u8 type;
  u8 flags;
  u8 length;      // payload bytes, 0..56
  u8 id[4];       // request id, little-endian
  u8 payload[56]; // bytes past the length are 0
};
static_assert(sizeof(BusPacket) == BUS_FRAME_SIZE);

// The 48-byte sender record the kernel fills on every receive. It names the
// real sender, never what the frame claims.
struct BusSender {
  u64 handle;     // the sender's endpoint as this process's look-ups name it; 0 when never looked up
  u64 pid;        // the sending process
  char name[32];  // the sender's endpoint name, NUL-padded; empty when it has none
};
static_assert(sizeof(BusSender) == 48);

// The gate and the port operations (raw results).
i64 bus_port_call(u64 op, u64 a, u64 b, u64 c, u64 d);
i64 bus_port_bind(const char* name, u64 flag);
i64 bus_port_open(const char* name);
i64 bus_port_receive(void* frame, u64 capacity, BusSender* sender, u64 wait);

// Sends the bytes as frames of the type and id with the port operation; 0
// when all were sent, else the failing raw result (the frames after it are not
// sent).
i64 bus_send_frames(u64 op, i64 handle, u8 type, u32 id, const void* bytes, u64 count);
i64 bus_send_request(i64 handle, u8 type, u32 id, const void* bytes, u64 count);

// Small helpers.
u64 bus_ticks();  // the clock in 10 ms ticks; 0 when the call fails
void bus_yield();
u8 bus_byte_at(const void* buf, u64 index);
void bus_byte_put(void* buf, u64 index, u8 byte);
u32 bus_get_u32le(const void* buf, u64 offset);
void bus_put_u32le(void* buf, u64 offset, u32 value);
u64 bus_strlen(const char* text);
// Index of the first newline or NUL at or after the position.
u64 bus_line_end(const char* text, u64 pos);
// The prefix and the number in signed decimal with a NUL, at most cap - 1
// bytes; the length.
u64 bus_endpoint_name(const char* prefix, i64 number, char* out, u64 cap);
