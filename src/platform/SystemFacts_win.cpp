// System readings on Windows, each a fresh Win32 call.
#include "platform/WinOwners_win.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Language.h"
#include "platform/SystemFacts.h"

namespace {

// Names and directories are read into buffers of 256 characters and the
// terminating null.
constexpr DWORD kNameBufferLength = 257;

TText TextOf(const wchar_t* text) {
  return TText(reinterpret_cast<const char16_t*>(text));
}

TText TextOf(const wchar_t* text, std::size_t length) {
  return TText(reinterpret_cast<const char16_t*>(text), length);
}

class RootPath {
 public:
  explicit RootPath(char16_t letter) : path_{static_cast<wchar_t>(letter), L':', L'\\', 0} {}
  const wchar_t* get() const { return path_; }

 private:
  wchar_t path_[4];
};

// The drive's volume name or file-system name; empty when the volume cannot be
// read (the buffer is cleared before the call).
TText VolumeText(char16_t letter, bool fileSystemName) {
  wchar_t buffer[kNameBufferLength] = {};
  const RootPath root(letter);
  if (fileSystemName) {
    GetVolumeInformationW(root.get(), nullptr, 0, nullptr, nullptr, nullptr, buffer,
                          kNameBufferLength);
  } else {
    GetVolumeInformationW(root.get(), buffer, kNameBufferLength, nullptr, nullptr, nullptr, nullptr,
                          0);
  }
  buffer[kNameBufferLength - 1] = 0;
  return TextOf(buffer);
}

// Total bytes, or the bytes free for this caller; -1 when the query fails.
int64_t VolumeSpace(char16_t letter, bool total) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER totalBytes{};
  const RootPath root(letter);
  if (!GetDiskFreeSpaceExW(root.get(), &available, &totalBytes, nullptr)) return -1;
  return static_cast<int64_t>(total ? totalBytes.QuadPart : available.QuadPart);
}

// A directory query of the GetWindowsDirectoryW kind: the length written, 0 on
// failure, or the needed size when the buffer is too small.
template <typename Query>
TText DirectoryText(Query query) {
  wchar_t buffer[kNameBufferLength] = {};
  const UINT length = static_cast<UINT>(query(buffer, kNameBufferLength));
  if (length == 0 || length >= kNameBufferLength) return TText();
  return TextOf(buffer, length);
}

class WindowsSystemFacts : public TSystemFacts {
 public:
  bool IsFixedDrive(char16_t letter) override {
    return GetDriveTypeW(RootPath(letter).get()) == DRIVE_FIXED;
  }

  uint32_t VolumeSerialNumber(char16_t letter) override {
    DWORD serial = 0;
    GetVolumeInformationW(RootPath(letter).get(), nullptr, 0, &serial, nullptr, nullptr, nullptr,
                          0);
    return serial;
  }

  TText VolumeFileSystemName(char16_t letter) override { return VolumeText(letter, true); }
  TText VolumeLabel(char16_t letter) override { return VolumeText(letter, false); }
  int64_t VolumeTotalBytes(char16_t letter) override { return VolumeSpace(letter, true); }
  int64_t VolumeFreeBytes(char16_t letter) override { return VolumeSpace(letter, false); }

  TText UserName() override {
    wchar_t buffer[kNameBufferLength] = {};
    DWORD size = kNameBufferLength;
    if (!GetUserNameW(buffer, &size)) return TText();
    return TextOf(buffer);
  }

  TText ComputerName() override {
    wchar_t buffer[kNameBufferLength] = {};
    DWORD size = kNameBufferLength;
    if (!GetComputerNameW(buffer, &size)) return TText();
    return TextOf(buffer, size);
  }

