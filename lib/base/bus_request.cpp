#include "lib/base/bus_request.h"

#include "lib/base/sys.h"

namespace {

BusRequest g_request;
u64 g_id_state = 0;  // last id handed out; 0 before the first
constexpr u64 ID_SEED_CONSTANT = 0x9e3779b97f4a7c15ull;

// One xorshift64 step: used only when the random source fails.
u64 id_step(u64 x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

// Random ids are drawn a few at a time: a page that asks several things at
// once costs one call to the random source, not one per request.
constexpr u64 ID_POOL = 8;
u64 g_id_pool[ID_POOL];
u64 g_id_pool_left = 0;

u64 id_draw() {
  if (g_id_pool_left == 0) {
    i64 r = sys_call(SYS_GETRANDOM, (u64)g_id_pool, sizeof g_id_pool, 0);
    if (r == (i64)sizeof g_id_pool) g_id_pool_left = ID_POOL;
  }
  if (g_id_pool_left > 0) return g_id_pool[--g_id_pool_left];
  if (g_id_state == 0) {
    i64 pid = sys_call(SYS_GETPID);
    u64 ticks = sys_clock_ticks();
    g_id_state = (ticks << 20) ^ ((u64)pid << 8) ^ ID_SEED_CONSTANT;
  }
  return id_step(g_id_state);
}

}  // namespace

void bus_request_clear() {
  g_request.length = 0;
  g_request.text[0] = 0;
  g_request.overflow = false;
}

void bus_request_add_char(u8 byte) {
  if (g_request.length < BUS_REQUEST_CAP - 1) {
    g_request.text[g_request.length++] = (char)byte;
  } else {
    g_request.overflow = true;
  }
  g_request.text[g_request.length] = 0;
}

void bus_request_add_bytes(const void* bytes, u64 count) {
  const u8* p = (const u8*)bytes;
  for (u64 i = 0; i < count; i++) bus_request_add_char(p[i]);
}

void bus_request_add_text(const char* text) {
  for (u64 i = 0; text[i]; i++) bus_request_add_char((u8)text[i]);
}

void bus_request_add_line(const char* text) {
  bus_request_add_text(text);
  bus_request_add_char('\n');
}

const char* bus_request_text() { return g_request.text; }

u64 bus_request_length() { return g_request.length; }

bool bus_request_overflowed() { return g_request.overflow; }

u64 bus_request_id() {
  u64 id = id_draw();
  // A late reply to the previous request must never pass for this one's.
  if (id == 0) id = ID_SEED_CONSTANT;  // the fallback state must never be 0
  if ((u32)id == (u32)g_id_state) id ^= 1;
  g_id_state = id;
  return id;
}
