// The PasswordHash text: making, verifying and refusing malformed texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/auth/bytes.h"
#include "lib/auth/password_hash.h"
#include "lib/auth/pbkdf2.h"
#include "tests/support/temp_root.h"

namespace {

// A stored text made from its parts, the key derived here.
std::string stored_text(const std::string& password, const std::string& salt, u64 rounds) {
  u8 key[32];
  EXPECT_TRUE(pbkdf2_sha256(password.data(), password.size(), salt.data(), salt.size(), rounds, key));
  // The salt buffer has room for 64 bytes in hex plus the NUL. The key is 32 bytes, so 64 digits
  // and the NUL make 65.
  char salt_hex[2 * 64 + 1], key_hex[65];
  hex_encode(salt.data(), salt.size(), salt_hex);
  hex_encode(key, 32, key_hex);
  // For "saltsalt" and 2 rounds this gives "$ivra1$2$73616c7473616c74$" and then 64 key digits.
  return "$ivra1$" + std::to_string(rounds) + "$" + salt_hex + "$" + key_hex;
}

// The digits after the prefix in upper case.
std::string upper_digits(std::string s) {
  // The prefix "$ivra1$" is 7 characters long. Starting earlier would turn its "a" into "A", and
  // an altered prefix is refused.
  for (size_t i = 7; i < s.size(); i++)
    if (s[i] >= 'a' && s[i] <= 'f') s[i] = (char)(s[i] - 'a' + 'A');
  return s;
}

// "$ivra1$<rounds>$" then 16 and 64 lowercase hex digits separated by "$".
bool well_formed(const std::string& h, const std::string& rounds) {
  std::string head = "$ivra1$" + rounds + "$";
  // The total length is checked before the loop, so the digits can be judged by position alone: 16
  // for an 8-byte salt, one separator and 64 for the key.
  if (h.compare(0, head.size(), head) != 0 || h.size() != head.size() + 16 + 1 + 64) return false;
  for (size_t i = head.size(); i < h.size(); i++) {
    bool sep = i == head.size() + 16;
    bool hex = (h[i] >= '0' && h[i] <= '9') || (h[i] >= 'a' && h[i] <= 'f');
    // The character 16 places after the head must be the separator, and each other one a lowercase
    // digit; a "$" elsewhere fails as a non-digit.
    if (sep ? h[i] != '$' : !hex) return false;
  }
  return true;
}

struct PasswordHashFixture : ::testing::Test {
  TempRoot root;
  // The result is copied into a string before the local buffer goes away. A refusal is recorded as
  // a failure without ending the test.
  std::string hash_of(const char* password) {
    char out[PASSWORD_HASH_CAP];
    EXPECT_TRUE(password_hash(password, out));
    return out;
  }
};

TEST_F(PasswordHashFixture, HashThenVerify) {
  root.write("/etc/login.conf", "kdf_runden=1000\n");
  std::string h = hash_of("correct horse");
  EXPECT_TRUE(well_formed(h, "1000")) << h;
  EXPECT_TRUE(password_verify(h.c_str(), "correct horse"));
  // Near misses: one letter in another case, one character more, one fewer, and none at all.
  EXPECT_FALSE(password_verify(h.c_str(), "correct horsE"));
  EXPECT_FALSE(password_verify(h.c_str(), "correct horse!"));
  EXPECT_FALSE(password_verify(h.c_str(), "correct hors"));
  EXPECT_FALSE(password_verify(h.c_str(), ""));
  // The prefix, the rounds and the separators stay; only the digits change case.
  EXPECT_TRUE(password_verify(upper_digits(h).c_str(), "correct horse"));
  // An empty password can be hashed and verified like another; it is not treated as a missing one.
  EXPECT_TRUE(password_verify(hash_of("").c_str(), ""));
}

TEST_F(PasswordHashFixture, TwoHashesOfOnePasswordDiffer) {
  root.write("/etc/login.conf", "kdf_runden=10\n");
  std::string a = hash_of("pw"), b = hash_of("pw");
  EXPECT_NE(a.substr(11, 16), b.substr(11, 16));
  EXPECT_NE(a.substr(28), b.substr(28));
}

// A usable count is taken from the file and appears in the text. Zero, 10000001, an empty value, a
// number too long to hold and a missing file all fall back to 8192.
TEST_F(PasswordHashFixture, RoundsFromLoginConf) {
  struct {
    const char* conf;  // null: no file
    const char* rounds;
  } cases[] = {
      {"kdf_runden=100000\n", "100000"}, {"kdf_runden=0\n", "8192"}, {"kdf_runden=10000001\n", "8192"},
      {"kdf_runden=\n", "8192"},         {nullptr, "8192"},          {"kdf_runden=99999999999999999999999\n", "8192"},
  };
  for (const auto& c : cases) {
    // The earlier cases leave their file behind, so the case without one has to remove it first.
    if (c.conf) root.write("/etc/login.conf", c.conf);
    else root.remove("/etc/login.conf");
    std::string h = hash_of("x");
    EXPECT_TRUE(well_formed(h, c.rounds)) << (c.conf ? c.conf : "none") << " gives " << h;
  }
}

TEST_F(PasswordHashFixture, TooLongPasswordLeavesOutput) {
  // 256 characters is the longest password accepted, and 257 the first that is refused.
  std::string pw256(256, 'p'), pw257(257, 'p');
  root.write("/etc/login.conf", "kdf_runden=1\n");
  char out[PASSWORD_HASH_CAP];
  memset(out, 'z', sizeof out);
  EXPECT_FALSE(password_hash(pw257.c_str(), out));
  // A refusal must leave the whole buffer as it was, not just its first byte.
  for (char c : out) EXPECT_EQ(c, 'z');
  ASSERT_TRUE(password_hash(pw256.c_str(), out));
  EXPECT_TRUE(password_verify(out, pw256.c_str()));
  // Verification must refuse the longer password too. Cutting it to 256 characters would make it
  // match the stored one.
  EXPECT_FALSE(password_verify(out, pw257.c_str()));
}

// Salts of 0, 1 and 32 bytes verify. PBKDF2 itself takes 33 bytes, so stored_text still derives a
// correct key and the refusal comes from the verifier's own limit of 32.
TEST(PasswordVerify, SaltsOfEveryLegalLength) {
  EXPECT_TRUE(password_verify(stored_text("pw", "", 3).c_str(), "pw"));
  EXPECT_TRUE(password_verify(stored_text("pw", "s", 3).c_str(), "pw"));
  EXPECT_TRUE(password_verify(stored_text("pw", std::string(32, 's'), 3).c_str(), "pw"));
  EXPECT_FALSE(password_verify(stored_text("pw", std::string(33, 's'), 3).c_str(), "pw"));
}

TEST(PasswordVerify, MalformedTextsAreRefused) {
  const std::string good = stored_text("pw", "saltsalt", 2);
  // The undamaged text must verify first; otherwise the refusals below could have a cause other
  // than the damage.
  ASSERT_TRUE(password_verify(good.c_str(), "pw"));
  // The key starts after the last "$". Here that is index 26: 9 characters up to the salt, 16 salt
  // digits and a separator.
  const size_t key_at = good.rfind('$') + 1;
  const std::string salt_part = good.substr(0, key_at);  // "$ivra1$2$<salt>$"
  const std::string key = good.substr(key_at);
  // Rows using good.substr(9) keep the correct salt and key and change only what precedes them, so
  // the refusal must come from the prefix or the rounds.
  const std::string bad[] = {
      "",
      "$ivra1",
      "$ivra2$2$" + good.substr(9),
      "$IVRA1$2$" + good.substr(9),
      "$ivra1$0$" + good.substr(9),
      "$ivra1$10000001$" + good.substr(9),
      "$ivra1$2",
      "$ivra1$2$7361",                     // ends inside the salt
      salt_part.substr(0, key_at - 1),     // ends after the salt
      salt_part,                           // empty key
      salt_part + key.substr(0, 63),       // 63 key digits
      salt_part + key.substr(0, 62),       // 31 key bytes
      salt_part + "g" + key.substr(1),     // not a hex digit
      "$ivra1$2$73616c7$" + key,           // odd salt digits
      "$ivra1$2$73616c74x3616c74$" + key,  // not a hex digit in the salt
  };
  // The text is printed on failure, as the rows carry no names.
  for (const auto& s : bad) EXPECT_FALSE(password_verify(s.c_str(), "pw")) << s;
  // Bytes after the 64th key digit are not looked at, nor bytes between the
  // rounds and the next "$".
  EXPECT_TRUE(password_verify((good + "$trailing").c_str(), "pw"));
  EXPECT_TRUE(password_verify((good + "zz").c_str(), "pw"));
  // good.substr(8) starts at the "$" after the round count, so this text reads "$ivra1$2abc$" and
  // continues with the right salt and key.
  EXPECT_TRUE(password_verify(("$ivra1$2abc" + good.substr(8)).c_str(), "pw"));
  // A null stored text is refused rather than read.
  EXPECT_FALSE(password_verify(nullptr, "pw"));
}

TEST(PasswordVerify, WrongRoundsOrSaltDoNotMatch) {
  const std::string good = stored_text("pw", "saltsalt", 2);
  // The text stays well formed and only its count goes from 2 to 3, so the refusal comes from the
  // derived key and not from the parser.
  EXPECT_FALSE(password_verify(("$ivra1$3" + good.substr(8)).c_str(), "pw"));
  std::string other_salt = good;
  // Index 9 is the first salt digit. It is swapped for another valid digit, so the text still
  // parses but has a different salt.
  other_salt[9] = other_salt[9] == '7' ? '6' : '7';
  EXPECT_FALSE(password_verify(other_salt.c_str(), "pw"));
}

}  // namespace
