/*
 * Builds settings file paths by string work alone and parses setting text into 32-bit integers.
 * Whether a location is writable or a file exists is passed in by the caller. An empty
 * application-data folder yields an empty per-user path, which the file choice then treats as
 * having no per-user location.
 */
#include "platform/INIToolz.h"

#include <cstddef>

namespace {

int HexDigitValue(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  return -1;
}

}  // namespace

TText SettingsFileName(const TText& executablePath) {
  const std::size_t nameStart = executablePath.find_last_of(u"\\/:");
  const std::size_t dot = executablePath.rfind(u'.');
  // A dot counts only after the last separator, so C:\v1.2\app becomes C:\v1.2\app.INI instead of
  // being cut inside the folder name.
  const bool hasExtension = dot != TText::npos && (nameStart == TText::npos || dot > nameStart);
  return (hasExtension ? executablePath.substr(0, dot) : executablePath) + u".INI";
}

TText UserSettingsFileName(const TText& appDataFolder) {
  if (appDataFolder.empty()) return TText();
  const char16_t last = appDataFolder.back();
  const bool separated = last == u'\\' || last == u'/';
  return appDataFolder + (separated ? u"" : u"\\") + u"Sealwright\\Sealwright.INI";
}

TSettingsFiles ChooseSettingsFiles(const TText& besideFile, bool besideWritable,
                                   const TText& userFile, bool userFileExists) {
  if (besideWritable || userFile.empty()) return {besideFile, besideFile};
  // Until the per-user file exists, the first path falls back to the file beside the executable,
  // while the second already names the per-user one.
  return {userFileExists ? userFile : besideFile, userFile};
}

std::optional<int32_t> ParseSettingValue(const TText& text) {
  const bool hexPrefix =
      text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
  // Turning 0x1F into $1F leaves one hex form to parse below.
  const TText value = hexPrefix ? u"$" + text.substr(2) : text;

  std::size_t position = 0;
  const bool negative = position < value.size() && value[position] == u'-';
  if (position < value.size() && (value[position] == u'-' || value[position] == u'+')) ++position;
  int base = 10;
  if (position < value.size() && value[position] == u'$') {
    base = 16;
    ++position;
  }
  if (position == value.size()) return std::nullopt;

  // The magnitude may reach 2^31 for the most negative value; stopping there
  // keeps any run of digits from overflowing.
  const int64_t limit = negative ? INT64_C(2147483648) : INT64_C(2147483647);
  int64_t magnitude = 0;
  for (; position < value.size(); ++position) {
    const int digit = HexDigitValue(value[position]);
    // The base check rejects A to F in decimal text.
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  // Negating in 64 bits lets 2147483648 become the lowest int32_t without overflow.
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}
