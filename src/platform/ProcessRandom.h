// The process-wide generator for throw-away randomness (overwrite bytes, random
// file names), seeded from the system snapshot. Nothing it makes is stored.
#pragma once

#include <cstdint>
#include <functional>

#include "base/Types.h"

void SeedProcessRandom();
// 0 .. n-1.
uint32_t ProcessRandom(uint32_t n);
int32_t RandomBetween(int32_t low, int32_t high);
TText ShuffleText(const TText& text, int32_t rounds);
void ShuffleBytes(uint8_t* buffer, int32_t lastIndex);
TText RandomText(int32_t length, const TText& letters, const TText& digits, const TText& others,
                 bool useUpper, bool useLower, bool includeEach);
// The template with every "?" replaced by the smallest number from `first` up
// whose name `fileExists` reports as free.
TText UniqueFileName(const TText& nameTemplate, int32_t first,
                     const std::function<bool(const TText&)>& fileExists);

// Direct access to the state, for tests.
uint32_t ProcessRandomSeedValue();
void SetProcessRandomSeedValue(uint32_t seed);
