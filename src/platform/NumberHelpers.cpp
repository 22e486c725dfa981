// Hexadecimal and decimal formatting, padding and the small integer and boolean
// helpers of Toolz.h.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/TextPlatform.h"
#include "platform/Toolz.h"

namespace {

TText DecimalDigits(uint64_t magnitude) {
  char16_t buffer[20];  // 2^64 - 1 has 20 digits
  std::size_t n = 0;
  do {
    buffer[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  TText digits(n, u'0');
  for (std::size_t i = 0; i < n; ++i) digits[i] = buffer[n - 1 - i];
  return digits;
}

// Unsigned arithmetic, so that the most negative value has a magnitude too.
uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

// ---- Numbers ---------------------------------------------------------------

TText HexText(int32_t value, int digits) {
  static const char16_t kHexDigits[] = u"0123456789ABCDEF";
  uint32_t rest = static_cast<uint32_t>(value);
  char16_t buffer[8];
  int n = 0;
  do {
    buffer[n++] = kHexDigits[rest & 0xFu];
    rest >>= 4;
  } while (rest != 0);
  TText text = digits > n ? RepeatChar(u'0', digits - n) : TText();
  while (n > 0) text += buffer[--n];
  return text;
}

TText IntText(int32_t value) {
  TText digits = DecimalDigits(Magnitude(value));
  return value < 0 ? u'-' + digits : digits;
}

TText RepeatChar(char16_t ch, int count) {
  if (count <= 0) return TText();
  return TText(static_cast<std::size_t>(count), ch);
}

TText PadLeft(const TText& text, char16_t ch, int width) {
  const int64_t missing = static_cast<int64_t>(width) - static_cast<int64_t>(text.size());
  if (missing <= 0) return text;
  return RepeatChar(ch, static_cast<int>(missing)) + text;
}

TText ZeroPad(int32_t value, int width) {
  return PadLeft(IntText(value), u'0', width);
}

TText FormatThousands(int64_t value) {
  return FormatThousandsWith(value, PlatformThousandSeparator());
}

// Both sections of the grouping pattern lack a minus sign, so negative values
// show their magnitude.
TText FormatThousandsWith(int64_t value, const TText& separator) {
  const TText digits = DecimalDigits(Magnitude(value));
  const std::size_t length = digits.size();
  std::size_t groupEnd = length % 3 == 0 ? 3 : length % 3;
  TText text = digits.substr(0, groupEnd);
  for (; groupEnd < length; groupEnd += 3) {
    text += separator;
    text.append(digits, groupEnd, 3);
  }
  return text;
}

TText FormatTwoDecimals(double value) {
  return FormatTwoDecimalsWith(value, PlatformDecimalSeparator());
}

TText FormatTwoDecimalsWith(double value, const TText& decimalSeparator) {
  // printf spells these differently from one C library to the next.
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";

  char buffer[400];  // DBL_MAX has 309 integer digits
  const int written = std::snprintf(buffer, sizeof buffer, "%.2f", value);
  TText text;
  bool nonZeroDigit = false;
  for (int i = 0; i < written; ++i) {
    const char c = buffer[i];
    if (c >= '0' && c <= '9') {
      nonZeroDigit = nonZeroDigit || c != '0';
      text += static_cast<char16_t>(c);
    } else if (c == '-') {
      text += u'-';
    } else {
      // The radix character, whatever the C library's numeric locale made of it.
      text += decimalSeparator;
    }
  }
  // A negative value that rounds to zero is shown as zero, without a sign.
  if (!nonZeroDigit && !text.empty() && text[0] == u'-') text.erase(0, 1);
  return text;
}

// ---- Small helpers ---------------------------------------------------------

bool Negate(bool value) {
  return !value;
}

int32_t MinInt(int32_t a, int32_t b) {
  return a < b ? a : b;
}

// The low bound is tested first, so it wins when low > high.
int64_t Clamp64(int64_t value, int64_t low, int64_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int32_t ChooseInt(bool flag, int32_t ifTrue, int32_t ifFalse) {
  return flag ? ifTrue : ifFalse;
}
