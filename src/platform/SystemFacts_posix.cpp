// System readings on POSIX systems: the closest counterparts of the Windows
// facts. There are no drive letters, no Windows directories, no desktop
// device context and no Windows version here; those read as absent or 0.
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "platform/FileSystem.h"
#include "platform/Language.h"
#include "platform/LocaleHandle_posix.h"
#include "platform/SystemFacts.h"

namespace {

TText EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? TText() : TextFromUtf8(value);
}

// A name of the user's time locale, or the fallback when the locale is not
// installed or has no such name.
TText TimeLocaleName(nl_item item, const TText& fallback) {
  // Made once and shared: the files of a batch take their snapshots on several
  // threads at once, and locale objects made and freed beside each other on
  // several threads share the locale's loaded data.
  static const LocaleHandle time(LC_TIME_MASK, "");
  if (!time.valid()) return fallback;
  const char* raw = nl_langinfo_l(item, time.get());
  if (raw == nullptr || raw[0] == '\0') return fallback;
  return TextFromUtf8(raw);
}

class PosixSystemFacts : public TSystemFacts {
 public:
  bool IsFixedDrive(char16_t) override { return false; }
  uint32_t VolumeSerialNumber(char16_t) override { return 0; }
  TText VolumeFileSystemName(char16_t) override { return TText(); }
  TText VolumeLabel(char16_t) override { return TText(); }
  int64_t VolumeTotalBytes(char16_t) override { return -1; }
  int64_t VolumeFreeBytes(char16_t) override { return -1; }

  TText UserName() override {
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
      return TextFromUtf8(found->pw_name);
    }
    char login[257] = {};
    if (getlogin_r(login, sizeof login) == 0) return TextFromUtf8(login);
    return TText();
  }

  TText ComputerName() override {
    char name[257] = {};
    // The name may be cut without a terminator; the last byte stays 0.
    if (gethostname(name, sizeof name - 1) != 0) return TText();
    return TextFromUtf8(name);
  }

  TText ExecutablePath() override {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return TText();
    return TextFromUtf8(std::string(buffer.data(), static_cast<std::size_t>(length)));
  }

  TText WindowsDirectory() override { return TText(); }
  TText SystemDirectory() override { return TText(); }

  TText TempDirectory() override {
    const TText fromEnvironment = EnvironmentText("TMPDIR");
    return fromEnvironment.empty() ? u"/tmp/" : fromEnvironment;
  }

  uint32_t ProcessId() override { return static_cast<uint32_t>(getpid()); }
  uint32_t ThreadId() override { return static_cast<uint32_t>(syscall(SYS_gettid)); }

  uint32_t LocaleId() override { return PlatformLocaleId(); }

  TLocalMoment LocalMoment() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    TLocalMoment moment{};
    moment.Year = local.tm_year + 1900;
    moment.Month = local.tm_mon + 1;
    moment.Day = local.tm_mday;
    moment.DayOfWeek = local.tm_wday;
    moment.Hour = local.tm_hour;
    moment.Minute = local.tm_min;
    moment.Second = local.tm_sec;
    moment.Millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
    return moment;
  }

  uint32_t TickCount() override { return SystemTickCount(); }
  // No input events to ask for: the user counts as active right now.
  uint32_t LastInputTick() override { return SystemTickCount(); }
  TOsVersion OsVersion() override { return TOsVersion{0, 0, 0}; }
  int32_t DisplayValue(TDisplayValue) override { return 0; }
  TScreenPoint CursorPosition() override { return TScreenPoint{0, 0}; }

  TText LongDayName(int32_t dayOfWeek) override {
    if (dayOfWeek < 0 || dayOfWeek > 6) return TText();
    return TimeLocaleName(DAY_1 + dayOfWeek, EnglishDayName(dayOfWeek));
  }

  TText LongMonthName(int32_t month) override {
    if (month < 1 || month > 12) return TText();
    return TimeLocaleName(MON_1 + month - 1, EnglishMonthName(month));
  }
};

}  // namespace

TSystemFacts& SystemFacts() {
  static PosixSystemFacts facts;
  return facts;
}

unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

int64_t AvailableMemoryBytes() {
  int64_t bytes = -1;
  // MemAvailable counts the cache the kernel would give back; the free pages
  // alone are far fewer on a machine that has run a while.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kib = 0;
  while (bytes < 0 && meminfo >> key >> kib) {
    if (key == "MemAvailable:" && kib >= 0) bytes = kib * 1024;
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
#if defined(_SC_AVPHYS_PAGES)
  if (bytes < 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) bytes = static_cast<int64_t>(pages) * size;
  }
#endif
  // A 32-bit process runs out of addresses long before a large machine runs
  // out of memory.
  if (bytes >= 0 && sizeof(void*) < 8) bytes = std::min<int64_t>(bytes, int64_t(2) << 30);
  return bytes;
}
