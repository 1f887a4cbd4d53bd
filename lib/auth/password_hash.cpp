/*
 * Turns a password into a self-describing text and checks a password against such a text. Hashing
 * draws a salt, takes the round count from the settings, derives a key and prints all three behind
 * the prefix. Verifying parses the salt, rounds and key back out, repeats the derivation with them
 * and compares the two keys.
 */
#include "lib/auth/password_hash.h"

#include "lib/auth/accounts.h"
#include "lib/auth/bytes.h"
#include "lib/auth/pbkdf2.h"
#include "lib/base/sys.h"
#include "lib/base/text.h"

namespace {

// The length of PASSWORD_HASH_PREFIX without its NUL; the two must change together.
constexpr u64 PREFIX_LEN = 7;

// The value of a hexadecimal digit of either case, or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One byte from the two digits at p; false when either is no hex digit (a NUL
// included, so the second byte is never read past the end).
bool hex_pair(const char* p, u8* out) {
  int hi = hex_value(p[0]);
  if (hi < 0) return false;
  int lo = hex_value(p[1]);
  if (lo < 0) return false;
  *out = (u8)(hi << 4 | lo);
  return true;
}

}  // namespace

bool password_hash(const char* password, char out[PASSWORD_HASH_CAP]) {
  u8 salt[PASSWORD_SALT_BYTES];
  i64 got = sys_call(SYS_GETRANDOM, (u64)salt, sizeof salt, 0);
  if (got != (i64)sizeof salt) return false;
  u64 rounds = login_conf_int("kdf_runden", PASSWORD_ROUNDS_DEFAULT);
  // A configured count outside 1 to the maximum falls back to the default, because password_verify
  // would refuse a hash that carried it.
  if (rounds == 0 || rounds > PASSWORD_ROUNDS_MAX) rounds = PASSWORD_ROUNDS_DEFAULT;
  u8 key[PBKDF2_KEY];
  if (!pbkdf2_sha256(password, str_len(password), salt, sizeof salt, rounds, key)) return false;
  char text[PASSWORD_HASH_CAP];
  u64 pos = text_append(text, 0, PASSWORD_HASH_PREFIX);
  pos = text_append_decimal(text, pos, rounds);
  pos = text_append(text, pos, "$");
  hex_encode(salt, sizeof salt, text + pos);
  pos += 2 * sizeof salt;
  pos = text_append(text, pos, "$");
  hex_encode(key, sizeof key, text + pos);
  pos += 2 * sizeof key;
  // The bound is inclusive: it also copies the NUL that hex_encode wrote at pos. At most 7 + 8 + 1
  // + 16 + 1 + 64 characters and the NUL are used, 98 of the 160 bytes.
  for (u64 i = 0; i <= pos; i++) out[i] = text[i];
  bytes_wipe(key, sizeof key);
  return true;
}

bool password_verify(const char* stored, const char* password) {
  if (!stored || !password) return false;
  for (u64 i = 0; i < PREFIX_LEN; i++)
    if (stored[i] != PASSWORD_HASH_PREFIX[i]) return false;  // a shorter text stops at its NUL
  const char* p = stored + PREFIX_LEN;
  u64 rounds = 0;
  // Digits stop counting once the value is above the maximum, so a long number cannot wrap into a
  // valid one: 99999999999 stays at 99999999 and is refused below.
  for (; *p >= '0' && *p <= '9'; p++)
    if (rounds <= PASSWORD_ROUNDS_MAX) rounds = rounds * 10 + (u64)(*p - '0');
  while (*p && *p != '$') p++;
  if (!*p) return false;
  p++;
  u8 salt[PASSWORD_SALT_MAX];
  u64 salt_len = 0;
  // A text that ends inside the salt leaves this loop through hex_pair, which rejects the NUL.
  while (*p != '$') {
    if (salt_len == PASSWORD_SALT_MAX || !hex_pair(p, &salt[salt_len])) return false;
    salt_len++;
    p += 2;
  }
  p++;
  u8 key[PBKDF2_KEY];
  u64 key_len = 0;
  while (key_len < PBKDF2_KEY && *p) {
    if (!hex_pair(p, &key[key_len])) return false;
    key_len++;
    p += 2;
  }
  if (key_len < PBKDF2_KEY) return false;
  if (rounds < 1 || rounds > PASSWORD_ROUNDS_MAX) return false;
  u8 derived[PBKDF2_KEY];
  if (!pbkdf2_sha256(password, str_len(password), salt, salt_len, rounds, derived)) return false;
  bool same = equal_const_time(derived, key, PBKDF2_KEY);
  bytes_wipe(derived, sizeof derived);
  return same;
}
