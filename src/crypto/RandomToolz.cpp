#include "crypto/RandomToolz.h"

#include <cstring>

#include "crypto/GeneratorDigest.h"
#include "util/Extended.h"

namespace {

constexpr uint32_t PoolSize = GeneratorPoolSize;

// A drawn index of lastIndex + 1 (only when the 32-bit value is 4294967295) names
// no byte: the swap or XOR that would use it is skipped, the draws still count.
bool InBuffer(uint32_t index, int32_t lastIndex) { return index <= uint32_t(lastIndex); }

// A buffer without bytes (lastIndex below 0) gets no rounds at all.
int32_t EffectiveRounds(int32_t lastIndex, int32_t rounds) {
  if (lastIndex < 0) return 0;
  return rounds == 0 ? lastIndex + 1 : rounds;
}

void SwapDrawn(THashRandom& gen, uint8_t* buffer, int32_t lastIndex) {
  const uint32_t i = HashRandomRange(gen, 0, uint32_t(lastIndex));
  const uint32_t j = HashRandomRange(gen, 0, uint32_t(lastIndex));
  if (InBuffer(i, lastIndex) && InBuffer(j, lastIndex)) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = t;
  }
}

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

void HashRandomReset(THashRandom& gen) { HashRandomSeed(gen, nullptr, 0); }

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
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t a = HashRandomByte(gen);
    const uint8_t b = HashRandomByte(gen);
    value |= uint32_t(uint8_t(a ^ b)) << (8 * i);
  }
  return value;
}

uint32_t HashRandomRangeOf(uint32_t value, uint32_t low, uint32_t high) {
  // x = value / (2^32 - 1) in extended precision, stored as a double; then
  // width * x + low in extended precision, truncated.
  const TExtended x = ExtendedFractionOfMaxUInt32(value);
  const uint32_t width = high - low + 1;
  const TExtended scaled = ExtendedMultiply(ExtendedFromUInt64(width), x);
  const TExtended shifted = ExtendedAdd(scaled, ExtendedFromUInt64(low));
  return uint32_t(ExtendedTruncate(shifted));
}

uint32_t HashRandomRange(THashRandom& gen, uint32_t low, uint32_t high) {
  return HashRandomRangeOf(HashRandomUInt32(gen), low, high);
}

void HashRandomShuffle(THashRandom& gen, uint8_t* buffer, int32_t lastIndex, int32_t rounds) {
  rounds = EffectiveRounds(lastIndex, rounds);
  for (int32_t round = 0; round < rounds; ++round) SwapDrawn(gen, buffer, lastIndex);
}

void HashRandomShuffleXor(THashRandom& gen, uint8_t* buffer, int32_t lastIndex, int32_t rounds) {
  rounds = EffectiveRounds(lastIndex, rounds);
  for (int32_t round = 0; round < rounds; ++round) {
    SwapDrawn(gen, buffer, lastIndex);
    const uint32_t p = HashRandomRange(gen, 0, uint32_t(lastIndex));
    const uint32_t q = HashRandomRange(gen, 0, uint32_t(lastIndex));
    const uint8_t b = uint8_t(HashRandomRange(gen, 0, 255));
    if (InBuffer(p, lastIndex)) buffer[p] ^= b;
    const uint8_t c = uint8_t(HashRandomRange(gen, 0, 255));
    if (InBuffer(q, lastIndex)) buffer[q] ^= c;
  }
}
