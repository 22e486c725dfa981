/*
 * Changes registry values that the tests depend on and reads back what a key holds. A failed write
 * throws, while a failed read gives a default, 96 or an empty string. RegistryStrings opens the
 * top key, and AppendStrings walks down from it, adding to one shared string.
 */
#include "TestRegistry.h"

#include <stdexcept>
#include <vector>

#include "Utf8.h"
#include "platform/WinOwners_win.h"

namespace {

const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// Goes depth first: a key's own values come before those of its subkeys. The key must be open for
// reading.
void AppendStrings(HKEY key, std::string& out) {
  wchar_t name[256];
  std::vector<BYTE> data(65536);
  for (DWORD i = 0;; ++i) {
    // The call overwrites both lengths with what it returned, so each pass sets them to the full
    // capacity again.
    DWORD nameLength = 256, type = 0, size = DWORD(data.size());
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
      break;
    if (type != REG_SZ) continue;
    // The size is in bytes and may count a terminating null: "ab" stored with one gives 6 bytes, 3
    // characters, and 2 after the trimming.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    out += (out.empty() ? "" : "|") + Utf8(text);
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    TRegistryKey subkey;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, subkey.Receive()) == ERROR_SUCCESS)
      AppendStrings(subkey.Get(), out);
  }
}

}  // namespace

void SetDesktopDpi(DWORD dpi) {
  TRegistryKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS ||
      RegSetValueExW(key.Get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof dpi) != ERROR_SUCCESS)
    throw std::runtime_error("cannot set LogPixels");
}

DWORD DesktopDpi() {
  DWORD dpi = 0, size = sizeof dpi;
  // A value of another type fails here too and also gives 96.
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &dpi,
                   &size) != ERROR_SUCCESS)
    return 96;
  return dpi;
}

std::string RegistryStrings(HKEY root, const std::wstring& path) {
  std::string out;
  TRegistryKey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS)
    AppendStrings(key.Get(), out);
  return out;
}

// The empty setting is "disabled".
TDisabledDll::TDisabledDll(const std::wstring& program, const std::wstring& dll)
    : key_(L"Software\\Wine\\AppDefaults\\" + program + L"\\DllOverrides"), dll_(dll) {
  // Creates the key if it is missing. After a throw here the destructor does not run.
  if (RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), dll_.c_str(), REG_SZ, L"",
                      sizeof(wchar_t)) != ERROR_SUCCESS)
    throw std::runtime_error("cannot disable " + Utf8(dll));
}

TDisabledDll::~TDisabledDll() {
  // Deletes just the value; the key stays.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), dll_.c_str());
}
