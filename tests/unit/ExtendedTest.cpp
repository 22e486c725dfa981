// The integer model of extended-precision rounding, checked against the x87
// hardware where the build has it, and against hand-worked cases everywhere.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

#include "base/Extended.h"
#include "crypto/RandomToolz.h"
#include "platform/Toolz.h"

namespace {

struct RangeCase {
  uint32_t value, low, high, expected;
};

// Worked out by hand from the rounding rules; the 49151 case is where a
// binary64 product would give 16384.
const RangeCase kRangeCases[] = {
    {0, 5, 5, 5},
    {0xFFFFFFFFu, 5, 5, 6},
    {0, 0, 255, 0},
    {0xFFFFFFFFu, 0, 255, 256},
    {0xFFFFFFFEu, 0, 255, 255},
    {1431655765u, 0, 49151, 16383},
    {0x80000000u, 0, 1, 1},
    {0x7FFFFFFFu, 0, 1, 0},
    {12345, 0, 0xFFFFFFFFu, 0},
    {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0},
    {0xFFFFFFFFu, 1, 8, 9},
    {0, 0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFF0u},
};

TEST(HashRandomRangeOf, HandWorkedCases) {
  for (const auto& c : kRangeCases)
    EXPECT_EQ(HashRandomRangeOf(c.value, c.low, c.high), c.expected)
        << c.value << " in " << c.low << ".." << c.high;
}

TEST(HashRandomRangeOf, StaysInsideRangeExceptForTheTopValue) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t a = rng(), b = rng();
    const uint32_t low = a < b ? a : b, high = a < b ? b : a;
    const uint32_t value = rng() == 0xFFFFFFFFu ? 0 : rng() % 0xFFFFFFFFu;
    const uint32_t r = HashRandomRangeOf(value, low, high);
    if (high - low + 1 != 0) {
      EXPECT_GE(r, low);
      EXPECT_LE(r, high);
    }
  }
}

