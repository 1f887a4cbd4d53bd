// HMAC (RFC 2104) over SHA-256, for short messages.
#pragma once
#include "lib/auth/sha256.h"
#include "lib/base/types.h"

// A key longer than one block is replaced by its digest, so keys above the
// digest's input limit are refused.
constexpr u64 HMAC_KEY_MAX = SHA256_INPUT_MAX;
constexpr u64 HMAC_MESSAGE_MAX = SHA256_BLOCK;

// The digest states after the inner and the outer pad: the part of every
// HMAC with one key that does not depend on the message.
struct HmacKey {
  Sha256State inner;
  Sha256State outer;
};

// HMAC-SHA256 of the message into out (32 bytes). False, with out untouched,
// for a key above HMAC_KEY_MAX or a message above HMAC_MESSAGE_MAX bytes.
bool hmac_sha256(const void* key, u64 key_len, const void* message, u64 message_len, u8 out[SHA256_DIGEST]);

// Inside HMAC and PBKDF2: prepares the pad states once for many messages.
bool hmac_key_prepare(HmacKey* k, const void* key, u64 key_len);
// HMAC with a prepared key; the message must be at most HMAC_MESSAGE_MAX.
void hmac_sha256_keyed(const HmacKey* k, const void* message, u64 message_len, u8 out[SHA256_DIGEST]);
