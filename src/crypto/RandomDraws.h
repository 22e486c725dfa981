// The generator's draws (ranges, shuffles) written once for any source of its
// bytes: the generator itself, one step per byte, or a stream that runs its steps
// in batches (crypto/GeneratorStream.h). A source has `uint8_t Byte()`.
#pragma once

#include <cstdint>

#include "crypto/RandomToolz.h"

namespace random_draws {

template <typename Source>
uint32_t UInt32(Source& source) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t a = source.Byte();
    const uint8_t b = source.Byte();
    value |= uint32_t(uint8_t(a ^ b)) << (8 * i);
  }
  return value;
}

template <typename Source>
uint32_t Range(Source& source, uint32_t low, uint32_t high) {
  return HashRandomRangeOf(UInt32(source), low, high);
}

// A drawn index of lastIndex + 1 (only when the 32-bit value is 4294967295) names
// no byte: the swap or XOR that would use it is skipped, the draws still count.
inline bool InBuffer(uint32_t index, int32_t lastIndex) {
  return index <= uint32_t(lastIndex);
}

// A buffer without bytes (lastIndex below 0) gets no rounds at all.
inline int32_t EffectiveRounds(int32_t lastIndex, int32_t rounds) {
  if (lastIndex < 0) return 0;
  return rounds == 0 ? lastIndex + 1 : rounds;
}

template <typename Source>
void SwapDrawn(Source& source, uint8_t* buffer, int32_t lastIndex) {
  const uint32_t i = Range(source, 0, uint32_t(lastIndex));
  const uint32_t j = Range(source, 0, uint32_t(lastIndex));
  if (InBuffer(i, lastIndex) && InBuffer(j, lastIndex)) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[j];
    buffer[j] = t;
  }
}

template <typename Source>
void Shuffle(Source& source, uint8_t* buffer, int32_t lastIndex, int32_t rounds) {
  rounds = EffectiveRounds(lastIndex, rounds);
  for (int32_t round = 0; round < rounds; ++round) SwapDrawn(source, buffer, lastIndex);
}

template <typename Source>
void ShuffleXor(Source& source, uint8_t* buffer, int32_t lastIndex, int32_t rounds) {
  rounds = EffectiveRounds(lastIndex, rounds);
  for (int32_t round = 0; round < rounds; ++round) {
    SwapDrawn(source, buffer, lastIndex);
    const uint32_t p = Range(source, 0, uint32_t(lastIndex));
    const uint32_t q = Range(source, 0, uint32_t(lastIndex));
    const uint8_t b = uint8_t(Range(source, 0, 255));
    if (InBuffer(p, lastIndex)) buffer[p] ^= b;
    const uint8_t c = uint8_t(Range(source, 0, 255));
    if (InBuffer(q, lastIndex)) buffer[q] ^= c;
  }
}

}  // namespace random_draws
