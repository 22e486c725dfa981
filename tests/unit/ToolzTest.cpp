// Text, byte-string and number helpers of Toolz.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/TextPlatform.h"
#include "platform/Toolz.h"

namespace {

const int32_t kInt32Min = std::numeric_limits<int32_t>::min();
const int32_t kInt32Max = std::numeric_limits<int32_t>::max();
const int64_t kInt64Min = std::numeric_limits<int64_t>::min();
const int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Maps each hex digit to itself, so HexEncode's replacement passes change nothing with it.
const TText kStandardAlphabet = u"0123456789ABCDEF";

// Readable failure output whatever the test framework makes of UTF-16 strings.
std::string Show(const TText& text) {
  std::string shown;
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      shown += static_cast<char>(unit);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(unit >> shift) & 0xF];
    }
  }
  return shown;
}

std::string Show(const TStringArray& array) {
  std::string shown = "{";
  for (const TText& piece : array) shown += " \"" + Show(piece) + "\"";
  return shown + " }";
}

// ---- Bytes and text --------------------------------------------------------

TEST(ToolzBytes, ToByteStringKeepsTheLowByteOfEachCodeUnit) {
  struct Case {
    TText text;
    TByteString bytes;
  };
  // The explicit lengths keep embedded zeros, at which a plain literal would end. U+20AC has the
  // low byte 0xAC, so the euro sign turns into that byte without an error.
  const Case cases[] = {
      {u"", ""},
      {u"\u00E9", "\xE9"},
      {u"\u20AC", "\xAC"},
      {u"A\u00FFz", "A\xFFz"},
      {TText(u"a\0b", 3), TByteString("a\0b", 3)},
      {u"\U0001F600", TByteString("\x3D\x00", 2)},  // the pair D83D DE00 loses both high bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToByteString(c.text), c.bytes) << Show(c.text);
  }
}

TEST(ToolzBytes, EveryByteValueSurvivesTheRoundTrip) {
  TText all;
  TByteString allBytes;
  // An int counter, as an 8-bit one would wrap after 255 and never reach 256.
  for (int value = 0; value < 256; ++value) {
    all += static_cast<char16_t>(value);
    allBytes += static_cast<char>(value);
  }
  EXPECT_EQ(ToByteString(all), allBytes);
  // Bytes from 0x80 up have to come back as U+0080 to U+00FF; where char is signed, widening it
  // directly would turn 0x80 into U+FF80.
  EXPECT_EQ(FromByteString(allBytes), all);
  EXPECT_FALSE(HasNonAnsiChars(all));
}

TEST(ToolzBytes, HasNonAnsiCharsFlagsCodeUnitsAboveLatin1) {
  struct Case {
    TText text;
    bool expected;
  };
  const Case cases[] = {
      {u"", false},
      {u"\u00E5\u00E4\u00F6", false},
      {u"password \u00FF", false},
      {TText(u"\0", 1), false},
      {u"\u0100", true},
      {u"price \u20AC", true},
      {u"\u0152", true},  // in Windows-1252, still refused
      {u"x\U0001F600", true},
      {TText(1, char16_t(0xD800)), true},
      {TText(1, char16_t(0xDFFF)), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasNonAnsiChars(c.text), c.expected) << Show(c.text);
  }
}

TEST(ToolzBytes, BytesToByteStringCopiesUpToTheHighestIndex) {
  const uint8_t block[16] = {0x00, 0xFF, 0x80, 0x7F, 0x01, 0x00, 0xAB, 0xCD,
                             0xEF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00};
  // The second argument is the highest index and not a count: 15 copies 16 bytes, and 0 still
  // copies one.
  const TByteString all = BytesToByteString(block, 15);
  ASSERT_EQ(all.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint8_t>(all[i]), block[i]) << i;

  EXPECT_EQ(BytesToByteString(block, 0), TByteString(1, '\0'));
  EXPECT_EQ(BytesToByteString(block, 1), TByteString("\x00\xFF", 2));
  EXPECT_EQ(BytesToByteString(block, -1), TByteString());
  // Below index 0 nothing is to be copied, so the null block must not be read.
  EXPECT_EQ(BytesToByteString(nullptr, -5), TByteString());
}

