// Speed of the primitives a user waits for: the key derivations, and the
// building blocks they and the file transform spend their time in.
#include <benchmark/benchmark.h>

#include <vector>

#include "crypto/Key128Toolz.h"
#include "crypto/Key256Toolz.h"
#include "crypto/Key384Toolz.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"

namespace {

template <void (*Derive)(const TByteString&, uint8_t*)>
void BM_DeriveKey(benchmark::State& state) {
  uint8_t key[48];
  for (auto _ : state) {
    Derive("correct horse battery staple", key);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_DeriveKey<DeriveKey128>)->Name("DeriveKey128")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveKey<DeriveKey256>)->Name("DeriveKey256")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveKey<DeriveKey384>)->Name("DeriveKey384")->Unit(benchmark::kMillisecond);

void BM_SHA1Compress(benchmark::State& state) {
  TSHA1Context ctx;
  SHA1Init(ctx);
  for (auto _ : state) {
    SHA1Compress(ctx);
    benchmark::DoNotOptimize(ctx.H);
  }
}
BENCHMARK(BM_SHA1Compress);

void BM_AESBlock(benchmark::State& state, uint8_t encrypt) {
  uint8_t key[32] = {1, 2, 3}, block[16] = {};
  TAESContext ctx;
  AESInit(key, 32, ctx, encrypt);
  for (auto _ : state) {
    AESBlock(ctx, block);
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 16);
}
BENCHMARK_CAPTURE(BM_AESBlock, Encrypt256, uint8_t(1));
BENCHMARK_CAPTURE(BM_AESBlock, Decrypt256, uint8_t(0));

void BM_MD5Buffer1MiB(benchmark::State& state) {
  std::vector<uint8_t> data(1 << 20, 0x5A);
  uint8_t digest[16];
  for (auto _ : state) {
    MD5Buffer(data.data(), int32_t(data.size()), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_MD5Buffer1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