// HashRandomRangeOf answers narrow ranges from the exact quotient; it must give the
// model's bits for every width and low at the edges of that shortcut, for random
// values and for those whose exact quotient is an integer or just beside one.
TEST(HashRandomRangeOf, ShortcutGivesTheModelsBits) {
  // clang-format off
  const uint32_t widths[] = {1, 2, 3, 5, 8, 17, 128, 255, 256, 257, 49152, 65535, 65537,
                             (1u << 20) - 1, 1u << 20, (1u << 20) + 1};
  // clang-format on
  const uint32_t lows[] = {0, 1, 127, 128, 255, (1u << 24) - 1, 1u << 24, (1u << 24) + 1};
  std::mt19937 rng(1512);
  for (uint32_t width : widths)
    for (uint32_t low : lows) {
      const uint32_t high = low + width - 1;
      std::vector<uint32_t> values = {0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
      for (int i = 0; i < 3000; ++i) values.push_back(rng());
      // The values nearest to where width * value is a multiple k * (2^32 - 1).
      for (uint64_t n = 0; n <= 200 && n <= width; ++n) {
        const uint64_t k = n < 100 ? n : rng() % (uint64_t(width) + 1);
        const uint64_t nearest = k * 0xFFFFFFFFull / width;
        for (uint64_t value = nearest == 0 ? 0 : nearest - 1; value <= nearest + 1; ++value)
          if (value <= 0xFFFFFFFFu) values.push_back(uint32_t(value));
      }
      for (uint32_t value : values)
        ASSERT_EQ(HashRandomRangeOf(value, low, high), HashRandomRangeByModel(value, low, high))
            << value << " in " << low << ".." << high;
    }
}

TEST(Extended, FractionOfMaxUInt32EqualsTheLongDivision) {
  const TExtended max = ExtendedFromUInt64(0xFFFFFFFFu);
  auto same = [&](uint32_t value) {
    const TExtended fast = ExtendedFractionOfMaxUInt32(value);
    const TExtended slow =
        ExtendedToDoublePrecision(ExtendedDivide(ExtendedFromUInt64(value), max));
    return fast.Mantissa == slow.Mantissa && fast.Exponent == slow.Exponent &&
           fast.Negative == slow.Negative;
  };
  for (uint32_t value : {0u, 1u, 2u, 3u, 0x55555555u, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFEu,
                         0xFFFFFFFFu, 0x00010001u, 0x01010101u, 0x11111111u})
    EXPECT_TRUE(same(value)) << value;
  for (int shift = 0; shift < 32; ++shift) {
    EXPECT_TRUE(same(1u << shift)) << shift;
    EXPECT_TRUE(same((1u << shift) - 1)) << shift;
    EXPECT_TRUE(same(~0u >> shift)) << shift;
  }
  std::mt19937 rng(31);
  for (int i = 0; i < 300000; ++i) {
    const uint32_t value = rng();
    ASSERT_TRUE(same(value)) << value;
  }
}

TEST(CalcPercent, RoundsTiesToEvenAndGuardsZero) {
  // clang-format off
  struct {
    int64_t whole, part, expected;
  } const cases[] = {
      {8, 1, 12},  {8, 2, 25},  {8, 3, 38},       {8, 4, 50},  {8, 5, 62},
      {8, 6, 75},  {8, 7, 88},  {8, 8, 100},      {0, 0, 0},   {0, 5, 0},
      {10000, 4096, 41}, {10000, 8192, 82}, {10000, 10000, 100}, {3, 1, 33},
      {200, 1, 0}, {200, 3, 2}, {-8, 1, -12},     {int64_t(1) << 40, int64_t(1) << 39, 50},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(CalcPercent(100, c.whole, c.part), c.expected) << c.part << "/" << c.whole;
}

// The tracker skips the computation between changes, so it must never skip a
// change: the same value as CalcPercent at every part, for wholes with ties
// (8, 200) and the chunk counts of real files, walked in steps of one and in
// uneven steps.
TEST(CalcPercent, TrackerGivesTheSameValueAtEveryPart) {
  for (const int64_t whole : {int64_t(1), int64_t(3), int64_t(8), int64_t(200), int64_t(4097),
                              int64_t(262144), int64_t(1000003)}) {
    for (const int64_t step : {int64_t(1), int64_t(7), int64_t(4096)}) {
      TPercentTracker tracker(100, whole);
      for (int64_t part = 0; part <= whole; part += step)
        ASSERT_EQ(tracker.At(part), CalcPercent(100, whole, part))
            << part << "/" << whole << " in steps of " << step;
    }
  }
  TPercentTracker empty(100, 0);
  EXPECT_EQ(empty.At(0), 0);
  EXPECT_EQ(empty.At(5), 0);
}

#if defined(__x86_64__) && defined(__linux__) && LDBL_MANT_DIG == 64

// On x86-64 Linux, long double is the x87 extended format with 64-bit
// precision, so the hardware gives the reference bits.
uint32_t HardwareRange(uint32_t value, uint32_t low, uint32_t high) {
  volatile long double x = static_cast<long double>(value) / 4294967295.0L;
  volatile double stored = static_cast<double>(x);
  const uint32_t width = high - low + 1;
  volatile long double r = static_cast<long double>(width) * static_cast<long double>(stored);
  r = r + static_cast<long double>(low);
  return static_cast<uint32_t>(static_cast<uint64_t>(r));
}

TEST(HashRandomRangeOf, MatchesX87ExtendedArithmetic) {
  // Widths that share a factor with 2^32 - 1 (3, 5, 17, 257, 65537) are where
  // a different rounding would show; random widths cover the rest.
  // clang-format off
  const uint32_t widths[] = {1, 2, 3, 5, 15, 17, 48, 51, 85, 255, 256, 257, 771, 16384, 49152,
                             65535, 65537, 196611, 0x55555555u, 0xFFFFFFFFu};
  // clang-format on
  std::mt19937 rng(2026);
  for (uint32_t width : widths) {
    for (int i = 0; i < 4000; ++i) {
      const uint32_t value = rng();
      const uint32_t low = (i % 4 == 0) ? 0 : rng() % 1000;
      const uint32_t high = low + width - 1;
      ASSERT_EQ(HashRandomRangeOf(value, low, high), HardwareRange(value, low, high))
          << value << " " << low << " " << high;
    }
  }
  for (int i = 0; i < 200000; ++i) {
    const uint32_t a = rng(), b = rng(), value = rng();
    const uint32_t low = a < b ? a : b, high = a < b ? b : a;
    ASSERT_EQ(HashRandomRangeOf(value, low, high), HardwareRange(value, low, high))
        << value << " " << low << " " << high;
  }
  // Multiples of (2^32 - 1) / 3, / 5, / 17 ... give quotients with short periods.
  const uint32_t divisors[] = {3, 5, 15, 17, 51, 85, 255, 257, 65537};
  for (uint32_t d : divisors)
    for (uint32_t k = 0; k <= d; ++k)
      for (uint32_t width : widths) {
        const uint32_t value = uint32_t(uint64_t(0xFFFFFFFFu) / d * k);
        ASSERT_EQ(HashRandomRangeOf(value, 0, width - 1), HardwareRange(value, 0, width - 1));
      }
}

TEST(CalcPercent, MatchesX87ExtendedArithmetic) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 100000; ++i) {
    const int64_t whole = int64_t(rng() % 1000000) + 1;
    const int64_t part = int64_t(rng() % uint64_t(whole + 1));
    volatile long double q = static_cast<long double>(part) / static_cast<long double>(whole);
    volatile long double p = q * 100.0L;
    const int64_t expected = static_cast<int64_t>(__builtin_rintl(p));
    ASSERT_EQ(CalcPercent(100, whole, part), expected) << part << "/" << whole;
  }
}

TEST(Extended, AddAndSubtractMatchHardware) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100000; ++i) {
    const int64_t a = int64_t(rng() >> (rng() % 64)) * ((rng() & 1) ? 1 : -1);
    const int64_t b = int64_t(rng() >> (rng() % 64)) * ((rng() & 1) ? 1 : -1);
    const int64_t c = int64_t(rng() % 1000) + 1;
    // (a / c) + b exercises alignment, cancellation and sticky bits.
    volatile long double h = static_cast<long double>(a) / static_cast<long double>(c);
    h = h + static_cast<long double>(b);
    const TExtended e = ExtendedAdd(ExtendedDivide(ExtendedFromInt64(a), ExtendedFromInt64(c)),
                                    ExtendedFromInt64(b));
    long double back = static_cast<long double>(e.Mantissa);
    back = __builtin_ldexpl(back, e.Exponent);
    if (e.Negative) back = -back;
    ASSERT_EQ(back, h) << a << "/" << c << " + " << b;
  }
}

#endif

}  // namespace
