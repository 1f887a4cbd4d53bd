// PBKDF2 (RFC 8018) with HMAC-SHA256, one 32-byte block of output.
#pragma once
#include "lib/auth/hmac.h"
#include "lib/base/types.h"

// The salt and the 4-byte block number form one HMAC message.
constexpr u64 PBKDF2_SALT_MAX = HMAC_MESSAGE_MAX - 4;
constexpr u64 PBKDF2_KEY = SHA256_DIGEST;

// The first block of PBKDF2-HMAC-SHA256 into out (32 bytes); 0 rounds count as
// 1. False, with out untouched, for a salt above PBKDF2_SALT_MAX or a
// password above HMAC_KEY_MAX bytes.
bool pbkdf2_sha256(const void* password, u64 password_len, const void* salt, u64 salt_len, u64 rounds,
                   u8 out[PBKDF2_KEY]);
