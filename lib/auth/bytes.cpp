#include "lib/auth/bytes.h"

#include <cstring>

void hex_encode(const void* bytes, u64 n, char* out) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  const u8* p = (const u8*)bytes;
  for (u64 i = 0; i < n; i++) {
    out[2 * i] = DIGITS[p[i] >> 4];
    out[2 * i + 1] = DIGITS[p[i] & 15];
  }
  out[2 * n] = 0;
}

bool equal_const_time(const void* a, const void* b, u64 n) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  u8 diff = 0;
  for (u64 i = 0; i < n; i++) {
    diff |= (u8)(x[i] ^ y[i]);
    // Hides the running value from the optimiser so the loop cannot end early.
    asm volatile("" : "+r"(diff));
  }
  return diff == 0;
}

void bytes_wipe(void* p, u64 n) {
  memset(p, 0, n);
  // The memory counts as read afterwards, so the stores are kept.
  asm volatile("" : : "r"(p) : "memory");
}
