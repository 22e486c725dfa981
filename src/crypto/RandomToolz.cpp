#include "crypto/RandomToolz.h"

#include <cstring>

#include "base/Extended.h"
#include "crypto/GeneratorDigest.h"
#include "crypto/RandomDraws.h"

namespace {

constexpr uint32_t PoolSize = GeneratorPoolSize;

// The generator as a source of the draws: one step per byte.
struct TStepSource {
  THashRandom& gen;
  uint8_t Byte() { return HashRandomByte(gen); }
};

}  // namespace

void HashRandomSeed(THashRandom& gen, const void* data, int32_t count) {
  if (count < 0) return;
  std::memset(gen.Pool, 0, sizeof gen.Pool);
  gen.Counter = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (int32_t i = 0; i < count; ++i) gen.Pool[uint32_t(i) % PoolSize] ^= bytes[i];
  for (uint32_t i = 0; i < PoolSize; ++i) HashRandomByte(gen);
  gen.Counter = 0;
}

void HashRandomReset(THashRandom& gen) {
  HashRandomSeed(gen, nullptr, 0);
}

void HashRandomBurn(THashRandom& gen) {
  std::memset(gen.Pool, 0, sizeof gen.Pool);
  gen.Counter = 0;
}

uint8_t HashRandomByte(THashRandom& gen) {
  GeneratorStep(gen.Hash, gen.Counter, gen.Pool, gen.LastDigest);
  gen.Counter = gen.Counter == 0xFFFFFFFFu ? 1 : gen.Counter + 1;
  return gen.LastDigest[1];
}

uint32_t HashRandomUInt32(THashRandom& gen) {
  TStepSource source{gen};
  return random_draws::UInt32(source);
}

uint32_t HashRandomRangeByModel(uint32_t value, uint32_t low, uint32_t high) {
  // x = value / (2^32 - 1) in extended precision, stored as a double; then
  // width * x + low in extended precision, truncated.
  const TExtended x = ExtendedFractionOfMaxUInt32(value);
  const uint32_t width = high - low + 1;
  const TExtended scaled = ExtendedMultiply(ExtendedFromUInt64(width), x);
  const TExtended shifted = ExtendedAdd(scaled, ExtendedFromUInt64(low));
  return uint32_t(ExtendedTruncate(shifted));
}

uint32_t HashRandomRangeOf(uint32_t value, uint32_t low, uint32_t high) {
  // The exact value of width * value / (2^32 - 1) is q + r / (2^32 - 1). When r is
  // not 0, its fraction lies at least 2^-32 from either integer, while the roundings
  // of the model move a narrow range's result (width up to 2^20, low up to 2^24) by
  // less than 2^-32: the model then truncates to low + q. Only r = 0 needs it.
  const uint32_t width = high - low + 1;
  if (width != 0 && width <= (1u << 20) && low <= (1u << 24)) {
    const uint64_t product = uint64_t(width) * value;
    // product = hi * 2^32 + lo = hi * (2^32 - 1) + (hi + lo), and hi + lo < 3 * (2^32 - 1).
    const uint64_t max = 0xFFFFFFFFu;
    uint64_t q = product >> 32, r = q + (product & max);
    while (r >= max) {
      r -= max;
      ++q;
    }
    if (r != 0) return uint32_t(low + q);
  }
  return HashRandomRangeByModel(value, low, high);
}

uint32_t HashRandomRange(THashRandom& gen, uint32_t low, uint32_t high) {
  TStepSource source{gen};
  return random_draws::Range(source, low, high);
}

void HashRandomShuffle(THashRandom& gen, uint8_t* buffer, int32_t lastIndex, int32_t rounds) {
  TStepSource source{gen};
  random_draws::Shuffle(source, buffer, lastIndex, rounds);
}

void HashRandomShuffleXor(THashRandom& gen, uint8_t* buffer, int32_t lastIndex, int32_t rounds) {
  TStepSource source{gen};
  random_draws::ShuffleXor(source, buffer, lastIndex, rounds);
}
