// SHA-256, HMAC-SHA256, PBKDF2-HMAC-SHA256 and the byte helpers against
// published vectors and Python's hashlib and hmac.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "lib/auth/bytes.h"
#include "lib/auth/hmac.h"
#include "lib/auth/pbkdf2.h"
#include "lib/auth/sha256.h"

namespace {

// The length travels with the message, so a row can hold NUL bytes without being cut short.
struct Sha256Vector {
  const char* msg;
  int len;
  const char* digest;
};
// Both lengths are explicit, because neither a key nor a message has to end at its first NUL.
struct HmacVector {
  const char* key;
  int key_len;
  const char* msg;
  int msg_len;
  const char* mac;
};
// The password and salt are raw bytes with their own lengths. The key column is lowercase hex,
// compared as text.
struct Pbkdf2Vector {
  const char* password;
  int password_len;
  const char* salt;
  int salt_len;
  int rounds;
  const char* key;
};

#include "tests/auth/hash_vectors.inc"
#include "tests/auth/pbkdf2_vectors.inc"

// The buffer takes at most 512 bytes of input, two digits each plus the closing NUL that
// hex_encode writes. The string is built up to that NUL, so a larger n would overrun the buffer.
std::string hex(const u8* bytes, u64 n) {
  char out[2 * 512 + 1];
  hex_encode(bytes, n, out);
  return out;
}

// The EXPECT inside records a refused input as a failure but lets the caller go on to its own
// comparison.
std::string sha_hex(const void* data, u64 n) {
  u8 d[32];
  EXPECT_TRUE(sha256(data, n, d));
  return hex(d, 32);
}

// Takes two digits at a time, so "0b0c" gives the bytes 11 and 12. A lone last digit is dropped,
// and stoi throws on a pair that does not start with a number.
std::string unhex(const char* h) {
  std::string out;
  for (size_t i = 0; h[i] && h[i + 1]; i += 2) out += (char)std::stoi(std::string(h + i, 2), nullptr, 16);
  return out;
}

// Byte i is (31 * i + 7) mod 256: 7, 38, 69 and so on, wrapping from 255 at i = 8 to 30 at i = 9.
// As 31 is odd, 256 neighbouring bytes all differ, so a swapped or skipped byte changes the input.
// PATTERN_DIGESTS depends on this formula, so the two must change together.
std::string pattern(u64 n) {
  std::string s;
  for (u64 i = 0; i < n; i++) s += (char)((i * 31 + 7) & 255);
  return s;
}

// ---- SHA-256 ----------------------------------------------------------------

TEST(Sha256, FipsExamples) {
  EXPECT_EQ(sha_hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the padding needs a second block.
  const char* two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(sha_hex(two, 56), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha_hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, NistShortMessages) {
  // The loop below would pass on a shortened table, so the number of rows is checked first.
  ASSERT_EQ(std::size(NIST_SHORT), 65u);
  for (const auto& v : NIST_SHORT) EXPECT_EQ(sha_hex(v.msg, v.len), v.digest) << "length " << v.len;
}

// Each checkpoint stands for 1000 chained hashes, each over the last three digests joined into 96
// bytes. One wrong digest therefore spoils its own checkpoint and the ones after it.
TEST(Sha256, NistMonteCarlo) {
  std::string seed = unhex(MONTE_SEED);
  for (const char* checkpoint : MONTE_CHECKPOINTS) {
    // The window starts as three copies of the seed, so the first message of a round is the seed
    // three times over.
    std::string md[3] = {seed, seed, seed};
    // Running i from 3 to 1002 gives 1000 hashes. The index only counts, as the three strings
    // slide along instead of a long array.
    for (int i = 3; i < 1003; i++) {
      std::string m = md[0] + md[1] + md[2];
      u8 d[32];
      ASSERT_TRUE(sha256(m.data(), m.size(), d));
      md[0] = md[1];
      md[1] = md[2];
      md[2] = std::string((const char*)d, 32);
    }
    // The last digest seeds the next checkpoint, which is why the checkpoints must be taken in
    // table order.
    seed = md[2];
    EXPECT_EQ(hex((const u8*)seed.data(), 32), checkpoint);
  }
}

// PATTERN_DIGESTS is indexed by message length, so it needs SHA256_INPUT_MAX + 1 entries, the
// empty message included.
TEST(Sha256, EveryLengthUpToTheLimit) {
  // Lengths 55 and 56 (one or two padding blocks), 64, 119/120 and 256 included.
  for (u64 n = 0; n <= SHA256_INPUT_MAX; n++) {
    std::string m = pattern(n);
    EXPECT_EQ(sha_hex(m.data(), n), PATTERN_DIGESTS[n]) << "length " << n;
  }
}

TEST(Sha256, RefusesLongerInputAndLeavesOutput) {
  std::string m = pattern(SHA256_INPUT_MAX + 1);
  u8 out[32];
  // The fill value makes a write by the refused call visible: each of the 32 bytes must still hold
  // it afterwards.
  memset(out, 0xA5, sizeof out);
  EXPECT_FALSE(sha256(m.data(), m.size(), out));
  for (u8 b : out) EXPECT_EQ(b, 0xA5);
}

// ---- HMAC-SHA256 ------------------------------------------------------------

struct Rfc4231Case {
  // Keys and messages are std::string so that their sizes come from the strings themselves and no
  // row states a length.
  std::string key, msg;
  const char* mac;
};

TEST(HmacSha256, Rfc4231) {
  const Rfc4231Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      // Case 6: a key longer than a block is hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) {
    u8 mac[32];
    ASSERT_TRUE(hmac_sha256(c.key.data(), c.key.size(), c.msg.data(), c.msg.size(), mac));
    // The MAC is compared as hex so that a mismatch prints readable text.
    EXPECT_EQ(hex(mac, 32), c.mac);
  }
  // Case 5 publishes the first 128 bits.
  std::string key(20, '\x0c');
  u8 mac[32];
  ASSERT_TRUE(hmac_sha256(key.data(), 20, "Test With Truncation", 20, mac));
  // 128 bits are the first 16 bytes, so only 32 hex digits are compared.
  EXPECT_EQ(hex(mac, 16), "a3b6167473100ee06e0c796c2955552b");
  // Case 7's 152-byte message is beyond the message limit.
  std::string long_msg(152, 'x');
  // The temporary key string lives until the end of the full expression, so its data pointer is
  // valid throughout the call.
  EXPECT_FALSE(hmac_sha256(std::string(131, '\xaa').data(), 131, long_msg.data(), 152, mac));
}

TEST(HmacSha256, KeysAndMessagesAroundTheBlockSize) {
  for (const auto& v : PY_HMAC) {
    u8 mac[32];
    ASSERT_TRUE(hmac_sha256(v.key, v.key_len, v.msg, v.msg_len, mac));
    EXPECT_EQ(hex(mac, 32), v.mac) << "key " << v.key_len << " message " << v.msg_len;
  }
}

// HMAC replaces a key longer than the 64-byte block by its SHA-256 digest. A 65-byte key and its
// own 32-byte digest must therefore give the same MAC, while at exactly 64 bytes the two must
// differ.
TEST(HmacSha256, LongKeyIsItsDigestShortKeyIsPadded) {
  std::string k65 = pattern(65), k64 = pattern(64);
  u8 digest[32], a[32], b[32];
  ASSERT_TRUE(sha256(k65.data(), 65, digest));
  ASSERT_TRUE(hmac_sha256(k65.data(), 65, "m", 1, a));
  ASSERT_TRUE(hmac_sha256(digest, 32, "m", 1, b));
  EXPECT_EQ(hex(a, 32), hex(b, 32));
  // A 64-byte key is used as it is, not hashed.
  ASSERT_TRUE(sha256(k64.data(), 64, digest));
  ASSERT_TRUE(hmac_sha256(k64.data(), 64, "m", 1, a));
  ASSERT_TRUE(hmac_sha256(digest, 32, "m", 1, b));
  EXPECT_NE(hex(a, 32), hex(b, 32));
}

TEST(HmacSha256, RefusalsLeaveOutput) {
  std::string key257 = pattern(257), msg65 = pattern(65);
  u8 out[32];
  memset(out, 0x5A, sizeof out);
  // The limits are 256 key bytes and 64 message bytes. Each is passed by one on its own, then both
  // together, so neither check can hide behind the other.
  EXPECT_FALSE(hmac_sha256(key257.data(), 257, "m", 1, out));
  EXPECT_FALSE(hmac_sha256("k", 1, msg65.data(), 65, out));
  EXPECT_FALSE(hmac_sha256(key257.data(), 257, msg65.data(), 65, out));
  for (u8 b : out) EXPECT_EQ(b, 0x5A);
  // Both values exactly at their limits are accepted, which pins the refusals above to the first
  // length beyond.
  EXPECT_TRUE(hmac_sha256(pattern(256).data(), 256, msg65.data(), 64, out));
}

// ---- PBKDF2-HMAC-SHA256 -----------------------------------------------------

std::string pbkdf2_hex(const std::string& pw, const std::string& salt, u64 rounds) {
  u8 key[32];
  EXPECT_TRUE(pbkdf2_sha256(pw.data(), pw.size(), salt.data(), salt.size(), rounds, key));
  return hex(key, 32);
}

TEST(Pbkdf2Sha256, PublishedVectors) {
  struct {
    const char *pw, *salt;
    u64 rounds;
    const char* key;
  } published[] = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
      // RFC 7914, section 11 (first 32 bytes of the 64 given).
      {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
  };
  for (const auto& v : published) EXPECT_EQ(pbkdf2_hex(v.pw, v.salt, v.rounds), v.key) << v.pw << " " << v.rounds;
}

TEST(Pbkdf2Sha256, HashlibTable) {
  for (const auto& v : HASHLIB_PBKDF2) {
    u8 key[32];
    ASSERT_TRUE(pbkdf2_sha256(v.password, v.password_len, v.salt, v.salt_len, v.rounds, key));
    EXPECT_EQ(hex(key, 32), v.key) << "password " << v.password_len << " salt " << v.salt_len << " rounds "
                                   << v.rounds;
  }
}

TEST(Pbkdf2Sha256, ZeroRoundsIsOneRound) {
  // A round count of zero is neither refused nor does it leave the key unset; it gives the key of
  // a single round.
  EXPECT_EQ(pbkdf2_hex("password", "salt", 0), pbkdf2_hex("password", "salt", 1));
}

TEST(Pbkdf2Sha256, SaltAndPasswordLimits) {
  // PBKDF2 appends a 4-byte block number to the salt, so 60 bytes fill the 64-byte HMAC message
  // limit exactly and 61 would need 65.
  std::string salt60 = pattern(60), salt61 = pattern(61);
  u8 out[32];
  memset(out, 0x77, sizeof out);
  EXPECT_TRUE(pbkdf2_sha256("pw", 2, salt60.data(), 60, 2, out));
  // The accepted call has just written a key here, so the fill is renewed before the refusals are
  // checked against it.
  memset(out, 0x77, sizeof out);
  EXPECT_FALSE(pbkdf2_sha256("pw", 2, salt61.data(), 61, 2, out));
  std::string pw257 = pattern(257);
  EXPECT_FALSE(pbkdf2_sha256(pw257.data(), 257, "salt", 4, 2, out));
  for (u8 b : out) EXPECT_EQ(b, 0x77);
  // The password serves as the HMAC key, so its limit is the HMAC key limit of 256 bytes.
  EXPECT_TRUE(pbkdf2_sha256(pattern(256).data(), 256, "salt", 4, 1, out));
}

// ---- hex and constant-time comparison ---------------------------------------

TEST(HexEncode, LowercaseHighHalfFirst) {
  // 171 is 0xAB, whose halves differ, so swapped halves would show as "ba".
  const u8 bytes[] = {0, 171, 255};
  char out[7];
  memset(out, 'x', sizeof out);
  hex_encode(bytes, 3, out);
  // All 7 bytes are compared, which covers the closing NUL as well as the six digits.
  EXPECT_EQ(std::string(out, 7), std::string("00abff\0", 7));
  // With no input the terminator is still written, so even an empty result needs one byte of room.
  char empty[1] = {'x'};
  hex_encode(bytes, 0, empty);
  EXPECT_EQ(empty[0], 0);
}

TEST(EqualConstTime, Answers) {
  u8 a[32], b[32];
  for (int i = 0; i < 32; i++) a[i] = b[i] = (u8)(i * 7);
  EXPECT_TRUE(equal_const_time(a, b, 32));
  // Length zero counts as equal whatever the pointers refer to.
  EXPECT_TRUE(equal_const_time(a, "xyz", 0));
  for (int i : {0, 15, 31}) {
    // Flipping one bit makes a difference at the first, a middle or the last byte; the second flip
    // below restores it for the next position.
    b[i] ^= 0x80;
    EXPECT_FALSE(equal_const_time(a, b, 32)) << "differs at " << i;
    // The length i stops just before the changed byte, so the difference must not be seen.
    EXPECT_TRUE(equal_const_time(a, b, (u64)i)) << "equal before " << i;
    b[i] ^= 0x80;
  }
}

// Values differing in the first byte are still read to the last byte: with
// the tail of one value on an unreadable page the comparison must fault. A
// comparison that stopped at the first difference would return instead.
TEST(EqualConstTimeDeathTest, ReadsEveryByteAfterADifference) {
  // In this style the death check runs in a freshly started copy of the test program, which
  // repeats the body up to that statement and sets up its own mapping.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  long page = sysconf(_SC_PAGESIZE);
  u8* mem = (u8*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
  u8* b = mem + page - 16;  // bytes 16..31 lie on the unreadable page
  // Only the 16 bytes before the page boundary may be written; a longer fill would fault here
  // instead of in the comparison.
  memset(b, 0, 16);
  // Only a[0] is 1 and the rest are zero, so the values already differ at the first byte.
  u8 a[32] = {1};
  EXPECT_FALSE(equal_const_time(a, b, 16));  // the readable part alone is fine
  // The empty pattern accepts whatever the dying process prints; only the death itself matters.
  EXPECT_DEATH(equal_const_time(a, b, 32), "");
  munmap(mem, 2 * page);
}

}  // namespace
