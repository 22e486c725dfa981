// Readings of the machine, the user and the moment that the system snapshot is
// built from. SystemFacts_win.cpp takes them from the Win32 API and
// SystemFacts_posix.cpp from the closest POSIX sources; tests supply fixed
// values. Every call is a fresh reading: two calls may disagree.
#pragma once

#include <cstdint>

#include "base/Types.h"

struct TLocalMoment {
  int32_t Year;
  int32_t Month;      // 1 = January
  int32_t Day;        // day of the month, from 1
  int32_t DayOfWeek;  // 0 = Sunday
  int32_t Hour;
  int32_t Minute;
  int32_t Second;
  int32_t Millisecond;
};

// Platform identifier 1 is the Windows 9x family, 2 the NT family; 0 elsewhere.
struct TOsVersion {
  uint32_t PlatformId;
  uint32_t Major;
  uint32_t Minor;
};

struct TScreenPoint {
  int32_t X;
  int32_t Y;
};

enum class TDisplayValue { Width, Height, RefreshRate, BitsPerPixel };

class TSystemFacts {
 public:
  virtual ~TSystemFacts() = default;

  // Drives are named by their upper-case letter, 'A' to 'Z'.
  virtual bool IsFixedDrive(char16_t letter) = 0;
  // 0 when the volume information cannot be read.
  virtual uint32_t VolumeSerialNumber(char16_t letter) = 0;
  virtual TText VolumeFileSystemName(char16_t letter) = 0;
  virtual TText VolumeLabel(char16_t letter) = 0;
  // -1 when the space query fails.
  virtual int64_t VolumeTotalBytes(char16_t letter) = 0;
  virtual int64_t VolumeFreeBytes(char16_t letter) = 0;  // available to the caller

  // Names, paths and directories are empty when the platform cannot tell or has
  // no such thing.
  virtual TText UserName() = 0;
  virtual TText ComputerName() = 0;
  virtual TText ExecutablePath() = 0;
  virtual TText WindowsDirectory() = 0;
  virtual TText SystemDirectory() = 0;
  virtual TText TempDirectory() = 0;

  virtual uint32_t ProcessId() = 0;
  virtual uint32_t ThreadId() = 0;
  // The Windows locale identifier of the user (0x041D Swedish in Sweden).
  virtual uint32_t LocaleId() = 0;
  virtual TLocalMoment LocalMoment() = 0;
  // Milliseconds since the system started, wrapping at 2^32.
  virtual uint32_t TickCount() = 0;
  // The tick count of the user's last keyboard or mouse input.
  virtual uint32_t LastInputTick() = 0;
  virtual TOsVersion OsVersion() = 0;
  // 0 when the display cannot be asked.
  virtual int32_t DisplayValue(TDisplayValue which) = 0;
  virtual TScreenPoint CursorPosition() = 0;

  // The locale's long names, as the locale spells them (letter case included).
  virtual TText LongDayName(int32_t dayOfWeek) = 0;  // 0 = Sunday
  virtual TText LongMonthName(int32_t month) = 0;    // 1 = January
};

// The readings of this platform.
TSystemFacts& SystemFacts();

// What work spread over threads may take of the machine, read afresh at each
// call. The processors this process may run on (its affinity, so a run pinned
// to two gets 2), at least 1.
unsigned UsableProcessors();
// The memory the system could hand out now without paging, within what the
// process can address; -1 when it cannot tell.
int64_t AvailableMemoryBytes();

// English names for a platform that has none of its own; empty out of range.
TText EnglishDayName(int32_t dayOfWeek);
TText EnglishMonthName(int32_t month);
