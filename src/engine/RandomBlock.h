// The plain form of C0, the chaining block every encrypted body starts with:
// seed material (a system snapshot) scrambled by the hash-based generator.
//
// Readers never rebuild it (C0 is stored), but the recipe is fixed all the same:
// each array starts as 0..n-1 and goes through shuffles and xors of drawn values.
#pragma once

#include <cstdint>

#include "platform/SystemSnapshot.h"

struct TRandomBlockRecipe {
  int ArrayLength;        // n: bytes per array
  int ArrayCount;         // arrays drawn one after another from one generator
  int32_t ShuffleRounds;  // s: rounds of every shuffle but the last, which has 4 * s
};

constexpr TRandomBlockRecipe BlowfishRandomBlock{4, 2, 256};
constexpr TRandomBlockRecipe AESRandomBlock{16, 1, 512};

// Writes ArrayLength * ArrayCount bytes to block.
void MakeRandomBlock(const TRandomBlockRecipe& recipe, const uint8_t seed[SnapshotByteCount],
                     uint8_t* block);

// The blocks of two seeds at once, each the block MakeRandomBlock gives its
// seed: the two generators' steps interleave on the SHA extensions, so the
// pair costs little more than one.
void MakeRandomBlockPair(const TRandomBlockRecipe& recipe,
                         const uint8_t firstSeed[SnapshotByteCount],
                         const uint8_t secondSeed[SnapshotByteCount], uint8_t* firstBlock,
                         uint8_t* secondBlock);
