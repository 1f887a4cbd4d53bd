// The stored form of secrets that are verified but never read back: the
// account passwords of /etc/shadow and the PIN digests of /etc/pin.
//
// PasswordHash text: "$ivra1$" <rounds in decimal> "$" <salt, 16 hex digits>
// "$" <key, 64 hex digits>, NUL-terminated. The key is PBKDF2-HMAC-SHA256 of
// the password with the salt and the rounds.
#pragma once
#include "lib/base/types.h"

constexpr u64 PASSWORD_HASH_CAP = 160;  // output buffer of password_hash
constexpr u64 PASSWORD_SALT_BYTES = 8;  // salt of a new hash
constexpr u64 PASSWORD_SALT_MAX = 32;   // longest salt a stored text may carry
constexpr u64 PASSWORD_ROUNDS_DEFAULT = 8192;
constexpr u64 PASSWORD_ROUNDS_MAX = 10000000;
constexpr const char* PASSWORD_HASH_PREFIX = "$ivra1$";

// A new PasswordHash of the password (its bytes up to the NUL) into out, with
// a fresh random salt and the rounds of "kdf_runden" in /etc/login.conf. False,
// with out untouched, when no salt could be drawn or the password is longer
// than the derivation takes (256 bytes).
bool password_hash(const char* password, char out[PASSWORD_HASH_CAP]);
// True only when the stored text is a well-formed PasswordHash and the
// password derives the same key.
bool password_verify(const char* stored, const char* password);
