#include "Utf8.h"

#include "base/Utf8.h"

// wchar_t is a UTF-16 code unit on Windows: the program's own conversions serve.
std::string Utf8(const std::wstring& text) {
  return Utf8FromText(TText(text.begin(), text.end()));
}

std::wstring Wide(const std::string& text) {
  const TText converted = TextFromUtf8(text);
  return std::wstring(converted.begin(), converted.end());
}