  // Long paths need a larger buffer; the result is cut when it does not fit.
  TText ExecutablePath() override {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
      if (length == 0) return TText();
      if (length < size || buffer.size() >= 32768) return TextOf(buffer.data(), length);
      buffer.resize(buffer.size() * 2);
    }
  }

  TText WindowsDirectory() override {
    return DirectoryText([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); });
  }
  TText SystemDirectory() override {
    return DirectoryText([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); });
  }
  TText TempDirectory() override {
    return DirectoryText([](wchar_t* b, DWORD n) { return GetTempPathW(n, b); });
  }

  uint32_t ProcessId() override { return GetCurrentProcessId(); }
  uint32_t ThreadId() override { return GetCurrentThreadId(); }

  // The thread locale follows the user's default after a settings change, so
  // reading it at each call sees the current value.
  uint32_t LocaleId() override { return PlatformLocaleId(); }

  TLocalMoment LocalMoment() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    TLocalMoment moment{};
    moment.Year = now.wYear;
    moment.Month = now.wMonth;
    moment.Day = now.wDay;
    moment.DayOfWeek = now.wDayOfWeek;
    moment.Hour = now.wHour;
    moment.Minute = now.wMinute;
    moment.Second = now.wSecond;
    moment.Millisecond = now.wMilliseconds;
    return moment;
  }

  uint32_t TickCount() override { return GetTickCount(); }

  uint32_t LastInputTick() override {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    GetLastInputInfo(&info);
    return info.dwTime;
  }

  // Read once: the version does not change while the process runs. Without a
  // compatibility section in the manifest, Windows 8 and later report 6.2.
  TOsVersion OsVersion() override {
    static const TOsVersion version = ReadOsVersion();
    return version;
  }

  int32_t DisplayValue(TDisplayValue which) override {
    int index = HORZRES;
    switch (which) {
      case TDisplayValue::Width: index = HORZRES; break;
      case TDisplayValue::Height: index = VERTRES; break;
      case TDisplayValue::RefreshRate: index = VREFRESH; break;
      case TDisplayValue::BitsPerPixel: index = BITSPIXEL; break;
    }
    const TWindowDc dc(GetDesktopWindow());
    return dc ? GetDeviceCaps(dc.Get(), index) : 0;
  }

  TScreenPoint CursorPosition() override {
    POINT point{};
    GetCursorPos(&point);
    return TScreenPoint{point.x, point.y};
  }

  TText LongDayName(int32_t dayOfWeek) override {
    if (dayOfWeek < 0 || dayOfWeek > 6) return TText();
    // LOCALE_SDAYNAME1 is Monday; Sunday is the seventh.
    const LCTYPE item = LOCALE_SDAYNAME1 + static_cast<LCTYPE>((dayOfWeek + 6) % 7);
    return LocaleName(item, EnglishDayName(dayOfWeek));
  }

  TText LongMonthName(int32_t month) override {
    if (month < 1 || month > 12) return TText();
    const LCTYPE item = LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(month - 1);
    return LocaleName(item, EnglishMonthName(month));
  }

 private:
  static TOsVersion ReadOsVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    const BOOL read = GetVersionExW(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (!read) return TOsVersion{0, 0, 0};
    return TOsVersion{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion};
  }

  TText LocaleName(LCTYPE item, const TText& fallback) {
    wchar_t buffer[128] = {};
    const int written = GetLocaleInfoW(static_cast<LCID>(LocaleId()), item, buffer, 128);
    // written counts the terminating null; 1 means the name is empty.
    if (written <= 1) return fallback;
    return TextOf(buffer, static_cast<std::size_t>(written - 1));
  }
};

}  // namespace

TSystemFacts& SystemFacts() {
  static WindowsSystemFacts facts;
  return facts;
}

unsigned UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

int64_t AvailableMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return -1;
  // A 32-bit process runs out of addresses long before a large machine runs
  // out of memory.
  const DWORDLONG bytes = std::min(status.ullAvailPhys, status.ullAvailVirtual);
  return static_cast<int64_t>(std::min<DWORDLONG>(bytes, INT64_MAX));
}
