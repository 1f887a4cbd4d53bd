/*
 * Computes HMAC-SHA256 in two parts, so that the work on the key can be reused. Preparation
 * digests the two padded key blocks and keeps both states. The keyed step works on copies of them:
 * the message goes behind the inner state, and that result behind the outer one.
 */
#include "lib/auth/hmac.h"

#include "lib/auth/bytes.h"

bool hmac_key_prepare(HmacKey* k, const void* key, u64 key_len) {
  u8 block[SHA256_BLOCK] = {};
  if (key_len > SHA256_BLOCK) {
    if (!sha256(key, key_len, block)) return false;
  } else {
    const u8* p = (const u8*)key;
    for (u64 i = 0; i < key_len; i++) block[i] = p[i];
  }
  u8 pad[SHA256_BLOCK];
  for (u64 i = 0; i < SHA256_BLOCK; i++) pad[i] = block[i] ^ 0x36;
  sha256_state_init(&k->inner);
  sha256_block(&k->inner, pad);
  for (u64 i = 0; i < SHA256_BLOCK; i++) pad[i] = block[i] ^ 0x5c;
  sha256_state_init(&k->outer);
  sha256_block(&k->outer, pad);
  bytes_wipe(block, sizeof block);
  bytes_wipe(pad, sizeof pad);
  return true;
}

void hmac_sha256_keyed(const HmacKey* k, const void* message, u64 message_len, u8 out[SHA256_DIGEST]) {
  const u8* m = (const u8*)message;
  Sha256State s = k->inner;
  u8 inner[SHA256_DIGEST];
  // A message of a full 64-byte block is compressed here, which leaves sha256_finish an empty
  // tail. The length it gets includes the key block, so it is 128.
  if (message_len == SHA256_BLOCK) {
    sha256_block(&s, m);
    sha256_finish(&s, m, 0, 2 * SHA256_BLOCK, inner);
  } else {
    sha256_finish(&s, m, message_len, SHA256_BLOCK + message_len, inner);
  }
  s = k->outer;
  // out is first written here, after the message has been read, so both may be one buffer, as in
  // the rounds of PBKDF2.
  sha256_finish(&s, inner, SHA256_DIGEST, SHA256_BLOCK + SHA256_DIGEST, out);
  bytes_wipe(inner, sizeof inner);
  bytes_wipe(&s, sizeof s);
}

bool hmac_sha256(const void* key, u64 key_len, const void* message, u64 message_len, u8 out[SHA256_DIGEST]) {
  HmacKey k;
  if (!hmac_key_prepare(&k, key, key_len)) return false;
  bool ok = message_len <= HMAC_MESSAGE_MAX;
  if (ok) hmac_sha256_keyed(&k, message, message_len, out);
  bytes_wipe(&k, sizeof k);
  return ok;
}
