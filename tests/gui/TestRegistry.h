// The registry as the tests set and read it, in the prefix's own hive (Wine
// has no registry rights: every write succeeds).
#pragma once

#include <windows.h>

#include <string>

// HKCU\Control Panel\Desktop LogPixels: the DPI that Wine reports to every
// process started after the change.
void SetDesktopDpi(DWORD dpi);
DWORD DesktopDpi();  // 96 when unset

// The REG_SZ data under a key and all its subkeys, in the order that
// "reg query KEY /s" lists them, joined by "|"; empty when the key is missing.
std::string RegistryStrings(HKEY root, const std::wstring& path);

// While it lives, Wine loads no DLL of that name into processes of the
// program (a per-program override, as winecfg sets it): a system without it.
class TDisabledDll {
 public:
  TDisabledDll(const std::wstring& program, const std::wstring& dll);
  ~TDisabledDll();
  TDisabledDll(const TDisabledDll&) = delete;
  TDisabledDll& operator=(const TDisabledDll&) = delete;

 private:
  std::wstring key_, dll_;
};
