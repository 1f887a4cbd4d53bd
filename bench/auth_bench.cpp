// SHA-256, HMAC and PBKDF2 throughput, and the constant-time comparison.
#include <benchmark/benchmark.h>

#include <cstring>

#include "lib/auth/bytes.h"
#include "lib/auth/hmac.h"
#include "lib/auth/pbkdf2.h"
#include "lib/auth/sha256.h"

// Inputs are small and fixed, and are set up before the timed loop, so an iteration is a single
// call of the primitive. Results go through DoNotOptimize to keep the calls alive. Hashing is
// timed both as whole messages and as the bare block step.
static void BM_Sha256(benchmark::State& state) {
  u8 data[SHA256_INPUT_MAX], out[32];
  for (u64 i = 0; i < sizeof data; i++) data[i] = (u8)i;
  u64 n = (u64)state.range(0);
  for (auto _ : state) {
    sha256(data, n, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)n);
}
// With the padding byte and the 8-byte length, 55 bytes just fill one 64-byte block (55 + 1 + 8),
// while 64 bytes need a second. No size may exceed SHA256_INPUT_MAX, the length of data.
BENCHMARK(BM_Sha256)->Arg(0)->Arg(55)->Arg(64)->Arg(256);

static void BM_HmacSha256(benchmark::State& state) {
  u8 key[32] = {1}, msg[64] = {2}, out[32];
  for (auto _ : state) {
    hmac_sha256(key, sizeof key, msg, sizeof msg, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_HmacSha256);

// The default rounds of a stored password or PIN.
static void BM_Pbkdf2(benchmark::State& state) {
  u8 out[32];
  u64 rounds = (u64)state.range(0);
  for (auto _ : state) {
    pbkdf2_sha256("correct horse", 13, "saltsalt", 8, rounds, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["rounds/s"] = benchmark::Counter((double)state.iterations() * (double)rounds,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pbkdf2)->Arg(1)->Arg(8192)->Unit(benchmark::kMillisecond);

// The time must not depend on where the values differ.
static void BM_EqualConstTime(benchmark::State& state) {
  u8 a[32], b[32];
  memset(a, 7, sizeof a);
  memset(b, 7, sizeof b);
  // Flips one bit in the first or last byte; a comparison that stopped early would be faster for 0
  // than for 31.
  b[state.range(0)] ^= 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(equal_const_time(a, b, 32));
    // Makes the compiler assume a and b may have changed, so the comparison is not moved out of
    // the loop.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EqualConstTime)->Arg(0)->Arg(31);

static void BM_Sha256Block(benchmark::State& state) {
  u8 block[SHA256_BLOCK] = {3};
  Sha256State s;
  sha256_state_init(&s);
  for (auto _ : state) {
    sha256_block(&s, block);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)SHA256_BLOCK);
}
BENCHMARK(BM_Sha256Block);
