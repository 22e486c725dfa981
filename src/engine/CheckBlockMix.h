// What the key makes of a check block's 16 bytes. The generator that mixes them is
// seeded from the key alone, and each of its draws either swaps two of the bytes or
// XORs one with a drawn value, so all of them together move every byte and mask
// it: byte k of the mixed block is digest byte From[k] XOR Mask[k]. The draws are
// made once per key, and each file's block is then mixed in 16 steps.
#pragma once

#include <cstdint>

#include "crypto/RandomDraws.h"

constexpr int CheckBlockMixSize = 16;

struct TCheckBlockMix {
  uint8_t From[CheckBlockMixSize];
  uint8_t Mask[CheckBlockMixSize];
};

namespace check_block_mix {

constexpr int32_t LastIndex = CheckBlockMixSize - 1;
// The length of the mixed block shifted left by 10 and by 9.
constexpr int32_t LongShuffle = CheckBlockMixSize << 10;
constexpr int32_t ShortShuffle = CheckBlockMixSize << 9;
constexpr int PairsPerByte = 8;

// random_draws::Shuffle, carried out on where the bytes come from and what masks them.
template <typename Source>
void Shuffle(Source& source, TCheckBlockMix& mix, int32_t rounds) {
  rounds = random_draws::EffectiveRounds(LastIndex, rounds);
  for (int32_t round = 0; round < rounds; ++round) {
    const uint32_t i = random_draws::Range(source, 0, uint32_t(LastIndex));
    const uint32_t j = random_draws::Range(source, 0, uint32_t(LastIndex));
    if (random_draws::InBuffer(i, LastIndex) && random_draws::InBuffer(j, LastIndex)) {
      const uint8_t from = mix.From[i], mask = mix.Mask[i];
      mix.From[i] = mix.From[j];
      mix.Mask[i] = mix.Mask[j];
      mix.From[j] = from;
      mix.Mask[j] = mask;
    }
  }
}

}  // namespace check_block_mix

// Every draw of one check block, in the order the stored files depend on: shuffle,
// XOR with the position, a shorter shuffle, two drawn bytes XORed into each byte in
// turn, and the long shuffle again.
template <typename Source>
void DrawCheckBlockMix(Source& source, TCheckBlockMix& mix) {
  using namespace check_block_mix;
  for (int k = 0; k < CheckBlockMixSize; ++k) {
    mix.From[k] = uint8_t(k);
    mix.Mask[k] = 0;
  }
  Shuffle(source, mix, LongShuffle);
  for (int k = 0; k < CheckBlockMixSize; ++k) mix.Mask[k] = uint8_t(mix.Mask[k] ^ k);
  Shuffle(source, mix, ShortShuffle);
  for (int k = 0; k < CheckBlockMixSize; ++k) {
    for (int pair = 0; pair < PairsPerByte; ++pair) {
      const uint8_t first = uint8_t(random_draws::Range(source, 0, 255));
      const uint8_t second = uint8_t(random_draws::Range(source, 0, 255));
      mix.Mask[k] = uint8_t(mix.Mask[k] ^ first ^ second);
    }
  }
  Shuffle(source, mix, LongShuffle);
}

inline void ApplyCheckBlockMix(const TCheckBlockMix& mix, const uint8_t* digest, uint8_t* mixed) {
  for (int k = 0; k < CheckBlockMixSize; ++k) mixed[k] = uint8_t(digest[mix.From[k]] ^ mix.Mask[k]);
}
