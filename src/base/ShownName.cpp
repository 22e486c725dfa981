/*
 * Rewrites a name character by character, replacing those IsEscapedInNames picks with visible
 * escapes and copying the rest. The UTF-8 variant decodes one character at a time, passes it
 * through ShownName, and writes undecodable bytes as hex itself.
 */
#include "base/ShownName.h"

#include <cstdint>

#include "base/Utf8.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

// Writes the highest digit first: 0x1F with two digits takes shift 4 for "1", then shift 0 for
// "F". Bits above the requested digits are dropped.
void AppendHex(TText& out, uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += char16_t(kHex[(value >> shift) & 15]);
}

// The escape of a character IsEscapedInNames picks.
void AppendEscape(TText& out, uint32_t cp) {
  switch (cp) {
    case 0x07: out += u"\\a"; return;
    case 0x08: out += u"\\b"; return;
    case 0x09: out += u"\\t"; return;
    case 0x0A: out += u"\\n"; return;
    case 0x0D: out += u"\\r"; return;
    case 0x1B: out += u"\\e"; return;
    default: break;
  }
  if (cp < 0x80) {
    out += u"\\x";
    AppendHex(out, cp, 2);
  } else {
    // Four digits are enough, since no character that IsEscapedInNames picks lies above U+FFFF.
    out += u"\\u";
    AppendHex(out, cp, 4);
  }
}

bool IsSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

}  // namespace

bool IsEscapedInNames(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || IsSurrogate(cp);
}

TText ShownName(const TText& name) {
  TText shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const uint32_t unit = name[i];
    // A pair is one character above U+FFFF, which is never escaped.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      shown += name.substr(i, 2);
      ++i;
    } else if (IsEscapedInNames(unit)) {
      AppendEscape(shown, unit);
    } else {
      shown += char16_t(unit);
    }
  }
  return shown;
}

std::string ShownUtf8Name(const std::string& name) {
  TText shown;
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    uint32_t cp;
    if (DecodeUtf8At(name, pos, cp)) {
      shown += ShownName(TextFromUtf8(name.substr(start, pos - start)));
    } else {
      shown += u"\\x";
      // Steps over just one byte, so the loop moves on and decoding resumes at the next.
      AppendHex(shown, uint8_t(name[pos++]), 2);
    }
  }
  return Utf8FromText(shown);
}
