#include "engine/RandomBlock.h"

#include "base/Wipe.h"
#include "crypto/GeneratorStream.h"
#include "crypto/RandomDraws.h"
#include "crypto/RandomToolz.h"

namespace {

// Every xor below uses the low 8 bits of a draw; a pair is two draws in a row.
uint8_t Draw(TGeneratorStream& stream, uint32_t high) {
  return uint8_t(random_draws::Range(stream, 0, high));
}

uint8_t PairDraw(TGeneratorStream& stream) {
  const uint8_t first = Draw(stream, 255);
  const uint8_t second = Draw(stream, 255);
  return uint8_t(first ^ second);
}

void FillArray(TGeneratorStream& stream, uint8_t* a, int n, int32_t s) {
  const int32_t last = n - 1;
  for (int j = 0; j < n; ++j) a[j] = uint8_t(j);
  random_draws::Shuffle(stream, a, last, s);
  for (int j = 0; j < n; ++j) a[j] = uint8_t(a[j] ^ Draw(stream, uint32_t(last)));
  random_draws::Shuffle(stream, a, last, s);
  for (int j = 0; j < n; ++j) a[j] = uint8_t(a[j] ^ Draw(stream, 255));
  random_draws::Shuffle(stream, a, last, s);
  for (int j = 0; j < n; ++j) a[j] = uint8_t(a[j] ^ PairDraw(stream));
  random_draws::Shuffle(stream, a, last, s);
  // The mirror byte is read after the pair is drawn; in the second half of the
  // array it is a byte this loop has already rewritten.
  for (int j = 0; j < n; ++j) {
    const uint8_t pair = PairDraw(stream);
    a[j] = uint8_t(pair ^ a[last - j]);
  }
  random_draws::Shuffle(stream, a, last, 4 * s);
}

}  // namespace

void MakeRandomBlock(const TRandomBlockRecipe& recipe, const uint8_t seed[SnapshotByteCount],
                     uint8_t* block) {
  THashRandom gen;
  HashRandomReset(gen);
  HashRandomSeed(gen, seed, int32_t(SnapshotByteCount));
  {
    // Every draw comes from this stream; the generator is burnt after it.
    TGeneratorStream stream(gen);
    for (int i = 0; i < recipe.ArrayCount; ++i)
      FillArray(stream, block + i * recipe.ArrayLength, recipe.ArrayLength, recipe.ShuffleRounds);
  }
  HashRandomBurn(gen);
  SecureWipeObject(gen);
}
