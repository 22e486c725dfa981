#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImplementationScope.h"
#include "TestSupport.h"
#include "crypto/GeneratorStream.h"
#include "crypto/RandomToolz.h"

namespace {

std::vector<uint8_t> Bytes8(THashRandom& gen) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(HashRandomByte(gen));
  return out;
}

THashRandom Seeded(const void* data, int32_t count) {
  THashRandom gen;
  HashRandomReset(gen);
  HashRandomSeed(gen, data, count);
  return gen;
}

bool SameState(const THashRandom& a, const THashRandom& b) {
  return a.Counter == b.Counter && std::memcmp(a.Pool, b.Pool, sizeof a.Pool) == 0;
}

TEST(HashRandom, PublishedStreams) {
  THashRandom gen;
  HashRandomReset(gen);
  EXPECT_EQ(ToHex(Bytes8(gen)), "668a0aabc8bdfc74");

  gen = Seeded("abc", 3);
  EXPECT_EQ(ToHex(Bytes8(gen)), "bda10ac2e018e469");

  gen = Seeded("abc", 3);
  EXPECT_EQ(HashRandomUInt32(gen), 0x8DF8C81Cu);
  EXPECT_EQ(HashRandomUInt32(gen), 0x631BE4A4u);
}

TEST(HashRandom, SeedingRules) {
  THashRandom reset, zero;
  HashRandomReset(reset);
  zero = Seeded("x", 0);
  EXPECT_TRUE(SameState(reset, zero));
  EXPECT_EQ(reset.Counter, 0u);

  // A negative count leaves the generator exactly as it was.
  THashRandom gen = Seeded("abc", 3);
  HashRandomByte(gen);
  const THashRandom before = gen;
  HashRandomSeed(gen, "zzz", -1);
  EXPECT_TRUE(SameState(gen, before));

  // A long seed is folded onto the pool by XOR before stirring.
  uint8_t longSeed[300], folded[128] = {};
  for (int i = 0; i < 300; ++i) longSeed[i] = uint8_t(i * 7 + 1);
  for (int i = 0; i < 300; ++i) folded[i % 128] ^= longSeed[i];
  THashRandom a = Seeded(longSeed, 300), b = Seeded(folded, 128);
  EXPECT_TRUE(SameState(a, b));
  EXPECT_EQ(Bytes8(a), Bytes8(b));
}

TEST(HashRandom, CounterSkipsZeroWhenItWraps) {
  THashRandom gen;
  HashRandomReset(gen);
  gen.Counter = 0xFFFFFFFFu;
  const THashRandom before = gen;
  HashRandomByte(gen);
  EXPECT_EQ(gen.Counter, 1u);
  for (int i = 0; i < 127; ++i) EXPECT_EQ(gen.Pool[i], before.Pool[i]);
  EXPECT_EQ(gen.Pool[127], uint8_t(before.Pool[127] ^ gen.LastDigest[0]));
}

// The stream steps in batches (several steps per call where the SHA extensions
// overlap them); its bytes must be the generator's own, in either implementation,
// also where the counter wraps inside a batch, and the generator must stand where
// as many single steps leave it.
TEST(HashRandom, StreamGivesTheStepsBytes) {
  const uint32_t startCounters[] = {0, 1, 59, 60, 0xFFFFFFFFu - 300, 0xFFFFFFFFu};
  for (TImplementation implementation : AvailableImplementations(kSHA1Switch)) {
    ScopedImplementation use(kSHA1Switch, implementation);
    for (uint32_t start : startCounters) {
      THashRandom single = Seeded("stream", 6);
      single.Counter = start;
      THashRandom batched = single;
      std::vector<uint8_t> expected, got;
      for (int i = 0; i < 1024; ++i) expected.push_back(HashRandomByte(single));
      {
        TGeneratorStream stream(batched);
        for (int i = 0; i < 1024; ++i) got.push_back(stream.Byte());
      }
      const std::string where =
          std::string(ImplementationName(implementation)) + ", counter " + std::to_string(start);
      ASSERT_EQ(ToHex(got), ToHex(expected)) << where;
      // The stream may have stepped past its last byte used, up to a batch.
      for (int i = 0; i < 256 && single.Counter != batched.Counter; ++i) HashRandomByte(single);
      EXPECT_TRUE(SameState(batched, single)) << where;
      EXPECT_EQ(ToHex(std::vector<uint8_t>(batched.LastDigest, batched.LastDigest + 20)),
                ToHex(std::vector<uint8_t>(single.LastDigest, single.LastDigest + 20)))
          << where;
    }
  }
}

