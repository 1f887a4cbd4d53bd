#include "lib/auth/sha256.h"

#include "lib/auth/bytes.h"
#include "lib/base/bytes.h"

namespace {

constexpr u32 K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr u32 H0[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};


}  // namespace

void sha256_state_init(Sha256State* s) {
  for (int i = 0; i < 8; i++) s->h[i] = H0[i];
}

void sha256_block(Sha256State* s, const u8 block[SHA256_BLOCK]) {
  u32 w[64];
  for (int i = 0; i < 16; i++) w[i] = bytes_be32(block + 4 * i);
  for (int i = 16; i < 64; i++) {
    u32 s0 = rotr32(w[i - 15], 7) ^ rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
    u32 s1 = rotr32(w[i - 2], 17) ^ rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  u32 a = s->h[0], b = s->h[1], c = s->h[2], d = s->h[3];
  u32 e = s->h[4], f = s->h[5], g = s->h[6], h = s->h[7];
  for (int i = 0; i < 64; i++) {
    u32 t1 = h + (rotr32(e, 6) ^ rotr32(e, 11) ^ rotr32(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    u32 t2 = (rotr32(a, 2) ^ rotr32(a, 13) ^ rotr32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  s->h[0] += a;
  s->h[1] += b;
  s->h[2] += c;
  s->h[3] += d;
  s->h[4] += e;
  s->h[5] += f;
  s->h[6] += g;
  s->h[7] += h;
}

void sha256_finish(Sha256State* s, const u8* tail, u64 tail_len, u64 total, u8 out[SHA256_DIGEST]) {
  // The tail, 0x80, zeros, and the bit length in the last 8 bytes: one block
  // when the tail leaves room for 9 more bytes, else two.
  u8 pad[2 * SHA256_BLOCK];
  u64 blocks = tail_len + 9 <= SHA256_BLOCK ? 1 : 2;
  u64 n = blocks * SHA256_BLOCK;
  for (u64 i = 0; i < tail_len; i++) pad[i] = tail[i];
  pad[tail_len] = 0x80;
  for (u64 i = tail_len + 1; i < n - 8; i++) pad[i] = 0;
  u64 bits = total * 8;
  for (int i = 0; i < 8; i++) pad[n - 1 - i] = (u8)(bits >> (8 * i));
  sha256_block(s, pad);
  if (blocks == 2) sha256_block(s, pad + SHA256_BLOCK);
  for (int i = 0; i < 8; i++) bytes_put_be32(out + 4 * i, s->h[i]);
  bytes_wipe(pad, sizeof pad);
}

bool sha256(const void* data, u64 len, u8 out[SHA256_DIGEST]) {
  if (len > SHA256_INPUT_MAX) return false;
  const u8* p = (const u8*)data;
  Sha256State s;
  sha256_state_init(&s);
  u64 whole = len / SHA256_BLOCK;
  for (u64 i = 0; i < whole; i++) sha256_block(&s, p + i * SHA256_BLOCK);
  sha256_finish(&s, p + whole * SHA256_BLOCK, len % SHA256_BLOCK, len, out);
  return true;
}
