#include "engine/RandomBlock.h"

#include <vector>

#include "base/Wipe.h"
#include "crypto/GeneratorDigest.h"
#include "crypto/GeneratorStream.h"
#include "crypto/RandomDraws.h"
#include "crypto/RandomToolz.h"

namespace {

// Every xor below uses the low 8 bits of a draw; a pair is two draws in a row.
template <typename Stream>
uint8_t Draw(Stream& stream, uint32_t high) {
  return uint8_t(random_draws::Range(stream, 0, high));
}

template <typename Stream>
uint8_t PairDraw(Stream& stream) {
  const uint8_t first = Draw(stream, 255);
  const uint8_t second = Draw(stream, 255);
  return uint8_t(first ^ second);
}

template <typename Stream>
void FillArray(Stream& stream, uint8_t* a, int n, int32_t s) {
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

template <typename Stream>
void FillBlock(Stream& stream, const TRandomBlockRecipe& recipe, uint8_t* block) {
  for (int i = 0; i < recipe.ArrayCount; ++i)
    FillArray(stream, block + i * recipe.ArrayLength, recipe.ArrayLength, recipe.ShuffleRounds);
}

// Two generators at one counter, stepped together so that their compressions
// interleave (GeneratorChainSteps): the bytes of the one whose draws come
// later wait in its queue. The generators are burnt after their last draw.
class TGeneratorPair {
 public:
  TGeneratorPair(THashRandom& first, THashRandom& second) : gens_{&first, &second} {}
  ~TGeneratorPair() {
    for (std::vector<uint8_t>& queue : queues_)
      if (!queue.empty()) SecureWipe(queue.data(), queue.size());
  }
  TGeneratorPair(const TGeneratorPair&) = delete;
  TGeneratorPair& operator=(const TGeneratorPair&) = delete;

  class TSide {
   public:
    TSide(TGeneratorPair& pair, int side) : pair_(pair), side_(side) {}
    uint8_t Byte() { return pair_.Byte(side_); }

   private:
    TGeneratorPair& pair_;
    int side_;
  };

 private:
  static constexpr std::size_t BatchSize = 256;

  uint8_t Byte(int side) {
    if (next_[side] == queues_[side].size()) Step();
    return queues_[side][next_[side]++];
  }
  // Both generators one batch further, as TGeneratorStream steps one.
  void Step() {
    const uint32_t counter = gens_[0]->Counter;
    const uint64_t untilWrap = uint64_t(0xFFFFFFFFu) - counter + 1;
    const std::size_t size = untilWrap < BatchSize ? std::size_t(untilWrap) : BatchSize;
    uint8_t* bytes[2];
    for (int side = 0; side < 2; ++side) {
      std::vector<uint8_t>& queue = queues_[side];
      // What was drawn already goes, wiped, once it is most of the queue.
      if (next_[side] > 4 * BatchSize && next_[side] * 2 > queue.size()) {
        SecureWipe(queue.data(), next_[side]);
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(next_[side]));
        next_[side] = 0;
      }
      queue.resize(queue.size() + size);
      bytes[side] = queue.data() + queue.size() - size;
    }
    uint8_t* const pools[2] = {gens_[0]->Pool, gens_[1]->Pool};
    uint8_t* const digests[2] = {gens_[0]->LastDigest, gens_[1]->LastDigest};
    GeneratorChainSteps(gens_[0]->Hash, counter, pools, digests, bytes, 2, size);
    for (THashRandom* gen : gens_) {
      gen->Counter += uint32_t(size);
      if (gen->Counter == 0) gen->Counter = 1;
    }
  }

  THashRandom* gens_[2];
  std::vector<uint8_t> queues_[2];
  std::size_t next_[2] = {0, 0};
};

void SeedGenerator(THashRandom& gen, const uint8_t seed[SnapshotByteCount]) {
  HashRandomReset(gen);
  HashRandomSeed(gen, seed, int32_t(SnapshotByteCount));
}

}  // namespace

void MakeRandomBlockPair(const TRandomBlockRecipe& recipe,
                         const uint8_t firstSeed[SnapshotByteCount],
                         const uint8_t secondSeed[SnapshotByteCount], uint8_t* firstBlock,
                         uint8_t* secondBlock) {
  THashRandom first, second;
  SeedGenerator(first, firstSeed);
  SeedGenerator(second, secondSeed);
  {
    TGeneratorPair pair(first, second);
    TGeneratorPair::TSide firstSide(pair, 0), secondSide(pair, 1);
    FillBlock(firstSide, recipe, firstBlock);
    FillBlock(secondSide, recipe, secondBlock);
  }
  for (THashRandom* gen : {&first, &second}) {
    HashRandomBurn(*gen);
    SecureWipeObject(*gen);
  }
}

void MakeRandomBlock(const TRandomBlockRecipe& recipe, const uint8_t seed[SnapshotByteCount],
                     uint8_t* block) {
  THashRandom gen;
  HashRandomReset(gen);
  HashRandomSeed(gen, seed, int32_t(SnapshotByteCount));
  {
    // Every draw comes from this stream; the generator is burnt after it.
    TGeneratorStream stream(gen);
    FillBlock(stream, recipe, block);
  }
  HashRandomBurn(gen);
  SecureWipeObject(gen);
}
