// Conversions between text and bytes, and the substring, path and search
// helpers of Toolz.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/TextPlatform.h"
#include "platform/Toolz.h"

namespace {

// Positions and counts arrive as int; 64-bit arithmetic keeps start + count and
// length - count + 1 from overflowing at the extremes.
TText CopyRange(const TText& text, int64_t start, int64_t count) {
  const int64_t length = static_cast<int64_t>(text.size());
  if (count <= 0) return TText();
  const int64_t first = start < 1 ? 1 : start;
  if (first > length) return TText();
  const int64_t taken = std::min(count, length - first + 1);
  return text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(taken));
}

}  // namespace

// ---- Bytes and text --------------------------------------------------------

TByteString ToByteString(const TText& text) {
  TByteString bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<uint8_t>(text[i] & 0xFFu));
  }
  return bytes;
}

TText FromByteString(const TByteString& bytes) {
  TText text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]));
  }
  return text;
}

// The round trip through ToByteString and FromByteString changes the text exactly
// when a code unit has bits above the low byte, so that is what is tested.
bool HasNonAnsiChars(const TText& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit > 0x00FF; });
}

TByteString BytesToByteString(const uint8_t* bytes, int highestIndex) {
  if (highestIndex < 0) return TByteString();
  const std::size_t count = static_cast<std::size_t>(highestIndex) + 1;
  return TByteString(reinterpret_cast<const char*>(bytes), count);
}

TByteString HexEncode(const TByteString& bytes, const TText& alphabet, bool plain) {
  TText hex;
  hex.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const uint8_t b = static_cast<uint8_t>(byte);
    hex += HexText(plain ? b : 255 - b, 2);
  }

  // The passes run one after another over the whole text and match without regard
  // to case, so a character written by one pass is rewritten by a later pass whose
  // digit it equals. A short alphabet is the caller's fault; passes past its end
  // are left out rather than reading beyond it.
  static const char16_t kStandardDigits[] = u"0123456789ABCDEF";
  const std::size_t passes = std::min<std::size_t>(16, alphabet.size());
  for (std::size_t k = 0; k < passes; ++k) {
    hex = ReplaceAll(hex, TText(1, kStandardDigits[k]), TText(1, alphabet[k]), false);
  }
  return ToByteString(hex);
}

// ---- Text handling ---------------------------------------------------------

TText UpperText(const TText& text) {
  return PlatformUpperText(text);
}

TText LowerText(const TText& text) {
  return PlatformLowerText(text);
}

TText CopyText(const TText& text, int start, int count) {
  return CopyRange(text, start, count);
}

TText LeftText(const TText& text, int count) {
  return CopyRange(text, 1, count);
}

TText RightText(const TText& text, int count) {
  if (count <= 0) return TText();
  return CopyRange(text, static_cast<int64_t>(text.size()) - count + 1, count);
}

TText AddTrailingBackslash(const TText& path) {
  if (path.empty() || path.back() == u'\\') return path;
  return path + u'\\';
}

TText JoinWithSeparator(const TText& first, const TText& second, const TText& separator) {
  if (first.empty()) return second;
  return first + separator + second;
}

TStringArray SplitText(const TText& text, const TText& separator) {
  TStringArray pieces;
  if (text.empty() || separator.empty()) return pieces;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t hit = text.find(separator, pos);
    if (hit == TText::npos) {
      pieces.push_back(text.substr(pos));
      break;
    }
    if (hit > pos) pieces.push_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  return pieces;
}

TText ReplaceAll(const TText& text, const TText& oldPart, const TText& newPart,
                 bool caseSensitive) {
  if (text.empty() || oldPart.empty()) return TText();

  // Case mapping keeps the length, so a position found in the upper-cased copy is
  // the same position in the input, whose letters the result keeps.
  const TText upperText = caseSensitive ? TText() : UpperText(text);
  const TText upperOld = caseSensitive ? TText() : UpperText(oldPart);
  const TText& haystack = caseSensitive ? text : upperText;
  const TText& needle = caseSensitive ? oldPart : upperOld;

  TText result;
  result.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit = haystack.find(needle); hit != TText::npos;
       hit = haystack.find(needle, pos)) {
    result.append(text, pos, hit - pos);
    result += newPart;
    pos = hit + needle.size();
  }
  result.append(text, pos, TText::npos);
  return result;
}

TText DeleteAll(const TText& text, const TText& part, bool caseSensitive) {
  return ReplaceAll(text, part, TText(), caseSensitive);
}
