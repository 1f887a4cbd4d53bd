/*
 * Derives one key block by chaining HMACs under one prepared key. The first covers the salt and
 * the block number, each later one the result before it, and the key is the XOR of them all.
 */
#include "lib/auth/pbkdf2.h"

#include "lib/auth/bytes.h"

bool pbkdf2_sha256(const void* password, u64 password_len, const void* salt, u64 salt_len, u64 rounds,
                   u8 out[PBKDF2_KEY]) {
  if (salt_len > PBKDF2_SALT_MAX) return false;
  HmacKey k;
  if (!hmac_key_prepare(&k, password, password_len)) return false;
  u8 first[HMAC_MESSAGE_MAX];
  const u8* s = (const u8*)salt;
  for (u64 i = 0; i < salt_len; i++) first[i] = s[i];
  // Block number 1 as four big-endian bytes; the salt limit keeps room for them.
  first[salt_len] = 0;
  first[salt_len + 1] = 0;
  first[salt_len + 2] = 0;
  first[salt_len + 3] = 1;
  u8 u[PBKDF2_KEY], t[PBKDF2_KEY];
  hmac_sha256_keyed(&k, first, salt_len + 4, u);
  for (u64 i = 0; i < PBKDF2_KEY; i++) t[i] = u[i];
  // Counting starts at 2 because the HMAC above was round 1.
  for (u64 r = 2; r <= rounds; r++) {
    hmac_sha256_keyed(&k, u, PBKDF2_KEY, u);
    for (u64 i = 0; i < PBKDF2_KEY; i++) t[i] ^= u[i];
  }
  for (u64 i = 0; i < PBKDF2_KEY; i++) out[i] = t[i];
  bytes_wipe(&k, sizeof k);
  bytes_wipe(u, sizeof u);
  bytes_wipe(t, sizeof t);
  return true;
}
