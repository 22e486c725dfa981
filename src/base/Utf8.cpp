/*
 * Converts between UTF-16 text and UTF-8 by way of single code points: one side is decoded to a
 * code point and an Append helper encodes it on the other. Both directions put U+FFFD in place of
 * input they cannot decode and carry on, so bad input does not end a conversion. DecodeUtf8At
 * holds the rules for a valid sequence, and it shares Utf8SequenceLength with WholeUtf8Length so
 * that the two agree on lead bytes.
 */
#include "base/Utf8.h"

#include <cstdint>

namespace {

constexpr uint32_t Replacement = 0xFFFD;

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(TText& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    cp -= 0x10000;
    out += char16_t(0xD800 | (cp >> 10));
    out += char16_t(0xDC00 | (cp & 0x3FF));
  }
}

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
int Utf8SequenceLength(uint8_t lead) {
  return lead < 0x80             ? 1
         : (lead & 0xE0) == 0xC0 ? 2
         : (lead & 0xF0) == 0xE0 ? 3
         : (lead & 0xF8) == 0xF0 ? 4
                                 : 0;
}

}  // namespace

std::string Utf8FromText(const TText& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, Replacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

bool DecodeUtf8At(const std::string& utf8, std::size_t& pos, uint32_t& cp) {
  const uint8_t lead = uint8_t(utf8[pos]);
  const int extra = Utf8SequenceLength(lead) - 1;
  if (extra < 0 || pos + extra >= utf8.size()) return false;
  // Keeps the payload bits of the lead: with extra = 2 the mask is 0x3F >> 2 = 0x0F.
  cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = uint8_t(utf8[pos + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest code point for each length, indexed by extra: C0 80 decodes to 0, below 0x80, and
  // is refused.
  static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += std::size_t(extra) + 1;
  return true;
}

TText TextFromUtf8(const std::string& utf8) {
  TText out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t cp;
    if (DecodeUtf8At(utf8, pos, cp)) {
      AppendUtf16(out, cp);
    } else {
      AppendUtf16(out, Replacement);
      // Steps over one byte only, so a valid character right after a broken lead is still decoded.
      ++pos;
    }
  }
  return out;
}

std::size_t WholeUtf8Length(const std::string& utf8) {
  // Only the last three bytes can belong to a sequence that is not complete.
  const std::size_t size = utf8.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const uint8_t byte = uint8_t(utf8[size - back]);
    if ((byte & 0xC0) == 0x80) continue;
    // A tail of E2 82 stops at E2 with back = 2; its length 3 exceeds 2, so both bytes are left
    // out.
    return std::size_t(Utf8SequenceLength(byte)) > back ? size - back : size;
  }
  return size;
}
