// The process-wide generator and what is drawn from it. Expected values come
// from an independent model of the generator (seed * 134775813 + 1 mod 2^32,
// result the upper half of seed * n) written in Python.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "platform/ProcessRandom.h"

namespace {

// The tests set the process-wide seed, call one of the drawing functions, and compare both the
// result and the seed left behind. SeedAfter computes that seed separately, so a call that returns
// the right value but makes a different number of draws still fails. All the draws share one seed,
// so the fixture saves and restores it around each test. The file name tests at the end draw
// nothing and use no fixture.
std::string Show(const TText& text) {
  return Utf8FromText(text);
}

// The seed after `draws` further draws from `seed`.
uint32_t SeedAfter(uint32_t seed, int draws) {
  // Unsigned arithmetic wraps, which gives the reduction mod 2^32. From seed 5 one draw gives 5 *
  // 134775813 + 1 = 673879066.
  for (int i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
  return seed;
}

// Keeps the process-wide seed as the test found it.
class ProcessRandomTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ProcessRandomSeedValue(); }
  // Runs after a failed ASSERT too, so a test that stops early does not pass its seed on to the
  // next one.
  void TearDown() override { SetProcessRandomSeedValue(saved_); }

 private:
  uint32_t saved_ = 0;
};

// Both ends of the range count as inside; an empty text gives false.
bool HasCharIn(const TText& text, char16_t low, char16_t high) {
  return std::any_of(text.begin(), text.end(),
                     [low, high](char16_t c) { return c >= low && c <= high; });
}

const TText kUpper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const TText kDigits = u"0123456789";

// ---- Generator -------------------------------------------------------------

TEST_F(ProcessRandomTest, SequenceFromAKnownSeed) {
  struct Draw {
    uint32_t n;
    uint32_t result;
    uint32_t seedAfter;
  };
  // From 12345 the first step gives 0x62A6551E, and the upper half of that times 10 is 3. For n =
  // 256 the result is the seed's top byte, 0x4A = 74. The bounds 1 and 0 can give nothing but 0,
  // yet they still advance the seed.
  const Draw draws[] = {
      {10, 3, 0x62A6551Eu}, {256, 74, 0x4A132197u}, {0xFFFFFFFFu, 342459379, 0x146983F4u},
      {1, 0, 0x8DB963C5u},  {0, 0, 0xA23886DAu},
  };
  SetProcessRandomSeedValue(12345);
  for (const Draw& d : draws) {
    EXPECT_EQ(ProcessRandom(d.n), d.result) << d.n;
    EXPECT_EQ(ProcessRandomSeedValue(), d.seedAfter) << d.n;
  }
}

TEST_F(ProcessRandomTest, RandomBetweenStaysInItsRangeAndCoversIt) {
  SetProcessRandomSeedValue(0xDEADBEEF);
  // Ten values lie between -10 and -1 inclusive. The new seed 0x5F4FF6AC times 10 has the upper
  // half 3, and -10 + 3 = -7.
  EXPECT_EQ(RandomBetween(-10, -1), -7);
  EXPECT_EQ(ProcessRandomSeedValue(), 0x5F4FF6ACu);

  std::set<int32_t> seen;
  // With 20000 draws each of the 256 values is expected about 78 times. The fixed seed makes the
  // outcome the same in each run.
  for (int i = 0; i < 20000; ++i) {
    const int32_t value = RandomBetween(0, 255);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 255);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 256u);

  // A one-value range still makes its draw.
  const uint32_t before = ProcessRandomSeedValue();
  EXPECT_EQ(RandomBetween(5, 5), 5);
  EXPECT_EQ(ProcessRandomSeedValue(), SeedAfter(before, 1));
}

// ---- Shuffles --------------------------------------------------------------

TEST_F(ProcessRandomTest, ShuffleTextRoundsAndDraws) {
  struct Case {
    TText text;
    int32_t rounds;
    int draws;
  };
  // A round costs two draws. Rounds of 0 mean as many rounds as the text has characters, so "abcd"
  // with 0 makes 4 * 2 = 8 draws. Negative rounds and texts shorter than two characters draw
  // nothing.
  const Case cases[] = {
      {u"", 0, 0},    {u"a", 0, 0},   {u"a", 5, 0},    {u"ab", 0, 4},
      {u"ab", -1, 0}, {u"abc", 3, 6}, {u"abcd", 0, 8}, {u"abcd", 1, 2},
  };
  for (const Case& c : cases) {
    SetProcessRandomSeedValue(5);
    const TText shuffled = ShuffleText(c.text, c.rounds);
    EXPECT_EQ(ProcessRandomSeedValue(), SeedAfter(5, c.draws)) << Show(c.text) << " " << c.rounds;
    // Equal sorted copies show that no character was lost, added or doubled, whatever order the
    // shuffle chose.
    TText sortedIn = c.text, sortedOut = shuffled;
    std::sort(sortedIn.begin(), sortedIn.end());
    std::sort(sortedOut.begin(), sortedOut.end());
    EXPECT_EQ(sortedOut, sortedIn) << Show(c.text);
  }

  // The sorted comparison accepts any order, so this case pins the exact one.
  SetProcessRandomSeedValue(1);
  EXPECT_EQ(Show(ShuffleText(u"ABCDEFGHIJ", 0)), "AGJDEFHBIC");
  EXPECT_EQ(ProcessRandomSeedValue(), 0xB29AD3BDu);
}

