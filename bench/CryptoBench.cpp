// Speed of the primitives a user waits for: the key derivations, and the
// building blocks they and the file transform spend their time in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImplementationScope.h"
#include "crypto/GeneratorDigest.h"
#include "crypto/Implementation.h"
#include "crypto/Key128Toolz.h"
#include "crypto/Key256Toolz.h"
#include "crypto/Key384Toolz.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"
#include "engine/CheckBlock.h"
#include "engine/FileTransform.h"
#include "engine/RandomBlock.h"

namespace {

// Switches one benchmark to one implementation (restored when the scope ends); a
// row for hardware the processor lacks is reported as skipped.
bool UsingImplementation(benchmark::State& state, const ScopedImplementation& use,
                         const char* missing) {
  if (!use.active()) state.SkipWithError(missing);
  return use.active();
}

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

// The same derivations with the portable SHA-1 compression, as on a processor without
// the SHA extensions.
template <void (*Derive)(const TByteString&, uint8_t*)>
void BM_DeriveKeyPortable(benchmark::State& state) {
  ScopedImplementation use(kSHA1Switch, TImplementation::Portable);
  BM_DeriveKey<Derive>(state);
}
BENCHMARK(BM_DeriveKeyPortable<DeriveKey128>)
    ->Name("DeriveKey128/PortableSHA1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveKeyPortable<DeriveKey256>)
    ->Name("DeriveKey256/PortableSHA1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveKeyPortable<DeriveKey384>)
    ->Name("DeriveKey384/PortableSHA1")
    ->Unit(benchmark::kMillisecond);

void BM_SHA1Compress(benchmark::State& state, TImplementation implementation) {
  ScopedImplementation use(kSHA1Switch, implementation);
  if (!UsingImplementation(state, use, "no SHA extensions on this processor")) return;
  TSHA1Context ctx;
  SHA1Init(ctx);
  for (auto _ : state) {
    SHA1Compress(ctx);
    benchmark::DoNotOptimize(ctx.H);
  }
}
BENCHMARK_CAPTURE(BM_SHA1Compress, Portable, TImplementation::Portable);
BENCHMARK_CAPTURE(BM_SHA1Compress, Hardware, TImplementation::Hardware);

// The last stage of the 48-byte derivation: SHA-384 of the previous digest and a
// counter, 393,216 times in a chain; time per digest (one SHA-512 compression).
void BM_SHA384Chain(benchmark::State& state) {
  uint8_t message[SHA384DigestSize + 4] = {};
  uint32_t n = 0;
  for (auto _ : state) {
    std::memcpy(message + SHA384DigestSize, &++n, 4);
    TSHA512Context ctx;
    SHA384Init(ctx);
    SHA512Update(ctx, message, sizeof message);
    SHA384Final(ctx, message);
  }
  benchmark::DoNotOptimize(message);
}
BENCHMARK(BM_SHA384Chain);

// One generator step (three compressions of a 132-byte message), each step on the
// pool the step before has changed, as in a derivation.
void BM_GeneratorStep(benchmark::State& state, TImplementation implementation) {
  ScopedImplementation use(kSHA1Switch, implementation);
  if (!UsingImplementation(state, use, "no SHA extensions on this processor")) return;
  TSHA1Context scratch;
  uint8_t pool[GeneratorPoolSize] = {}, digest[SHA1DigestSize];
  uint32_t counter = 1;
  for (auto _ : state) {
    GeneratorStep(scratch, counter++, pool, digest);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK_CAPTURE(BM_GeneratorStep, Portable, TImplementation::Portable);
BENCHMARK_CAPTURE(BM_GeneratorStep, Hardware, TImplementation::Hardware);

// A batch of steps in one call, as a derivation draws them.
void BM_GeneratorSteps(benchmark::State& state, TImplementation implementation) {
  ScopedImplementation use(kSHA1Switch, implementation);
  if (!UsingImplementation(state, use, "no SHA extensions on this processor")) return;
  TSHA1Context scratch;
  uint8_t pool[GeneratorPoolSize] = {}, digest[SHA1DigestSize], bytes[256];
  uint32_t counter = 1;
  for (auto _ : state) {
    GeneratorSteps(scratch, counter, pool, digest, bytes, sizeof bytes);
    counter += sizeof bytes;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizeof bytes));
}
BENCHMARK_CAPTURE(BM_GeneratorSteps, Portable, TImplementation::Portable);
BENCHMARK_CAPTURE(BM_GeneratorSteps, Hardware, TImplementation::Hardware);

// The same batch of steps for 1 to 4 generators at once, as files whose generators
// are seeded alike could draw them; "per_compression" is the time of one of the
// three compressions of a step, to be set against OpenSSL's.
void BM_GeneratorChainSteps(benchmark::State& state, TImplementation implementation) {
  ScopedImplementation use(kSHA1Switch, implementation);
  if (!UsingImplementation(state, use, "no SHA extensions on this processor")) return;
  const std::size_t chains = std::size_t(state.range(0));
  TSHA1Context scratch;
  uint8_t pool[GeneratorMaxChains][GeneratorPoolSize] = {{1}, {2}, {3}, {4}};
  uint8_t digest[GeneratorMaxChains][SHA1DigestSize], bytes[GeneratorMaxChains][256];
  uint8_t* pools[GeneratorMaxChains] = {pool[0], pool[1], pool[2], pool[3]};
  uint8_t* digests[GeneratorMaxChains] = {digest[0], digest[1], digest[2], digest[3]};
  uint8_t* outs[GeneratorMaxChains] = {bytes[0], bytes[1], bytes[2], bytes[3]};
  uint32_t counter = 1;
  for (auto _ : state) {
    GeneratorChainSteps(scratch, counter, pools, digests, outs, chains, 256);
    counter += 256;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["per_compression"] = benchmark::Counter(
      double(chains * 256 * GeneratorStepCompressions),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_GeneratorChainSteps, Portable, TImplementation::Portable)->DenseRange(1, 4);
BENCHMARK_CAPTURE(BM_GeneratorChainSteps, Hardware, TImplementation::Hardware)->DenseRange(1, 4);

// What each file of a batch costs of its own beyond the key: its check block, and
// when encrypting its random first block (AES) from a system snapshot.
void BM_DeriveCheckBlock(benchmark::State& state) {
  uint8_t key[32], digest[16] = {1, 2, 3}, block[CheckBlockSize];
  DeriveKey256("correct horse battery staple", key);
  for (auto _ : state) {
    DeriveCheckBlock(digest, key, 32, block);
    digest[0] = block[0];
  }
  benchmark::DoNotOptimize(block);
}
BENCHMARK(BM_DeriveCheckBlock)->Unit(benchmark::kMillisecond);

// The check blocks of several files with one key, as a batch has them: the key's
// draws once, then each file's block from them; "per_block" is the time of one.
void BM_CheckBlocksOfOneKey(benchmark::State& state, TImplementation implementation) {
  ScopedImplementation use(kSHA1Switch, implementation);
  if (!UsingImplementation(state, use, "no SHA extensions on this processor")) return;
  const std::size_t files = std::size_t(state.range(0));
  uint8_t key[32];
  DeriveKey256("correct horse battery staple", key);
  std::vector<uint8_t> digests(16 * files), blocks(CheckBlockSize * files);
  for (std::size_t i = 0; i < digests.size(); ++i) digests[i] = uint8_t(i * 7);
  for (auto _ : state) {
    DeriveCheckBlocks(key, 32, digests.data(), files, blocks.data());
    digests[0] = blocks[0];
  }
  benchmark::DoNotOptimize(blocks.data());
  state.counters["per_block"] = benchmark::Counter(
      double(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_CheckBlocksOfOneKey, Portable, TImplementation::Portable)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckBlocksOfOneKey, Hardware, TImplementation::Hardware)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// One more file's block once the key's draws are made.
void BM_CheckBlockFromKeyDraws(benchmark::State& state) {
  uint8_t key[32], digest[16] = {1, 2, 3}, block[CheckBlockSize];
  DeriveKey256("correct horse battery staple", key);
  const TCheckBlockKey draws(key, 32);
  for (auto _ : state) {
    draws.Derive(digest, block);
    digest[0] = block[0];
  }
  benchmark::DoNotOptimize(block);
}
BENCHMARK(BM_CheckBlockFromKeyDraws);

void BM_RandomBlockAES(benchmark::State& state) {
  uint8_t seed[SnapshotByteCount] = {5}, block[16];
  for (auto _ : state) {
    MakeRandomBlock(AESRandomBlock, seed, block);
    seed[0] = block[0];
  }
  benchmark::DoNotOptimize(block);
}
BENCHMARK(BM_RandomBlockAES)->Unit(benchmark::kMillisecond);

void BM_SystemSnapshotBytes(benchmark::State& state) {
  uint8_t seed[SnapshotByteCount];
  for (auto _ : state) {
    SystemSnapshotBytes(seed);
    benchmark::DoNotOptimize(seed);
  }
}
BENCHMARK(BM_SystemSnapshotBytes)->Unit(benchmark::kMicrosecond);

void BM_AESBlock(benchmark::State& state, uint8_t encrypt, TImplementation implementation) {
  ScopedImplementation use(kAESSwitch, implementation);
  if (!UsingImplementation(state, use, "no AES-NI on this processor")) return;
  uint8_t key[32] = {1, 2, 3}, block[16] = {};
  TAESContext ctx;
  AESInit(key, 32, ctx, encrypt);
  for (auto _ : state) {
    AESBlock(ctx, block);
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 16);
}
BENCHMARK_CAPTURE(BM_AESBlock, Encrypt256Portable, uint8_t(1), TImplementation::Portable);
BENCHMARK_CAPTURE(BM_AESBlock, Encrypt256Hardware, uint8_t(1), TImplementation::Hardware);
BENCHMARK_CAPTURE(BM_AESBlock, Decrypt256Portable, uint8_t(0), TImplementation::Portable);
BENCHMARK_CAPTURE(BM_AESBlock, Decrypt256Hardware, uint8_t(0), TImplementation::Hardware);

// The engine body in memory, without the file system: reads from a buffer and keeps
// only a count of the bytes written.
class TBufferSource : public TByteSource {
 public:
  explicit TBufferSource(const std::vector<uint8_t>& data) : data_(data) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
  }
  int64_t Size() override { return int64_t(data_.size()); }
  int64_t Position() override { return int64_t(position_); }

 private:
  const std::vector<uint8_t>& data_;
  std::size_t position_ = 0;
};

class TCountingSink : public TByteSink {
 public:
  void Write(const void*, std::size_t size) override { written += size; }
  std::size_t written = 0;
};

void BM_TransformAES256(benchmark::State& state, TDirection direction) {
  const std::vector<uint8_t> data(16 << 20, 0x5A);
  const uint8_t key[32] = {1, 2, 3};
  const TCipherKey cipherKey(TBlockCipher::AES, key, 32);
  for (auto _ : state) {
    TBufferSource source(data);
    TCountingSink sink;
    benchmark::DoNotOptimize(TransformFile(cipherKey, direction, nullptr, source, sink, 0));
    benchmark::DoNotOptimize(sink.written);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK_CAPTURE(BM_TransformAES256, Encrypt16MiB, TDirection::Encrypt)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransformAES256, Decrypt16MiB, TDirection::Decrypt)
    ->Unit(benchmark::kMillisecond);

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
