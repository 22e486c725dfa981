// The settings file through the Win32 profile functions.
#include "util/WinApi_win.h"

#include <iterator>

#include "util/INIToolz.h"
#include "util/SystemFacts.h"
#include "util/Toolz.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t must be a UTF-16 code unit");

namespace {

const wchar_t* Wide(const TText& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Empty when the executable's path cannot be found; then there is no file to use.
TText ResolveFileName(const TText& fileName) {
  if (!fileName.empty()) return fileName;
  const TText executable = SystemFacts().ExecutablePath();
  return executable.empty() ? TText() : SettingsFileName(executable);
}

}  // namespace

int32_t ReadSetting(const TText& section, const TText& key, int32_t defaultValue,
                    const TText& fileName) {
  const TText file = ResolveFileName(fileName);
  if (file.empty()) return defaultValue;
  // No 32-bit integer needs this many characters; a value that fills the
  // buffer was cut and counts as unreadable.
  wchar_t buffer[256] = {};
  const DWORD length = GetPrivateProfileStringW(Wide(section), Wide(key), L"", buffer,
                                                static_cast<DWORD>(std::size(buffer)), Wide(file));
  if (length >= std::size(buffer) - 1) return defaultValue;
  const TText text(reinterpret_cast<const char16_t*>(buffer), length);
  return ParseSettingValue(text).value_or(defaultValue);
}

void WriteSetting(const TText& section, const TText& key, int32_t value, const TText& fileName) {
  const TText file = ResolveFileName(fileName);
  if (file.empty()) return;
  // A setting that cannot be stored is lost without a word: the next run starts
  // from the previous value or the default.
  if (!WritePrivateProfileStringW(Wide(section), Wide(key), Wide(IntText(value)), Wide(file))) {
    return;
  }
  // The profile functions may cache the file; this writes it out now.
  (void)WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(file));
}
