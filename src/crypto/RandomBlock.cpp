#include "crypto/RandomBlock.h"

#include "crypto/RandomToolz.h"
#include "crypto/Wipe.h"

namespace {

// Every xor below uses the low 8 bits of a draw; a pair is two draws in a row.
uint8_t Draw(THashRandom& gen, uint32_t high) {
  return uint8_t(HashRandomRange(gen, 0, high));
}

uint8_t PairDraw(THashRandom& gen) {
  const uint8_t first = Draw(gen, 255);
  const uint8_t second = Draw(gen, 255);
  return uint8_t(first ^ second);
}

void FillArray(THashRandom& gen, uint8_t* a, int n, int32_t s) {
  const int32_t last = n - 1;
  for (int j = 0; j < n; ++j) a[j] = uint8_t(j);
  HashRandomShuffle(gen, a, last, s);
  for (int j = 0; j < n; ++j) a[j] = uint8_t(a[j] ^ Draw(gen, uint32_t(last)));
  HashRandomShuffle(gen, a, last, s);
  for (int j = 0; j < n; ++j) a[j] = uint8_t(a[j] ^ Draw(gen, 255));
  HashRandomShuffle(gen, a, last, s);
  for (int j = 0; j < n; ++j) a[j] = uint8_t(a[j] ^ PairDraw(gen));
  HashRandomShuffle(gen, a, last, s);
  // The mirror byte is read after the pair is drawn; in the second half of the
  // array it is a byte this loop has already rewritten.
  for (int j = 0; j < n; ++j) {
    const uint8_t pair = PairDraw(gen);
    a[j] = uint8_t(pair ^ a[last - j]);
  }
  HashRandomShuffle(gen, a, last, 4 * s);
}

}  // namespace

void MakeRandomBlock(const TRandomBlockRecipe& recipe, const uint8_t seed[SnapshotByteCount],
                     uint8_t* block) {
  THashRandom gen;
  HashRandomReset(gen);
  HashRandomSeed(gen, seed, int32_t(SnapshotByteCount));
  for (int i = 0; i < recipe.ArrayCount; ++i)
    FillArray(gen, block + i * recipe.ArrayLength, recipe.ArrayLength, recipe.ShuffleRounds);
  HashRandomBurn(gen);
  SecureWipeObject(gen);
}
