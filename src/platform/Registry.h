// The Windows registry behind a small interface, so tests can make any call
// fail (Wine grants every write). Paths are below the root key and use "\" as
// the separator; an empty value name means the key's default value. Every call
// returns whether it worked.
#pragma once

#include "base/Types.h"

enum class TRegistryRoot {
  CurrentUser,   // HKEY_CURRENT_USER
  LocalMachine,  // HKEY_LOCAL_MACHINE
};

class TRegistry {
 public:
  virtual ~TRegistry() = default;
  // Creates the key and every missing key above it; true also when it existed.
  [[nodiscard]] virtual bool CreateKey(TRegistryRoot root, const TText& path) = 0;
  // Writes a REG_SZ value into an existing key; its size counts the final null.
  [[nodiscard]] virtual bool SetString(TRegistryRoot root, const TText& path,
                                       const TText& valueName, const TText& text) = 0;
  // False when the key or value is missing or the value is no REG_SZ.
  virtual bool GetString(TRegistryRoot root, const TText& path, const TText& valueName,
                         TText& text) = 0;
  // Deletes the key with everything below it; true also when there was no key.
  [[nodiscard]] virtual bool DeleteTree(TRegistryRoot root, const TText& path) = 0;
  // True when the key exists and may be read.
  virtual bool KeyExists(TRegistryRoot root, const TText& path) = 0;
};

#ifdef _WIN32
// The registry of this Windows session.
TRegistry& SystemRegistry();
#endif