TEST(ToolzBytes, HexEncodeWithTheStandardAlphabet) {
  struct Case {
    TByteString bytes;
    bool plain;
    TByteString expected;
  };
  // With plain false the digits are those of the complemented bytes: 00, 7F, FF turn into FF, 80,
  // 00.
  const Case cases[] = {
      {TByteString("\x00\x7F\xFF", 3), true, "007FFF"},
      {TByteString("\x00\x7F\xFF", 3), false, "FF8000"},
      {"", true, ""},
      {"", false, ""},
      {"\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10", true,
       "0123456789ABCDEFFEDCBA9876543210"},
      {"\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10", false,
       "FEDCBA98765432100123456789ABCDEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexEncode(c.bytes, kStandardAlphabet, c.plain), c.expected) << c.expected;
  }
}

TEST(ToolzBytes, HexEncodePassesRunInOrderAndIgnoreCase) {
  struct Case {
    const char* why;
    TByteString bytes;
    TText alphabet;
    TByteString expected;
  };
  const Case cases[] = {
      {"lower-case alphabet", "\xAB\xCD\xEF", u"0123456789abcdef", "abcdef"},
      // Pass 0 writes '1', which pass 1 then rewrites.
      {"chained passes", "\x01\x10", u"1X23456789ABCDEF", "XXXX"},
      // Pass 10 writes 'b', which the case-insensitive pass 11 matches as 'B'.
      {"case-insensitive pass", "\xAB", u"0123456789bBCDEF", "BB"},
      // The result keeps only the low byte of U+0141.
      {"wide alphabet character", TByteString("\x00", 1), u"\u0141123456789ABCDEF", "AA"},
      {"only 16 characters used", "\x0F", u"0123456789ABCDEFGHIJ", "0F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexEncode(c.bytes, c.alphabet, true), c.expected) << c.why;
  }
}

// ---- Numbers ---------------------------------------------------------------

TEST(ToolzNumbers, HexText) {
  struct Case {
    int32_t value;
    int digits;
    TText expected;
  };
  // The digit count is a minimum: it pads with zeros, also beyond eight digits, but cuts nothing,
  // so 0x1234ABCD keeps all eight at a count of 2. Negative values show their 32-bit two's
  // complement, and a negative count acts like 0.
  const Case cases[] = {
      {0, 0, u"0"},
      {0, 2, u"00"},
      {10, 1, u"A"},
      {255, 2, u"FF"},
      {255, 4, u"00FF"},
      {0x1234ABCD, 2, u"1234ABCD"},
      {-1, 2, u"FFFFFFFF"},
      {kInt32Min, 0, u"80000000"},
      {5, -3, u"5"},
      {5, kInt32Min, u"5"},
      {0x7F, 10, u"000000007F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexText(c.value, c.digits), c.expected) << c.value << " " << c.digits;
  }
}

TEST(ToolzNumbers, IntText) {
  struct Case {
    int32_t value;
    TText expected;
  };
  // kInt32Min has no positive counterpart in 32 bits, so negating it before writing the digits
  // would overflow.
  const Case cases[] = {
      {0, u"0"},
      {7, u"7"},
      {-5, u"-5"},
      {1000000, u"1000000"},
      {kInt32Max, u"2147483647"},
      {kInt32Min, u"-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntText(c.value), c.expected) << c.value;
}

TEST(ToolzNumbers, RepeatCharAndPadLeft) {
  EXPECT_EQ(RepeatChar(u'x', 3), u"xxx");
  EXPECT_EQ(RepeatChar(u'\u00E5', 2), u"\u00E5\u00E5");
  EXPECT_EQ(RepeatChar(u'x', 0), u"");
  EXPECT_EQ(RepeatChar(u'x', -2), u"");

  struct Case {
    TText text;
    int width;
    TText expected;
  };
  // A width below the length leaves the text whole. With kInt32Min, width minus length does not
  // fit an int, so a padding count taken that way would overflow.
  const Case cases[] = {
      {u"ab", 5, u"***ab"}, {u"ab", 2, u"ab"},  {u"abcdef", 3, u"abcdef"},
      {u"", 2, u"**"},      {u"ab", -1, u"ab"}, {u"ab", kInt32Min, u"ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(c.text, u'*', c.width), c.expected) << Show(c.text) << " " << c.width;
  }
}

TEST(ToolzNumbers, ZeroPadPutsZerosBeforeTheSign) {
  struct Case {
    int32_t value;
    int width;
    TText expected;
  };
  // The sign is part of the text that gets padded and counts toward the width: -5 has two
  // characters, so width 3 adds one zero in front. kInt32Min has eleven, so width 12 also adds
  // one.
  const Case cases[] = {
      {7, 2, u"07"},  {123, 2, u"123"}, {-5, 3, u"0-5"},
      {-5, 2, u"-5"}, {0, 3, u"000"},   {kInt32Min, 12, u"0-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZeroPad(c.value, c.width), c.expected) << c.value << " " << c.width;
  }
}

TEST(ToolzNumbers, FormatThousandsWithGroupsByThreeWithoutSign) {
  struct Case {
    int64_t value;
    TText expected;
  };
  // The magnitude of kInt64Min, 9223372036854775808, is one above kInt64Max, so a signed 64-bit
  // negation cannot hold it.
  const Case cases[] = {
      {0, u"0"},
      {7, u"7"},
      {999, u"999"},
      {1000, u"1,000"},
      {999999, u"999,999"},
      {1234567, u"1,234,567"},
      {-1, u"1"},
      {-1234567, u"1,234,567"},
      {kInt64Max, u"9,223,372,036,854,775,807"},
      {kInt64Min, u"9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatThousandsWith(c.value, u","), c.expected) << c.value;
  }
  // The separator is put in whole, whatever its length; an empty one leaves the bare digits.
  EXPECT_EQ(FormatThousandsWith(1234567, u"\u00A0"), u"1\u00A0234\u00A0567");
  EXPECT_EQ(FormatThousandsWith(12345, u"\u202F"), u"12\u202F345");
  EXPECT_EQ(FormatThousandsWith(1234567, u"--"), u"1--234--567");
  EXPECT_EQ(FormatThousandsWith(1234567, u""), u"1234567");
}

TEST(ToolzNumbers, FormatTwoDecimalsWithRoundsToHundredths) {
  struct Case {
    double value;
    TText expected;
  };
  // The sign follows the rounded value: -0.004 rounds to zero and loses it, -0.006 rounds to -0.01
  // and keeps it. No thousands separators are added.
  const Case cases[] = {
      {0.0, u"0.00"},
      {-0.0, u"0.00"},
      {1.5, u"1.50"},
      {0.999, u"1.00"},
      {-1.239, u"-1.24"},
      {0.004, u"0.00"},
      {-0.004, u"0.00"},
      {-0.006, u"-0.01"},
      // The double nearest 2.675 lies below it; scaling by 100 first would round up.
      {2.675, u"2.67"},
      {1234567.891, u"1234567.89"},
      {1e20, u"100000000000000000000.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTwoDecimalsWith(c.value, u"."), c.expected) << c.value;
  }
  EXPECT_EQ(FormatTwoDecimalsWith(-12.5, u","), u"-12,50");
  EXPECT_EQ(FormatTwoDecimalsWith(3.14159, u"\u066B"), u"3\u066B14");

  EXPECT_EQ(FormatTwoDecimalsWith(std::numeric_limits<double>::quiet_NaN(), u"."), u"NAN");
  EXPECT_EQ(FormatTwoDecimalsWith(std::numeric_limits<double>::infinity(), u"."), u"INF");
  EXPECT_EQ(FormatTwoDecimalsWith(-std::numeric_limits<double>::infinity(), u"."), u"-INF");
  const TText largest = FormatTwoDecimalsWith(std::numeric_limits<double>::max(), u".");
  // 309 digits before the separator, the separator and two decimals make 312, so a fixed buffer
  // sized for everyday values would be too short. Index 306 is where the last three whole digits
  // start.
  EXPECT_EQ(largest.size(), 312u);
  EXPECT_EQ(largest.substr(0, 5), u"17976");
  EXPECT_EQ(largest.substr(306), u"368.00");
}

TEST(ToolzNumbers, FormattingUsesTheUsersSeparators) {
  const TText thousands = PlatformThousandSeparator();
  const TText decimal = PlatformDecimalSeparator();
  // With an empty separator the comparisons below would pass without showing that one was put in.
  EXPECT_FALSE(thousands.empty());
  EXPECT_FALSE(decimal.empty());
  EXPECT_EQ(FormatThousands(1234567), u"1" + thousands + u"234" + thousands + u"567");
  EXPECT_EQ(FormatThousands(-999), u"999");
  EXPECT_EQ(FormatTwoDecimals(-1.5), u"-1" + decimal + u"50");
}

// ---- Text handling ---------------------------------------------------------

TEST(ToolzText, CaseMappingKeepsLengthAndNonLetters) {
  struct Case {
    TText lower;
    TText upper;
  };
  const Case cases[] = {
      {u"", u""},
      {u"abc xyz 0129 -_/\\", u"ABC XYZ 0129 -_/\\"},
      {u"\u00E5\u00E4\u00F6 \u00E9\u00FC", u"\u00C5\u00C4\u00D6 \u00C9\u00DC"},
      {u"\u03B1\u03B2\u03B3", u"\u0391\u0392\u0393"},
      {u"\u0436\u044F", u"\u0416\u042F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperText(c.lower), c.upper) << Show(c.lower);
    EXPECT_EQ(LowerText(c.upper), c.lower) << Show(c.upper);
  }

  // No letter grows into two (sharp s stays), and surrogates are left alone.
  const TText mixed = TText(u"stra\u00DFe ") + char16_t(0xD800) + u"\U0001F600" + char16_t(0xDC00);
  const TText upper = UpperText(mixed);
  ASSERT_EQ(upper.size(), mixed.size());
  EXPECT_EQ(upper.substr(0, 6), u"STRA\u00DFE");
  // Index 7 is the first unit after the blank, so this covers the lone high surrogate, the pair of
  // U+1F600 and the lone low surrogate.
  EXPECT_EQ(upper.substr(7), mixed.substr(7));
  EXPECT_EQ(LowerText(mixed), mixed);
}

TEST(ToolzText, CopyText) {
  struct Case {
    int start;
    int count;
    TText expected;
  };
  const TText text = u"abcdef";
  // Positions count from 1. A start below 1 acts as 1, and the count is not shortened for the
  // missing positions: -5 with 2 still gives ab. Where both are kInt32Max, start plus count does
  // not fit an int, so the end cannot be found by adding them in that type.
  const Case cases[] = {
      {2, 3, u"bcd"},
      {1, 6, u"abcdef"},
      {0, 2, u"ab"},  // start 0 keeps the count
      {-5, 2, u"ab"},
      {5, 10, u"ef"},
      {6, 1, u"f"},
      {7, 1, u""},
      {2, 0, u""},
      {2, -1, u""},
      {1, kInt32Max, u"abcdef"},
      {kInt32Max, kInt32Max, u""},
      {kInt32Min, 3, u"abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyText(text, c.start, c.count), c.expected) << c.start << " " << c.count;
  }
  EXPECT_EQ(CopyText(u"", 1, 1), u"");
}

TEST(ToolzText, LeftTextAndRightText) {
  struct Case {
    int count;
    TText left;
    TText right;
  };
  const TText text = u"abcdef";
  const Case cases[] = {
      {2, u"ab", u"ef"},
      {1, u"a", u"f"},
      {6, u"abcdef", u"abcdef"},
      {100, u"abcdef", u"abcdef"},
      {0, u"", u""},
      {-1, u"", u""},
      {kInt32Max, u"abcdef", u"abcdef"},
      {kInt32Min, u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeftText(text, c.count), c.left) << c.count;
    EXPECT_EQ(RightText(text, c.count), c.right) << c.count;
  }
  EXPECT_EQ(LeftText(u"", 3), u"");
  EXPECT_EQ(RightText(u"", 3), u"");
}

TEST(ToolzText, AddTrailingBackslash) {
  struct Case {
    TText path;
    TText expected;
  };
  // A forward slash does not count as an ending, so C:/Data/ gets a backslash too. The empty path
  // stays empty; a backslash added there would name the root of the current drive.
  const Case cases[] = {
      {u"", u""},
      {u"\\", u"\\"},
      {u"C:\\", u"C:\\"},
      {u"C:\\Data", u"C:\\Data\\"},
      {u"C:/Data/", u"C:/Data/\\"},
      {u"\\\\server\\share\\", u"\\\\server\\share\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddTrailingBackslash(c.path), c.expected) << Show(c.path);
}

TEST(ToolzText, JoinWithSeparatorSkipsOnlyAnEmptyFirstPart) {
  EXPECT_EQ(JoinWithSeparator(u"", u"b", u", "), u"b");
  EXPECT_EQ(JoinWithSeparator(u"", u"", u", "), u"");
  EXPECT_EQ(JoinWithSeparator(u"a", u"", u", "), u"a, ");
  EXPECT_EQ(JoinWithSeparator(u"a", u"b", u", "), u"a, b");
  EXPECT_EQ(JoinWithSeparator(u"a", u"b", u""), u"ab");
}

TEST(ToolzText, SplitTextDropsEmptyPieces) {
  struct Case {
    TText text;
    TText separator;
    TStringArray expected;
  };
  // The search goes from left to right: in a--b---c-- the first two dashes after b end that piece
  // and the third starts the next, -c. An empty separator gives no pieces at all, not the whole
  // text as one.
  const Case cases[] = {
      {u"", u",", {}},
      {u"a,b", u"", {}},
      {u",,,", u",", {}},
      {u"a", u",", {u"a"}},
      {u"a,b,c", u",", {u"a", u"b", u"c"}},
      {u",a,,b,", u",", {u"a", u"b"}},
      {u"a, b, ,c", u", ", {u"a", u"b", u",c"}},
      {u"a--b---c--", u"--", {u"a", u"b", u"-c"}},
      {u"aXbxc", u"x", {u"aXb", u"c"}},  // exact match only
      {u"a;b", u"a;b", {}},
  };
  for (const Case& c : cases) {
    const TStringArray pieces = SplitText(c.text, c.separator);
    EXPECT_EQ(pieces, c.expected) << Show(c.text) << " -> " << Show(pieces);
  }
}

TEST(ToolzText, ReplaceAll) {
  struct Case {
    TText text;
    TText oldPart;
    TText newPart;
    bool caseSensitive;
    TText expected;
  };
  // The scan goes on behind each match: in aaa the first two letters become b, and the one left
  // over is too short for another match. Without case sensitivity, letters outside ASCII match
  // across case as well.
  const Case cases[] = {
      {u"", u"a", u"b", true, u""},
      {u"abc", u"", u"x", true, u""},  // the empty text, not the input
      {u"abc", u"", u"x", false, u""},
      {u"abc", u"z", u"x", true, u"abc"},
      {u"aaa", u"aa", u"b", true, u"ba"},    // no overlapping matches
      {u"abc", u"b", u"bb", true, u"abbc"},  // inserted text is not scanned
      {u"aaa", u"a", u"", true, u""},
      {u"Hello HELLO hello", u"hello", u"X", true, u"Hello HELLO X"},
      {u"Hello HELLO hello", u"hello", u"X", false, u"X X X"},
      {u"xAbCx", u"bc", u"-", false, u"xA-x"},  // unmatched letters keep their case
      {u"aBc-AbC", u"b", u"", false, u"ac-AC"},
      {u"\u00C5sa \u00E5sa", u"\u00E5", u"A", false, u"Asa Asa"},
      {u"\u00C5sa \u00E5sa", u"\u00E5", u"A", true, u"\u00C5sa Asa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.oldPart, c.newPart, c.caseSensitive), c.expected)
        << Show(c.text) << " / " << Show(c.oldPart) << " / " << c.caseSensitive;
  }
}

TEST(ToolzText, DeleteAllPassesTheCaseFlagOn) {
  EXPECT_EQ(DeleteAll(u"a-b-c", u"-", true), u"abc");
  EXPECT_EQ(DeleteAll(u"aXbxc", u"x", true), u"aXbc");
  EXPECT_EQ(DeleteAll(u"aXbxc", u"x", false), u"abc");
  // As in ReplaceAll, an empty part to look for empties the result.
  EXPECT_EQ(DeleteAll(u"abc", u"", true), u"");
  EXPECT_EQ(DeleteAll(u"", u"a", false), u"");
}

// ---- Small helpers ---------------------------------------------------------

TEST(ToolzSmall, NegateMinIntChooseInt) {
  EXPECT_FALSE(Negate(true));
  EXPECT_TRUE(Negate(false));

  EXPECT_EQ(MinInt(3, 5), 3);
  EXPECT_EQ(MinInt(5, 3), 3);
  EXPECT_EQ(MinInt(-1, 0), -1);
  // A minimum found by the sign of an int difference would overflow on this pair.
  EXPECT_EQ(MinInt(kInt32Min, kInt32Max), kInt32Min);
  EXPECT_EQ(MinInt(240, 240), 240);

  EXPECT_EQ(ChooseInt(true, 1, 2), 1);
  EXPECT_EQ(ChooseInt(false, 1, 2), 2);
}

TEST(ToolzSmall, Clamp64TestsTheLowBoundFirst) {
  struct Case {
    int64_t value, low, high, expected;
  };
  // A value below low returns low without a look at high: 7 in 10..5 gives 10. 20 is not below 10,
  // so high decides and gives 5. With the bounds tested the other way round, 7 would give 5.
  const Case cases[] = {
      {5, 0, 10, 5},
      {-1, 0, 10, 0},
      {11, 0, 10, 10},
      {0, 0, 10, 0},
      {10, 0, 10, 10},
      {kInt64Min, -3, 3, -3},
      {kInt64Max, -3, 3, 3},
      // With low above high, low wins for values below it.
      {7, 10, 5, 10},
      {20, 10, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Clamp64(c.value, c.low, c.high), c.expected)
        << c.value << " in " << c.low << ".." << c.high;
  }
}

}  // namespace