TEST_F(ProcessRandomTest, ShuffleBytesPermutesInPlace) {
  SetProcessRandomSeedValue(7);
  uint8_t small[6] = {10, 20, 30, 40, 50, 99};
  // The second argument is the last index, not a count: 4 shuffles five bytes, with five draws.
  ShuffleBytes(small, 4);
  const uint8_t expected[6] = {10, 30, 50, 40, 20, 99};  // the byte past lastIndex stays
  EXPECT_TRUE(std::equal(small, small + 6, expected));
  EXPECT_EQ(ProcessRandomSeedValue(), SeedAfter(7, 5));

  // The program's own use: a 4096-byte buffer keeps every byte it had.
  std::vector<uint8_t> buffer(4096);
  // The factor 7 is odd, so each of the 256 byte values occurs 16 times in the 4096 bytes.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> original = buffer;
  ShuffleBytes(buffer.data(), 4095);
  EXPECT_NE(buffer, original);
  std::sort(buffer.begin(), buffer.end());
  std::sort(original.begin(), original.end());
  EXPECT_EQ(buffer, original);

  const uint32_t before = ProcessRandomSeedValue();
  // A last index of -1 stands for an empty buffer: no draw is made and the null pointer has
  // nothing to point at.
  ShuffleBytes(nullptr, -1);
  EXPECT_EQ(ProcessRandomSeedValue(), before);
}

// ---- Random text -----------------------------------------------------------

TEST_F(ProcessRandomTest, RandomTextOfTheProgramsCall) {
  struct Case {
    uint32_t seed;
    const char* text;
    int draws;
  };
  // The number of draws depends on the values drawn, so it differs by seed and is pinned along
  // with the text.
  const Case cases[] = {
      {0, "2GimKm924tB8V175", 4437},
      {2024, "Z90yTpx11ytZ4G4C", 5461},
      {0xCBF43926u, "4ZYCtx1O763n97Z1", 4005},
  };
  for (const Case& c : cases) {
    SetProcessRandomSeedValue(c.seed);
    EXPECT_EQ(Show(RandomText(16, kUpper, kDigits, u"", true, true, true)), c.text) << c.seed;
    EXPECT_EQ(ProcessRandomSeedValue(), SeedAfter(c.seed, c.draws)) << c.seed;
  }

  for (uint32_t seed = 1; seed <= 200; ++seed) {
    // The odd factor spreads the small numbers over the 32-bit range and, even with the wrap,
    // keeps the 200 seeds distinct.
    SetProcessRandomSeedValue(seed * 2654435761u);
    const TText text = RandomText(16, kUpper, kDigits, u"", true, true, true);
    ASSERT_EQ(text.size(), 16u);
    EXPECT_TRUE(HasCharIn(text, u'A', u'Z')) << Show(text);
    EXPECT_TRUE(HasCharIn(text, u'a', u'z')) << Show(text);
    EXPECT_TRUE(HasCharIn(text, u'0', u'9')) << Show(text);
    for (const char16_t c : text) {
      EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
          << Show(text);
    }
  }
}

TEST_F(ProcessRandomTest, RandomTextShortLengths) {
  // Length 0: the shuffles of the two sets (26 and 10 rounds of two draws) and
  // the final RandomBetween (1, 8).
  SetProcessRandomSeedValue(99);
  EXPECT_EQ(Show(RandomText(0, kUpper, kDigits, u"", true, true, true)), "");
  EXPECT_EQ(ProcessRandomSeedValue(), SeedAfter(99, 52 + 20 + 1));

  // Length 2: only the upper- and the lower-case letter of the first pass fit.
  SetProcessRandomSeedValue(99);
  EXPECT_EQ(Show(RandomText(2, kUpper, kDigits, u"", true, true, true)), "Qe");
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SetProcessRandomSeedValue(seed);
    const TText text = RandomText(2, kUpper, kDigits, u"", true, true, true);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_TRUE(HasCharIn(text, u'A', u'Z') && HasCharIn(text, u'a', u'z')) << Show(text);
  }

  SetProcessRandomSeedValue(3);
  // The "!?" set does not displace the upper-case letter, which still takes the single place.
  const TText one = RandomText(1, kUpper, kDigits, u"!?", true, true, true);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(HasCharIn(one, u'A', u'Z')) << Show(one);
}

TEST_F(ProcessRandomTest, RandomTextWithoutAnyUsableKindStopsShort) {
  SetProcessRandomSeedValue(3);
  // Five characters are asked for and none can be supplied, so the call has to return empty
  // instead of looping until the length is reached.
  EXPECT_EQ(Show(RandomText(5, u"abc", u"", u"", false, false, true)), "");
}

// ---- Unique file names -----------------------------------------------------

TEST(UniqueFileName, FirstFreeNumber) {
  const std::set<TText> taken = {u"C:\\d\\x-1.TMP", u"a5b5"};
  std::vector<TText> asked;
  // Records each name it is asked about, so the tests can count the probes as well as check the
  // answer.
  const auto exists = [&](const TText& name) {
    asked.push_back(name);
    return taken.count(name) != 0;
  };

  // Number 1 is taken and 2 is free, hence exactly two probes.
  EXPECT_EQ(Show(UniqueFileName(u"C:\\d\\x-?.TMP", 1, exists)), "C:\\d\\x-2.TMP");
  EXPECT_EQ(asked.size(), 2u);

  // Every "?" receives the same number.
  EXPECT_EQ(Show(UniqueFileName(u"a?b?", 5, exists)), "a6b6");
  // A negative start is legal; its minus sign becomes part of the name.
  EXPECT_EQ(Show(UniqueFileName(u"n?", -2, exists)), "n-2");

  // The earlier calls left their names in the list. After clearing it, an empty list shows that an
  // empty pattern comes back without a single probe.
  asked.clear();
  EXPECT_EQ(Show(UniqueFileName(u"", 1, exists)), "");
  EXPECT_TRUE(asked.empty());
}

}  // namespace
