// Regional text settings on POSIX systems. Letter case follows the Unicode
// tables of the C.UTF-8 locale; the separators follow the user's environment
// (LC_ALL, LC_NUMERIC, LANG). Each call makes and frees its own locale object,
// so nothing here depends on or changes the process-wide locale.
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Utf8.h"
#include "platform/LocaleHandle_posix.h"
#include "platform/TextPlatform.h"

namespace {

bool IsSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// Maps each code unit on its own, so the length never changes. Surrogates and
// mappings that would leave the basic plane keep the original unit.
TText MapCase(const TText& text, bool upper) {
  TText result(text);
  // Made once: each newlocale reads the locale's files again, and names are
  // compared case-blind many times per command.
  static const LocaleHandle ctype(LC_CTYPE_MASK, "C.UTF-8");
  for (char16_t& unit : result) {
    if (IsSurrogate(unit)) continue;
    if (ctype.valid()) {
      const wint_t in = static_cast<wint_t>(unit);
      const wint_t out = upper ? towupper_l(in, ctype.get()) : towlower_l(in, ctype.get());
      if (out <= 0xFFFF) unit = static_cast<char16_t>(out);
    } else if (upper && unit >= u'a' && unit <= u'z') {
      unit = static_cast<char16_t>(unit - u'a' + u'A');
    } else if (!upper && unit >= u'A' && unit <= u'Z') {
      unit = static_cast<char16_t>(unit - u'A' + u'a');
    }
  }
  return result;
}

void AppendCodePoint(TText& text, uint32_t codePoint) {
  if (codePoint < 0x10000) {
    text += static_cast<char16_t>(codePoint);
  } else {
    codePoint -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    text += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
}

bool DecodeUtf8(const std::string& bytes, TText& text) {
  text.clear();
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    uint32_t codePoint = 0;
    if (!DecodeUtf8At(bytes, pos, codePoint)) return false;
    AppendCodePoint(text, codePoint);
  }
  return true;
}

// Locales are nearly all UTF-8 today; a legacy single-byte locale (sv_SE with
// ISO-8859-1, whose thousands separator is the byte 0xA0) is not valid UTF-8 and
// is read as Latin-1 instead.
TText NumericSetting(nl_item item, const char16_t* fallback) {
  // The user's number format, made once and shared: the system snapshot
  // formats numbers with it for every file a command encrypts, on several
  // threads at once in a batch.
  static const LocaleHandle numeric(LC_NUMERIC_MASK, "");
  if (!numeric.valid()) return fallback;
  const char* raw = nl_langinfo_l(item, numeric.get());
  if (raw == nullptr || raw[0] == '\0') return fallback;
  const std::string bytes(raw);
  TText text;
  if (!DecodeUtf8(bytes, text)) {
    text.clear();
    for (const char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  }
  return text;
}

}  // namespace

TText PlatformUpperText(const TText& text) {
  return MapCase(text, true);
}

TText PlatformLowerText(const TText& text) {
  return MapCase(text, false);
}

TText PlatformThousandSeparator() {
  return NumericSetting(THOUSEP, u",");
}

TText PlatformDecimalSeparator() {
  return NumericSetting(RADIXCHAR, u".");
}
