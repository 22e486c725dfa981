// Regional text settings on Windows: the user's locale through the Win32 API.
#include "platform/WinApi_win.h"

#include "platform/TextPlatform.h"

// UTF-16 text is handed to the wide API in place.
namespace {

wchar_t* WideBuffer(TText& text) {
  return reinterpret_cast<wchar_t*>(&text[0]);
}

// CharUpperBuffW and CharLowerBuffW map in place and keep the length.
TText MapCase(const TText& text, bool upper) {
  TText result(text);
  if (result.empty()) return result;
  const DWORD length = static_cast<DWORD>(result.size());
  if (upper) {
    CharUpperBuffW(WideBuffer(result), length);
  } else {
    CharLowerBuffW(WideBuffer(result), length);
  }
  return result;
}

TText LocaleSetting(LCTYPE item, const char16_t* fallback) {
  wchar_t buffer[16];  // a separator setting holds at most 4 characters
  const int written = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 16);
  // written counts the terminating null; 1 means the setting is empty.
  if (written <= 1) return fallback;
  return TText(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(written - 1));
}

}  // namespace

TText PlatformUpperText(const TText& text) {
  return MapCase(text, true);
}

TText PlatformLowerText(const TText& text) {
  return MapCase(text, false);
}

TText PlatformThousandSeparator() {
  return LocaleSetting(LOCALE_STHOUSAND, u",");
}

TText PlatformDecimalSeparator() {
  return LocaleSetting(LOCALE_SDECIMAL, u".");
}
