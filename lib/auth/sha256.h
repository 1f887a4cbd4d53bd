// SHA-256 (FIPS 180-4) over short messages.
//
// The digest of at most SHA256_INPUT_MAX bytes; longer inputs are refused,
// never truncated. The block function and the state are exposed for HMAC and
// PBKDF2, which feed prepared blocks themselves.
#pragma once
#include "lib/base/types.h"

constexpr u64 SHA256_DIGEST = 32;
constexpr u64 SHA256_BLOCK = 64;
constexpr u64 SHA256_INPUT_MAX = 256;
// The padded form of the longest accepted input: five blocks.
constexpr u64 SHA256_PAD_MAX = 5 * SHA256_BLOCK;

struct Sha256State {
  u32 h[8];
};

// The digest of the bytes into out (32 bytes). False, with out untouched, when
// len is above SHA256_INPUT_MAX.
bool sha256(const void* data, u64 len, u8 out[SHA256_DIGEST]);

// Inside the digest.
inline u32 rotr32(u32 x, u32 n) { return (x >> n) | (x << ((32 - n) & 31)); }
void sha256_state_init(Sha256State* s);
// Compresses one 64-byte block into the state.
void sha256_block(Sha256State* s, const u8 block[SHA256_BLOCK]);
// Pads the last tail_len (< 64) bytes of a message of `total` bytes, whose
// earlier whole blocks are already in the state, and writes the digest.
void sha256_finish(Sha256State* s, const u8* tail, u64 tail_len, u64 total, u8 out[SHA256_DIGEST]);
