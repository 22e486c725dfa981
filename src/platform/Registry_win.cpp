// The registry through the Win32 API. Paths are UTF-16 and go to the wide calls
// as they are. A 32-bit program sees the same keys as a 64-bit one: the file
// verbs below "Software\Classes" are not redirected between the two views.
#include "platform/WinOwners_win.h"

#include <cstddef>
#include <vector>

#include "platform/Registry.h"

namespace {

HKEY RootKey(TRegistryRoot root) {
  return root == TRegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

LONG OpenKey(TRegistryRoot root, const TText& path, REGSAM access, TRegistryKey& key) {
  return RegOpenKeyExW(RootKey(root), Wide(path), 0, access, key.Receive());
}

// Subkeys go first: a key with subkeys cannot be deleted. Every level is opened
// with DELETE, so missing rights stop the work before anything is deleted there.
LONG DeleteKeyTree(HKEY parent, const wchar_t* path) {
  {
    TRegistryKey key;
    LONG result = RegOpenKeyExW(parent, path, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE,
                                key.Receive());
    if (result != ERROR_SUCCESS) return result;
    for (;;) {
      wchar_t name[256] = {};  // a key name has at most 255 characters
      DWORD length = static_cast<DWORD>(sizeof name / sizeof name[0]);
      // The subkey at index 0 was deleted by the pass before, so index 0 is always the next one.
      result = RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS) break;
      if (result != ERROR_SUCCESS) return result;
      result = DeleteKeyTree(key.Get(), name);
      if (result != ERROR_SUCCESS) return result;
    }
  }
  return RegDeleteKeyW(parent, path);
}

class TWin32Registry : public TRegistry {
 public:
  bool CreateKey(TRegistryRoot root, const TText& path) override {
    TRegistryKey key;
    return RegCreateKeyExW(RootKey(root), Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, key.Receive(), nullptr) == ERROR_SUCCESS;
  }

  bool SetString(TRegistryRoot root, const TText& path, const TText& valueName,
                 const TText& text) override {
    TRegistryKey key;
    if (OpenKey(root, path, KEY_SET_VALUE, key) != ERROR_SUCCESS) return false;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (bytes > MAXDWORD) return false;
    return RegSetValueExW(key.Get(), valueName.empty() ? nullptr : Wide(valueName), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
  }

  bool GetString(TRegistryRoot root, const TText& path, const TText& valueName,
                 TText& text) override {
    TRegistryKey key;
    if (OpenKey(root, path, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return false;
    const wchar_t* name = valueName.empty() ? nullptr : Wide(valueName);
    DWORD type = 0;
    DWORD bytes = 0;
    LONG result = RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &bytes);
    // The value may grow between the two calls; then the size is asked again.
    for (;;) {
      if (result != ERROR_SUCCESS || type != REG_SZ) return false;
      std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1);
      bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
      result = RegQueryValueExW(key.Get(), name, nullptr, &type,
                                reinterpret_cast<BYTE*>(buffer.data()), &bytes);
      if (result == ERROR_MORE_DATA) {
        result = ERROR_SUCCESS;
        continue;
      }
      if (result != ERROR_SUCCESS || type != REG_SZ) return false;
      // The stored size may or may not count a final null; the text ends at the first one.
      const std::size_t units = bytes / sizeof(wchar_t);
      text.assign(reinterpret_cast<const char16_t*>(buffer.data()), units);
      const std::size_t end = text.find(u'\0');
      if (end != TText::npos) text.resize(end);
      return true;
    }
  }

  bool DeleteTree(TRegistryRoot root, const TText& path) override {
    const LONG result = DeleteKeyTree(RootKey(root), Wide(path));
    // Not found may also come from a subkey that went away meanwhile; only a
    // key that is gone counts as deleted.
    if (result == ERROR_FILE_NOT_FOUND) return !KeyExists(root, path);
    return result == ERROR_SUCCESS;
  }

  bool KeyExists(TRegistryRoot root, const TText& path) override {
    TRegistryKey key;
    return OpenKey(root, path, KEY_READ, key) == ERROR_SUCCESS;
  }
};

}  // namespace

TRegistry& SystemRegistry() {
  static TWin32Registry registry;
  return registry;
}
