/*
 * Splits a message into fixed-size frames and passes them to the kernel's port call, alongside the
 * helpers that callers use to build and read frames and text lines. Binding, opening, receiving
 * and sending all go through bus_port_call, which hands back the kernel's raw result. No state is
 * kept between calls.
 */
#include "lib/base/bus_frame.h"

#include "lib/base/bytes.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

i64 bus_port_call(u64 op, u64 a, u64 b, u64 c, u64 d) { return sys_call(KSYS_PORT, op, a, b, c, d, 0); }

i64 bus_port_bind(const char* name, u64 flag) { return bus_port_call(BUS_OP_BIND, (u64)name, bus_strlen(name), flag, 0); }

i64 bus_port_open(const char* name) { return bus_port_call(BUS_OP_OPEN, (u64)name, bus_strlen(name), 0, 0); }

i64 bus_port_receive(void* frame, u64 capacity, BusSender* sender, u64 wait) {
  return bus_port_call(BUS_OP_RECEIVE, (u64)frame, capacity, (u64)sender, wait);
}

i64 bus_send_frames(u64 op, i64 handle, u8 type, u32 id, const void* bytes, u64 count) {
  const u8* src = (const u8*)bytes;
  u8 frame[BUS_FRAME_SIZE];
  bool first = true;
  u64 sent = 0;
  // The test of first lets an empty message still go out as one frame, with both flags set. A
  // message of 130 bytes gives chunks of 56, 56 and 18 with flags 1, 0 and 2.
  while (first || sent < count) {
    u64 chunk = count - sent;
    if (chunk > BUS_PAYLOAD_MAX) chunk = BUS_PAYLOAD_MAX;
    // Clearing the frame each time keeps bytes of the previous chunk out of a shorter last one.
    for (u64 i = 0; i < BUS_FRAME_SIZE; i++) frame[i] = 0;
    frame[BUS_OFF_MAGIC] = BUS_MAGIC;
    frame[BUS_OFF_TYPE] = type;
    frame[BUS_OFF_FLAGS] = (u8)((first ? BUS_FLAG_FIRST : 0) | (sent + chunk >= count ? BUS_FLAG_LAST : 0));
    frame[BUS_OFF_LENGTH] = (u8)chunk;
    bus_put_u32le(frame, BUS_OFF_ID, id);
    for (u64 i = 0; i < chunk; i++) frame[BUS_OFF_PAYLOAD + i] = src[sent + i];
    i64 r = bus_port_call(op, (u64)handle, (u64)frame, BUS_FRAME_SIZE, 0);
    // The same frame is offered again, so order holds. If the endpoint is still busy after the
    // last try, BUS_BUSY is returned as the failure.
    for (u64 tries = 0; r == BUS_BUSY && tries < BUS_BUSY_RETRIES; tries++) {
      bus_yield();
      r = bus_port_call(op, (u64)handle, (u64)frame, BUS_FRAME_SIZE, 0);
    }
    // Frames already sent are not taken back, so a caller trying again starts from the first byte.
    if (sys_failed(r)) return r;
    first = false;
    sent += chunk;
  }
  return 0;
}

i64 bus_send_request(i64 handle, u8 type, u32 id, const void* bytes, u64 count) {
  return bus_send_frames(BUS_OP_SEND, handle, type, id, bytes, count);
}

u64 bus_ticks() { return sys_clock_ticks(); }

void bus_yield() { sys_call(SYS_SCHED_YIELD); }

u8 bus_byte_at(const void* buf, u64 index) { return ((const u8*)buf)[index]; }

void bus_byte_put(void* buf, u64 index, u8 byte) { ((u8*)buf)[index] = byte; }

u32 bus_get_u32le(const void* buf, u64 offset) { return bytes_le32((const u8*)buf + offset); }

void bus_put_u32le(void* buf, u64 offset, u32 value) { bytes_put_le32((u8*)buf + offset, value); }

u64 bus_strlen(const char* text) { return str_len(text); }

// Callers look at the byte found to tell whether another line follows.
u64 bus_line_end(const char* text, u64 pos) {
  while (text[pos] && text[pos] != '\n') pos++;
  return pos;
}

u64 bus_endpoint_name(const char* prefix, i64 number, char* out, u64 cap) {
  if (cap == 0) return 0;
  out[0] = 0;
  u64 n = text_append_bounded(out, 0, cap, prefix);
  return text_append_int_bounded(out, n, cap, number);
}
