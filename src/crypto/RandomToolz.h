// Deterministic hash-based generator: SHA-1 over a 128-byte pool and a counter.
//
// The same seed gives the same stream on every machine and build; derived keys
// and check blocks of stored files depend on every bit of it, the range
// arithmetic included. Usage: Reset, Seed, draws, Burn.
#pragma once

#include <cstdint>

#include "crypto/SHAToolz.h"

struct THashRandom {
  TSHA1Context Hash;       // scratch state of each step
  uint8_t LastDigest[20];  // digest of the most recent step
  uint8_t Pool[128];
  uint32_t Counter;  // number of the next step; never 0 after a step
};

void HashRandomSeed(THashRandom& gen, const void* data, int32_t count);
void HashRandomReset(THashRandom& gen);
// Clears pool and counter only.
void HashRandomBurn(THashRandom& gen);
uint8_t HashRandomByte(THashRandom& gen);
uint32_t HashRandomUInt32(THashRandom& gen);
// low..high, or high + 1 when the drawn value is 4294967295.
uint32_t HashRandomRange(THashRandom& gen, uint32_t low, uint32_t high);
// The range arithmetic alone, for a given 32-bit value.
uint32_t HashRandomRangeOf(uint32_t value, uint32_t low, uint32_t high);
// The same through the extended-precision model in every case; HashRandomRangeOf
// takes a shorter way where it gives the same bits.
uint32_t HashRandomRangeByModel(uint32_t value, uint32_t low, uint32_t high);
// Rounds 0 means lastIndex + 1 rounds; negative means none.
void HashRandomShuffle(THashRandom& gen, uint8_t* buffer, int32_t lastIndex, int32_t rounds);
void HashRandomShuffleXor(THashRandom& gen, uint8_t* buffer, int32_t lastIndex, int32_t rounds);
