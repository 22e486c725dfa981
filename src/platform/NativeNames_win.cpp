#include "platform/NativeNames_win.h"

#include "platform/WinApi_win.h"

namespace {

// Looked up at run time: kernel32 of 32-bit Windows before Vista lacks them,
// and a program importing them would not start there.
using TDisableCall = BOOL(WINAPI*)(PVOID*);
using TRevertCall = BOOL(WINAPI*)(PVOID);

struct TRedirectionCalls {
  TDisableCall Disable = nullptr;
  TRevertCall Revert = nullptr;
};

template <typename TCall>
TCall Find(HMODULE module, const char* name) {
  return reinterpret_cast<TCall>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const TRedirectionCalls& RedirectionCalls() {
  static const TRedirectionCalls calls = [] {
    TRedirectionCalls found;
#ifndef _WIN64
    BOOL wow64 = FALSE;
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 && IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
      found.Disable = Find<TDisableCall>(kernel32, "Wow64DisableWow64FsRedirection");
      found.Revert = Find<TRevertCall>(kernel32, "Wow64RevertWow64FsRedirection");
      if (!found.Disable || !found.Revert) found = TRedirectionCalls();
    }
#endif
    return found;
  }();
  return calls;
}

}  // namespace

TNativeNames::TNativeNames() {
  const TRedirectionCalls& calls = RedirectionCalls();
  // The caller's error code is what it reads after its call, not ours.
  const DWORD error = GetLastError();
  if (calls.Disable) disabled_ = calls.Disable(&saved_) != FALSE;
  SetLastError(error);
}

TNativeNames::~TNativeNames() {
  if (!disabled_) return;
  const DWORD error = GetLastError();
  RedirectionCalls().Revert(saved_);
  SetLastError(error);
}
