// One owner per kind of Windows handle, so that every path gives a handle back
// exactly once, also when an exception or an early return leaves the scope.
// A kind is described by its traits: the handle type, the value that means
// "none", and the call that gives a handle back.
#pragma once

#include "platform/WinApi_win.h"

template <typename TTraits>
class TWinOwner {
 public:
  using THandle = typename TTraits::THandle;

  TWinOwner() = default;
  explicit TWinOwner(THandle handle) : handle_(handle) {}
  ~TWinOwner() { Reset(); }
  TWinOwner(TWinOwner&& other) noexcept : handle_(other.Release()) {}
  // The handle held before is given back after the new one is taken.
  TWinOwner& operator=(TWinOwner&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  TWinOwner(const TWinOwner&) = delete;
  TWinOwner& operator=(const TWinOwner&) = delete;

  THandle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != TTraits::None(); }

  // Gives the held handle back (if any) and holds `handle` instead.
  void Reset(THandle handle = TTraits::None()) {
    const THandle previous = handle_;
    handle_ = handle;
    if (previous != TTraits::None()) (void)TTraits::Close(previous);  // nothing to tell
  }
  // Gives the handle back now and says whether the system accepted it; the
  // owner is empty afterwards either way.
  [[nodiscard]] bool Close() {
    const THandle previous = handle_;
    handle_ = TTraits::None();
    return previous == TTraits::None() || TTraits::Close(previous);
  }
  // The handle is no longer ours to give back.
  [[nodiscard]] THandle Release() {
    const THandle previous = handle_;
    handle_ = TTraits::None();
    return previous;
  }
  // For the calls that hand out a handle through a pointer.
  THandle* Receive() {
    Reset();
    return &handle_;
  }

 private:
  THandle handle_ = TTraits::None();
};

// Files and other kernel objects that CreateFileW and ReOpenFile open.
struct TFileHandleTraits {
  using THandle = HANDLE;
  static THandle None() { return INVALID_HANDLE_VALUE; }
  static bool Close(THandle handle) { return CloseHandle(handle) != FALSE; }
};
using TFileHandle = TWinOwner<TFileHandleTraits>;

// A search of FindFirstFileW.
struct TFindHandleTraits {
  using THandle = HANDLE;
  static THandle None() { return INVALID_HANDLE_VALUE; }
  static bool Close(THandle handle) { return FindClose(handle) != FALSE; }
};
using TFindHandle = TWinOwner<TFindHandleTraits>;

// An open registry key (never one of the predefined root keys).
struct TRegistryKeyTraits {
  using THandle = HKEY;
  static THandle None() { return nullptr; }
  static bool Close(THandle handle) { return RegCloseKey(handle) == ERROR_SUCCESS; }
};
using TRegistryKey = TWinOwner<TRegistryKeyTraits>;

// Fonts, bitmaps and the other objects that DeleteObject removes; only while
// no device context has them selected.
template <typename TGdiHandle>
struct TGdiObjectTraits {
  using THandle = TGdiHandle;
  static THandle None() { return nullptr; }
  static bool Close(THandle handle) { return DeleteObject(handle) != FALSE; }
};
template <typename TGdiHandle>
using TGdiObject = TWinOwner<TGdiObjectTraits<TGdiHandle>>;

// An accelerator table made by CreateAcceleratorTableW (one loaded from the
// resources is the system's).
struct TAcceleratorTableTraits {
  using THandle = HACCEL;
  static THandle None() { return nullptr; }
  static bool Close(THandle handle) { return DestroyAcceleratorTable(handle) != FALSE; }
};
using TAcceleratorTable = TWinOwner<TAcceleratorTableTraits>;

// A menu that no window shows (a window destroys its own menu).
struct TMenuTraits {
  using THandle = HMENU;
  static THandle None() { return nullptr; }
  static bool Close(THandle handle) { return DestroyMenu(handle) != FALSE; }
};
using TMenu = TWinOwner<TMenuTraits>;

// A library loaded at run time (LoadLibraryExW).
struct TLibraryTraits {
  using THandle = HMODULE;
  static THandle None() { return nullptr; }
  static bool Close(THandle handle) { return FreeLibrary(handle) != FALSE; }
};
using TLibrary = TWinOwner<TLibraryTraits>;

// Memory that a call allocated for its caller to LocalFree (CommandLineToArgvW).
template <typename TPointer>
struct TLocalMemoryTraits {
  using THandle = TPointer;
  static THandle None() { return nullptr; }
  static bool Close(THandle memory) { return LocalFree(memory) == nullptr; }
};
template <typename TPointer>
using TLocalMemory = TWinOwner<TLocalMemoryTraits<TPointer>>;

// A window's device context (GetDC; null for the screen), released to that
// window. It stays with the scope that took it.
class TWindowDc {
 public:
  explicit TWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~TWindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;

  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};