TEST(HashRandom, BurntGeneratorGivesTheZeroPoolStream) {
  THashRandom burnt = Seeded("abc", 3), reset;
  HashRandomBurn(burnt);
  HashRandomReset(reset);
  THashRandom zero = reset;
  std::memset(zero.Pool, 0, sizeof zero.Pool);
  zero.Counter = 0;
  EXPECT_EQ(Bytes8(burnt), Bytes8(zero));
  burnt = Seeded("abc", 3);
  HashRandomBurn(burnt);
  EXPECT_NE(Bytes8(burnt), Bytes8(reset));
}

TEST(HashRandom, ShuffleRoundCounts) {
  uint8_t base[16];
  for (int i = 0; i < 16; ++i) base[i] = uint8_t(i);
  uint8_t a[16], b[16];
  std::memcpy(a, base, 16);
  std::memcpy(b, base, 16);
  THashRandom g1 = Seeded("k", 1), g2 = Seeded("k", 1);
  HashRandomShuffle(g1, a, 15, 0);
  HashRandomShuffle(g2, b, 15, 16);
  EXPECT_EQ(0, std::memcmp(a, b, 16));
  EXPECT_TRUE(SameState(g1, g2));

  // A permutation keeps every byte.
  std::vector<int> seen(16, 0);
  for (uint8_t v : a) ++seen[v];
  for (int n : seen) EXPECT_EQ(n, 1);

  // Negative rounds and an empty buffer do nothing and draw nothing.
  THashRandom g3 = Seeded("k", 1);
  const THashRandom start = g3;
  HashRandomShuffle(g3, a, 15, -3);
  HashRandomShuffleXor(g3, a, 15, -3);
  HashRandomShuffleXor(g3, a, -1, 5);
  EXPECT_TRUE(SameState(g3, start));

  // A one-byte buffer cannot be permuted; a shuffle round costs 16 steps.
  uint8_t one = 0x5A;
  HashRandomShuffle(g3, &one, 0, 10);
  EXPECT_EQ(one, 0x5A);
  EXPECT_EQ(g3.Counter, 160u);
}

TEST(HashRandom, ShuffleXorDrawsSixRangesPerRound) {
  THashRandom gen = Seeded("k", 1), replay = Seeded("k", 1);
  uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  HashRandomShuffleXor(gen, buffer, 7, 1);
  EXPECT_EQ(gen.Counter, 48u);

  uint8_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint32_t i = HashRandomRange(replay, 0, 7), j = HashRandomRange(replay, 0, 7);
  std::swap(expected[i], expected[j]);
  const uint32_t p = HashRandomRange(replay, 0, 7), q = HashRandomRange(replay, 0, 7);
  expected[p] ^= uint8_t(HashRandomRange(replay, 0, 255));
  expected[q] ^= uint8_t(HashRandomRange(replay, 0, 255));
  EXPECT_EQ(0, std::memcmp(buffer, expected, 8));
}

TEST(HashRandom, IndexPastTheEndTouchesNothingOutsideTheBuffer) {
  // Only the value 4294967295 draws lastIndex + 1; no seed that reaches it is
  // known, so the scramblers are checked for staying inside their buffer over
  // many rounds (also under the address sanitizer).
  EXPECT_EQ(HashRandomRangeOf(0xFFFFFFFFu, 0, 15), 16u);
  std::vector<uint8_t> area(3 + 5 + 3, 0xEE);
  THashRandom gen = Seeded("guard", 5);
  HashRandomShuffleXor(gen, area.data() + 3, 4, 2000);
  for (int k : {0, 1, 2, 8, 9, 10}) EXPECT_EQ(area[k], 0xEE);
}

}  // namespace
