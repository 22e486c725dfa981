// The settings file through the Win32 profile functions.
#include "platform/WinOwners_win.h"

// These need <windows.h> first.
#include <shlobj.h>

#include <iterator>

#include "platform/INIToolz.h"
#include "platform/SystemFacts.h"
#include "platform/Toolz.h"

namespace {

// The roaming application-data folder of the user, or empty.
TText AppDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return TText();
  return TText(reinterpret_cast<const char16_t*>(folder));
}

bool FileExists(const TText& name) {
  const DWORD attributes = GetFileAttributesW(Wide(name));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The files are chosen again on every call: rights and files may change while
// the program runs. An empty name means no file to use (the executable's path
// and the user's folder are both unknown).
TSettingsFiles DefaultSettingsFiles() {
  const TText executable = SystemFacts().ExecutablePath();
  const TText beside = executable.empty() ? TText() : SettingsFileName(executable);
  const bool besideWritable = !beside.empty() && CanWriteSettingsFile(beside);
  const TText user = besideWritable ? TText() : UserSettingsFileName(AppDataFolder());
  return ChooseSettingsFiles(beside, besideWritable, user, !user.empty() && FileExists(user));
}

// The user's file lives in a folder of its own, made on the first write.
void CreateParentFolder(const TText& file) {
  const std::size_t separator = file.find_last_of(u"\\/");
  if (separator == TText::npos || separator == 0) return;
  (void)CreateDirectoryW(Wide(file.substr(0, separator)), nullptr);
}

}  // namespace

bool CanWriteSettingsFile(const TText& fileName) {
  constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  TFileHandle file(CreateFileW(Wide(fileName), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) return true;
  // Denied, read-only, a folder of that name, a missing folder: not writable.
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  // The probe goes when its handle closes.
  file.Reset(CreateFileW(Wide(fileName), GENERIC_WRITE | DELETE, ShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return static_cast<bool>(file);
}

int32_t ReadSetting(const TText& section, const TText& key, int32_t defaultValue,
                    const TText& fileName) {
  const TText file = fileName.empty() ? DefaultSettingsFiles().ReadFrom : fileName;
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
  TText file = fileName;
  if (file.empty()) {
    file = DefaultSettingsFiles().WriteTo;
    if (!file.empty() && !FileExists(file)) CreateParentFolder(file);
  }
  if (file.empty()) return;
  // A setting that cannot be stored is lost without a word: the next run starts
  // from the previous value or the default.
  if (!WritePrivateProfileStringW(Wide(section), Wide(key), Wide(IntText(value)), Wide(file))) {
    return;
  }
  // The profile functions may cache the file; this writes it out now.
  (void)WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(file));
}
