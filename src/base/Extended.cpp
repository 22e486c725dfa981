#include "base/Extended.h"

namespace {

// Unsigned 128-bit value; 32-bit compilers have no native type for it.
struct U128 {
  uint64_t Hi = 0;
  uint64_t Lo = 0;
};

bool IsZero(const U128& v) {
  return v.Hi == 0 && v.Lo == 0;
}

int BitLength64(uint64_t v) {
  return v == 0 ? 0 : 64 - __builtin_clzll(v);
}

int BitLength(const U128& v) {
  return v.Hi != 0 ? 64 + BitLength64(v.Hi) : BitLength64(v.Lo);
}

U128 ShiftLeft(const U128& v, int n) {
  if (n == 0) return v;
  if (n >= 64) return U128{v.Lo << (n - 64), 0};
  return U128{(v.Hi << n) | (v.Lo >> (64 - n)), v.Lo << n};
}

U128 ShiftRight(const U128& v, int n) {
  if (n == 0) return v;
  if (n >= 64) return U128{0, v.Hi >> (n - 64)};
  return U128{v.Hi >> n, (v.Lo >> n) | (v.Hi << (64 - n))};
}

// The low n bits of v (n < 128).
U128 LowBits(const U128& v, int n) {
  if (n >= 64) return U128{n == 64 ? 0 : v.Hi & ((uint64_t(1) << (n - 64)) - 1), v.Lo};
  return U128{0, n == 0 ? 0 : v.Lo & ((uint64_t(1) << n) - 1)};
}

int Compare(const U128& a, const U128& b) {
  if (a.Hi != b.Hi) return a.Hi < b.Hi ? -1 : 1;
  if (a.Lo != b.Lo) return a.Lo < b.Lo ? -1 : 1;
  return 0;
}

U128 Add(const U128& a, const U128& b) {
  U128 r{a.Hi + b.Hi, a.Lo + b.Lo};
  if (r.Lo < a.Lo) ++r.Hi;
  return r;
}

U128 Multiply64(uint64_t a, uint64_t b) {
  const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  return U128{p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | uint32_t(p00)};
}

// Rounds magnitude * 2^exponent to `bits` significant bits, ties to even. `sticky`
// says that nonzero bits lie below the magnitude; callers pass at least bits + 2
// bits whenever they set it, so a tie is never confused with a value above it.
TExtended Round(bool negative, U128 magnitude, int32_t exponent, bool sticky, int bits) {
  TExtended r;
  if (IsZero(magnitude)) return r;
  r.Negative = negative;
  const int length = BitLength(magnitude);
  if (length > bits) {
    const int drop = length - bits;
    const U128 rest = LowBits(magnitude, drop);
    const U128 half = ShiftLeft(U128{0, 1}, drop - 1);
    magnitude = ShiftRight(magnitude, drop);
    exponent += drop;
    const int c = Compare(rest, half);
    const bool up = c > 0 || (c == 0 && (sticky || (magnitude.Lo & 1) != 0));
    if (up) {
      magnitude = Add(magnitude, U128{0, 1});
      if (BitLength(magnitude) > bits) {
        magnitude = ShiftRight(magnitude, 1);
        ++exponent;
      }
    }
  }
  // Left-align into the 64-bit significand.
  const int shift = 64 - BitLength(magnitude);
  r.Mantissa = ShiftLeft(magnitude, shift).Lo;
  r.Exponent = exponent - shift;
  return r;
}

// Shifts right by n, folding every bit shifted out into sticky.
U128 ShiftRightSticky(const U128& v, int n, bool& sticky) {
  if (n <= 0) return v;
  if (n >= 128) {
    sticky = sticky || !IsZero(v);
    return U128{};
  }
  sticky = sticky || !IsZero(LowBits(v, n));
  return ShiftRight(v, n);
}

// The magnitude of v as an integer, toward zero, and whether a fraction was cut off.
uint64_t IntegerPart(const TExtended& v, bool& hasFraction, bool& fractionAboveHalf,
                     bool& fractionIsHalf) {
  hasFraction = fractionAboveHalf = fractionIsHalf = false;
  if (v.Mantissa == 0) return 0;
  if (v.Exponent >= 0) return v.Mantissa << v.Exponent;
  const int cut = -v.Exponent;
  if (cut > 64) {
    hasFraction = true;
    return 0;
  }
  const U128 m{0, v.Mantissa};
  const U128 fraction = LowBits(m, cut);
  const U128 half = ShiftLeft(U128{0, 1}, cut - 1);
  hasFraction = !IsZero(fraction);
  fractionAboveHalf = Compare(fraction, half) > 0;
  fractionIsHalf = Compare(fraction, half) == 0;
  return ShiftRight(m, cut).Lo;
}

int64_t Signed(bool negative, uint64_t magnitude) {
  return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

}  // namespace

TExtended ExtendedFromUInt64(uint64_t value) {
  return Round(false, U128{0, value}, 0, false, 64);
}

TExtended ExtendedFromInt64(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
  return Round(negative, U128{0, magnitude}, 0, false, 64);
}

TExtended ExtendedDivide(const TExtended& a, const TExtended& b) {
  if (a.Mantissa == 0) return TExtended{};
  // Long division of the two significands, one quotient bit at a time. The
  // remainder stays below b.Mantissa; `carry` holds its 65th bit after a shift.
  uint64_t remainder = a.Mantissa;
  U128 quotient;
  int quotientBits = 0;
  int32_t exponent = a.Exponent - b.Exponent;
  bool first = true;
  while (quotientBits < 66) {
    bool carry = false;
    if (!first) {
      carry = (remainder >> 63) != 0;
      remainder <<= 1;
      --exponent;
    }
    first = false;
    const bool bit = carry || remainder >= b.Mantissa;
    if (bit) remainder -= b.Mantissa;
    quotient = Add(ShiftLeft(quotient, 1), U128{0, bit ? 1u : 0u});
    if (quotientBits > 0 || bit) ++quotientBits;
  }
  return Round(a.Negative != b.Negative, quotient, exponent, remainder != 0, 64);
}

TExtended ExtendedMultiply(const TExtended& a, const TExtended& b) {
  if (a.Mantissa == 0 || b.Mantissa == 0) return TExtended{};
  return Round(a.Negative != b.Negative, Multiply64(a.Mantissa, b.Mantissa),
               a.Exponent + b.Exponent, false, 64);
}

TExtended ExtendedAdd(const TExtended& a, const TExtended& b) {
  if (a.Mantissa == 0) return b;
  if (b.Mantissa == 0) return a;
  // Align both significands 62 bits above the larger one's lowest bit, keeping
  // whatever falls off the smaller one as a sticky bit.
  const TExtended& big = a.Exponent >= b.Exponent ? a : b;
  const TExtended& small = a.Exponent >= b.Exponent ? b : a;
  const int32_t exponent = big.Exponent - 62;
  bool sticky = false;
  const U128 bigPart = ShiftLeft(U128{0, big.Mantissa}, 62);
  const int32_t gap = big.Exponent - small.Exponent;
  const U128 smallPart = gap <= 62 ? ShiftLeft(U128{0, small.Mantissa}, 62 - gap)
                                   : ShiftRightSticky(U128{0, small.Mantissa}, gap - 62, sticky);
  if (a.Negative == b.Negative)
    return Round(a.Negative, Add(bigPart, smallPart), exponent, sticky, 64);
  // Opposite signs: subtract the smaller magnitude from the larger.
  const int c = Compare(bigPart, smallPart);
  if (c == 0 && !sticky) return TExtended{};
  const bool bigWins = c > 0;
  const U128& x = bigWins ? bigPart : smallPart;
  const U128& y = bigWins ? smallPart : bigPart;
  // x - y, minus one more unit when sticky bits were lost from y (then sticky stays set).
  U128 difference{x.Hi - y.Hi - (x.Lo < y.Lo ? 1 : 0), x.Lo - y.Lo};
  if (sticky) difference = U128{difference.Hi - (difference.Lo == 0 ? 1 : 0), difference.Lo - 1};
  const bool negative = bigWins ? big.Negative : small.Negative;
  return Round(negative, difference, exponent, sticky, 64);
}

TExtended ExtendedToDoublePrecision(const TExtended& a) {
  return Round(a.Negative, U128{0, a.Mantissa}, a.Exponent, false, 53);
}

int64_t ExtendedTruncate(const TExtended& a) {
  bool hasFraction, aboveHalf, isHalf;
  return Signed(a.Negative, IntegerPart(a, hasFraction, aboveHalf, isHalf));
}

int64_t ExtendedRoundEven(const TExtended& a) {
  bool hasFraction, aboveHalf, isHalf;
  uint64_t magnitude = IntegerPart(a, hasFraction, aboveHalf, isHalf);
  if (aboveHalf || (isHalf && (magnitude & 1) != 0)) ++magnitude;
  return Signed(a.Negative, magnitude);
}

TExtended ExtendedFractionOfMaxUInt32(uint32_t value) {
  if (value == 0 || value == 0xFFFFFFFFu) return ExtendedFromUInt64(value == 0 ? 0 : 1);
  // value / (2^32 - 1) = 0.vvvv... in binary: the 32 bits of value repeat for
  // ever. The 64-bit significand is the 64 bits from the first 1 on; the bits
  // behind it are never all zero, so it rounds up exactly when the next bit is
  // 1, and never ties. The store to a double then keeps 53 of them.
  const int zeros = __builtin_clz(value);
  const uint64_t pattern = (uint64_t(value) << 32) | value;
  const uint64_t window =
      zeros == 0 ? pattern : (pattern << zeros) | (uint64_t(value) >> (32 - zeros));
  const bool roundUp = ((value >> (31 - zeros)) & 1) != 0;
  TExtended x;
  x.Mantissa = window + (roundUp ? 1 : 0);
  x.Exponent = -64 - zeros;
  return ExtendedToDoublePrecision(x);
}
