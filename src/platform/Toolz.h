// Text, byte-string and number helpers used across the program.
//
// All functions are pure. The locale-aware ones (letter case, digit grouping,
// decimal separator) ask the platform through TextPlatform.h; everything else
// gives the same result on every system.
#pragma once

#include <cstdint>

#include "base/Types.h"

// ---- Bytes and text --------------------------------------------------------

// One byte per code unit: its low 8 bits. Never a code-page conversion.
TByteString ToByteString(const TText& text);
// One code unit per byte, of the same value.
TText FromByteString(const TByteString& bytes);
// True when some code unit is above U+00FF, i.e. ToByteString would lose information.
bool HasNonAnsiChars(const TText& text);
// The bytes at indexes 0..highestIndex; a negative index gives the empty string.
TByteString BytesToByteString(const uint8_t* bytes, int highestIndex);
// Two hexadecimal digits per byte (complemented unless plain), mapped through the
// first 16 characters of alphabet.
TByteString HexEncode(const TByteString& bytes, const TText& alphabet, bool plain);

// ---- Numbers ---------------------------------------------------------------

TText HexText(int32_t value, int digits);
TText IntText(int32_t value);
TText RepeatChar(char16_t ch, int count);
TText PadLeft(const TText& text, char16_t ch, int width);
TText ZeroPad(int32_t value, int width);
// Digits grouped by three with the user's thousands separator; negatives show their absolute value.
TText FormatThousands(int64_t value);
TText FormatThousandsWith(int64_t value, const TText& separator);
// Two decimals with the user's decimal separator, no grouping.
TText FormatTwoDecimals(double value);
TText FormatTwoDecimalsWith(double value, const TText& decimalSeparator);

// ---- Text handling ---------------------------------------------------------

TText UpperText(const TText& text);
TText LowerText(const TText& text);
// Positions count from 1.
TText CopyText(const TText& text, int start, int count);
TText LeftText(const TText& text, int count);
TText RightText(const TText& text, int count);
TText AddTrailingBackslash(const TText& path);
TText JoinWithSeparator(const TText& first, const TText& second, const TText& separator);
TStringArray SplitText(const TText& text, const TText& separator);
TText ReplaceAll(const TText& text, const TText& oldPart, const TText& newPart, bool caseSensitive);
TText DeleteAll(const TText& text, const TText& part, bool caseSensitive);

// ---- Small helpers ---------------------------------------------------------

bool Negate(bool value);
int32_t MinInt(int32_t a, int32_t b);
int64_t Clamp64(int64_t value, int64_t low, int64_t high);
int32_t ChooseInt(bool flag, int32_t ifTrue, int32_t ifFalse);

// part / whole * scale, computed as 80-bit extended arithmetic would and rounded
// to the nearest integer (ties to even); 0 when whole is 0.
int64_t CalcPercent(int64_t scale, int64_t whole, int64_t part);

// CalcPercent(scale, whole, part) for parts that only grow, as a loop over a
// file's chunks asks for it: computed once per change of its value, where the
// next change is found by bisection (the value never falls as the part grows),
// instead of once per chunk.
class TPercentTracker {
 public:
  TPercentTracker(int64_t scale, int64_t whole) : scale_(scale), whole_(whole) {}
  int64_t At(int64_t part);

 private:
  const int64_t scale_, whole_;
  int64_t value_ = 0;
  int64_t from_ = 0, next_ = -1;  // value_ holds for parts in [from_, next_)
};
