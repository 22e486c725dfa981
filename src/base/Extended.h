// A software model of the x87 80-bit extended format's arithmetic: a 64-bit
// significand, round to nearest, ties to even.
//
// Stored keys depend on the exact bits of a few extended-precision expressions.
// Hardware cannot be trusted to give them: 64-bit Windows threads start with the
// x87 precision set to 53 bits, and other compilers have no 80-bit type at all.
// These integer routines give the same bits everywhere.
#pragma once

#include <cstdint>

struct TExtended {
  bool Negative = false;
  uint64_t Mantissa = 0;  // 0, or bit 63 set
  int32_t Exponent = 0;   // value = Mantissa * 2^Exponent
};

TExtended ExtendedFromInt64(int64_t value);
TExtended ExtendedFromUInt64(uint64_t value);
// Each operation rounds its exact result to 64 significant bits.
TExtended ExtendedDivide(const TExtended& a, const TExtended& b);  // b must not be 0
TExtended ExtendedMultiply(const TExtended& a, const TExtended& b);
TExtended ExtendedAdd(const TExtended& a, const TExtended& b);
// Rounds to the 53-bit significand of a binary64 (the store to a double).
TExtended ExtendedToDoublePrecision(const TExtended& a);
// Toward zero; the magnitude must be below 2^63.
int64_t ExtendedTruncate(const TExtended& a);
// To the nearest integer, ties to even; the magnitude must be below 2^63.
int64_t ExtendedRoundEven(const TExtended& a);

// value / (2^32 - 1) rounded to 64 significant bits, then stored as a double (53
// bits): the same value as ExtendedToDoublePrecision(ExtendedDivide(value, 2^32 - 1)),
// without the long division.
TExtended ExtendedFractionOfMaxUInt32(uint32_t value);
