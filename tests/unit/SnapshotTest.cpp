// The system snapshot text, its 128 condensed bytes and the CRC-32 behind both,
// checked against fixed readings; the platform's own readings only for shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Endian.h"
#include "base/Utf8.h"
#include "platform/Language.h"
#include "platform/SystemFacts.h"
#include "platform/SystemSnapshot.h"
#include "platform/TextPlatform.h"

namespace {

// Stands in front of each field and not after the last one, so ValueOf has to take the end of the
// text as a line end too.
const TText kCrLf = u"\r\n";

// Fixed readings; a test changes the members it is about.
class FakeFacts : public TSystemFacts {
 public:
  bool HasFixedDriveC = true;
  uint32_t Serial = 0x1A2B3C4D;
  TText FileSystem = u"NTFS";
  TText Label = u"System";
  int64_t TotalBytes = 2000000000;
  // The drive line is worked out from this and TotalBytes: 2000000000 - 750000000 leaves
  // 1250000000 bytes in use.
  int64_t FreeBytes = 750000000;
  TText User = u"anna";
  TText Computer = u"WORKSTATION";
  // Two dots, to show that just the last extension goes: the expected title is Tool.v2.
  TText ExePath = u"C:\\Apps\\Tool.v2.exe";
  // This and SystemDir lack the closing backslash that the expected lines have, while TempDir
  // brings its own and must not get a second one.
  TText WindowsDir = u"C:\\Windows";
  TText SystemDir = u"C:\\Windows\\system32";
  TText TempDir = u"C:\\Temp\\";
  uint32_t Pid = 4242;
  uint32_t Tid = 77;
  uint32_t Lcid = 0x041D;
  // The expected lines take 2009-03-07 from the first three values, 09:05:03 from the fifth to the
  // seventh and 45 milliseconds from the last.
  TLocalMoment Moment{2009, 3, 7, 6, 9, 5, 3, 45};
  uint32_t Tick = 90061000;  // 1 day, 1 hour, 1 minute and 1 second
  uint32_t LastInput = 90061000 - 1500;
  TOsVersion Version{2, 6, 1};
  // Indexed by the numeric value of TDisplayValue, so the order here has to follow that enum; the
  // expected line reads 1'920 * 1'080 @ 60 Hz (32 BPP).
  int32_t Display[4] = {1920, 1080, 60, 32};
  TScreenPoint Cursor{-5, 1200};
  TText DayName = u"l\u00F6rdag";
  TText MonthName = u"mARS";

  // With C as the one letter that can pass, the text has one drive line at most, and the volume
  // readings below can ignore their letter.
  bool IsFixedDrive(char16_t letter) override { return HasFixedDriveC && letter == u'C'; }
  uint32_t VolumeSerialNumber(char16_t) override { return Serial; }
  TText VolumeFileSystemName(char16_t) override { return FileSystem; }
  TText VolumeLabel(char16_t) override { return Label; }
  int64_t VolumeTotalBytes(char16_t) override { return TotalBytes; }
  int64_t VolumeFreeBytes(char16_t) override { return FreeBytes; }
  TText UserName() override { return User; }
  TText ComputerName() override { return Computer; }
  TText ExecutablePath() override { return ExePath; }
  TText WindowsDirectory() override { return WindowsDir; }
  TText SystemDirectory() override { return SystemDir; }
  TText TempDirectory() override { return TempDir; }
  uint32_t ProcessId() override { return Pid; }
  uint32_t ThreadId() override { return Tid; }
  uint32_t LocaleId() override { return Lcid; }
  TLocalMoment LocalMoment() override { return Moment; }
  uint32_t TickCount() override { return Tick; }
  uint32_t LastInputTick() override { return LastInput; }
  TOsVersion OsVersion() override { return Version; }
  int32_t DisplayValue(TDisplayValue which) override { return Display[static_cast<int>(which)]; }
  TScreenPoint CursorPosition() override { return Cursor; }
  TText LongDayName(int32_t) override { return DayName; }
  TText LongMonthName(int32_t) override { return MonthName; }
};

// Expected texts write the thousands separator as an apostrophe.
TText Grouped(const TText& text) {
  const TText separator = PlatformThousandSeparator();
  TText result;
  for (const char16_t unit : text) {
    if (unit == u'\'') {
      result += separator;
    } else {
      result += unit;
    }
  }
  return result;
}

std::string Show(const TText& text) {
  return Utf8FromText(text);
}

// The value of the line that starts with label; "<missing>" without one.
TText ValueOf(const TText& snapshot, const TText& label) {
  std::size_t start = 0;
  // A text that ends in CR LF brings start to size(), where compare and substr are still valid.
  // After a last line without CR LF, start becomes size() + 2 and the loop ends.
  while (start <= snapshot.size()) {
    std::size_t end = snapshot.find(kCrLf, start);
    if (end == TText::npos) end = snapshot.size();
    // The label has to stand at the start of a line, and the first such line wins. It must not
    // contain a CR LF, or the length in the next line could fall below zero and wrap.
    if (snapshot.compare(start, label.size(), label) == 0) {
      return snapshot.substr(start + label.size(), end - start - label.size());
    }
    start = end + kCrLf.size();
  }
  // Differs from an empty value, which a field can have, as AppFileTitle has for C:\.hidden.
  return u"<missing>";
}

// Forces a language; afterwards the language follows the locale again, as in
// a test process that was given no switch.
class LanguageGuard {
 public:
  explicit LanguageGuard(bool swedish) { SetSwedish(swedish); }
  // Runs at the end of the scope, also when an ASSERT leaves the test early, so no forced language
  // reaches the next test.
  ~LanguageGuard() { SetLanguageArguments({}); }
  LanguageGuard(const LanguageGuard&) = delete;
  LanguageGuard& operator=(const LanguageGuard&) = delete;
};

// Each of the 20 fields starts with its own CR LF, so drive lines can be put in front unchanged,
// and without them the text opens with an empty line. Apostrophes still have to go through
// Grouped, and the words in the last field are English, so a test needs LanguageGuard(false).
const TText kFixtureFields =
    u"\r\nUserName @ ComputerName = anna @ WORKSTATION"
    u"\r\nAppFileTitle = Tool.v2"
    u"\r\nCurrent Process ID = 4242"
    u"\r\nCurrent Thread ID = 77"
    u"\r\nWindows Directory = C:\\Windows\\"
    u"\r\nSystem Directory = C:\\Windows\\system32\\"
    u"\r\nTemp Directory = C:\\Temp\\"
    u"\r\nSystem LCID = 1053 ($41D)"
    u"\r\nSystem Date = 2009-03-07"
    u"\r\nSystem Time = 09:05:03"
    u"\r\nMS = 45"
    u"\r\nOS TickCount = 90'061'000 MS"
    u"\r\nOS Name = Windows 7"
    u"\r\nGraphics Info = 1'920 * 1'080 @ 60 Hz (32 BPP)"
    u"\r\nCursor X = 5"
    u"\r\nCursor Y = 1'200"
    u"\r\nIdleTime = 1'500"
    u"\r\nDate Formatted = L\u00F6rdag, 7 Mars, 2009"
    u"\r\nTime Formatted = 09:05:03"
    u"\r\nSpeakable OS UpTime = 1 day, 1 hour, 1 minute and 1 second";

// ---- Snapshot text ---------------------------------------------------------

TEST(SnapshotText, FixtureWithOneFixedDrive) {
  LanguageGuard english(false);
  FakeFacts facts;
  const TText expected = Grouped(
      u"C:\\, 1A2B-3C4D, NTFS, System, 2'000'000'000 B - 1'250'000'000 B = 750'000'000 B"
      u"\r\n" +
      kFixtureFields);
  EXPECT_EQ(Show(SystemSnapshotTextFrom(facts)), Show(expected));
}

TEST(SnapshotText, WithoutDrivesTheTextStartsWithAnEmptyLine) {
  LanguageGuard english(false);
  FakeFacts facts;
  facts.HasFixedDriveC = false;
  EXPECT_EQ(Show(SystemSnapshotTextFrom(facts)), Show(Grouped(kFixtureFields)));
}

TEST(SnapshotText, FailedReadingsShowTheirStandIns) {
  LanguageGuard english(false);
  FakeFacts facts;
  facts.Serial = 0;
  // With both sizes at -1 the space in use is -1 - (-1) = 0, and -1 loses its sign in the output,
  // hence 1 B - 0 B = 1 B.
  facts.TotalBytes = -1;
  facts.FreeBytes = -1;
  facts.User.clear();
  facts.Computer.clear();
  facts.WindowsDir.clear();
  facts.SystemDir.clear();
  facts.TempDir.clear();
  facts.Version = TOsVersion{0, 0, 0};
  facts.Display[0] = facts.Display[1] = facts.Display[2] = facts.Display[3] = 0;
  const TText text = SystemSnapshotTextFrom(facts);
  EXPECT_EQ(Show(text.substr(0, text.find(kCrLf))),
            "C:\\, 0000-0000, NTFS, System, 1 B - 0 B = 1 B");
  EXPECT_EQ(Show(ValueOf(text, u"UserName @ ComputerName = ")), "N/A @ N/A");
  EXPECT_EQ(Show(ValueOf(text, u"Windows Directory = ")), "N/A");
  EXPECT_EQ(Show(ValueOf(text, u"System Directory = ")), "N/A");
  EXPECT_EQ(Show(ValueOf(text, u"Temp Directory = ")), "N/A");
  EXPECT_EQ(Show(ValueOf(text, u"OS Name = ")), "N/A");
  EXPECT_EQ(Show(ValueOf(text, u"Graphics Info = ")), "0 * 0 @ 0 Hz (0 BPP)");
}

// One reading changed at a time, and the line it shows up in.
TEST(SnapshotText, SingleFields) {
  struct Case {
    const char* name;
    std::function<void(FakeFacts&)> change;
    TText label;
    TText expected;
  };
  // Input that came 20 ms after the tick reading counts as 20 ms idle: the distance loses its sign
  // and does not turn into a value near 2^32.
  const Case cases[] = {
      {"cursor above and left of the screen",
       [](FakeFacts& f) {
         f.Cursor = {-1234, -7};
       },
       u"Cursor X = ", u"1'234"},
      {"cursor y",
       [](FakeFacts& f) {
         f.Cursor = {-1234, -7};
       },
       u"Cursor Y = ", u"7"},
      {"idle time across the tick wrap",
       [](FakeFacts& f) {
         f.Tick = 100;
         // 256 ms before the counter wraps; with the 100 ms after the wrap that makes the expected
         // 356.
         f.LastInput = 0xFFFFFF00u;
       },
       u"IdleTime = ", u"356"},
      {"input after the tick reading", [](FakeFacts& f) { f.LastInput = f.Tick + 20; },
       u"IdleTime = ", u"20"},
      {"tick count above 2^31", [](FakeFacts& f) { f.Tick = 0xFFFFFFFFu; }, u"OS TickCount = ",
       u"4'294'967'295 MS"},
      {"English LCID", [](FakeFacts& f) { f.Lcid = 0x0409; }, u"System LCID = ", u"1033 ($409)"},
      {"Swedish (Finland) LCID", [](FakeFacts& f) { f.Lcid = 0x081D; }, u"System LCID = ",
       u"2077 ($81D)"},
      {"LCID hex has two digits at least", [](FakeFacts& f) { f.Lcid = 9; }, u"System LCID = ",
       u"9 ($09)"},
      {"padded date", [](FakeFacts& f) { f.Moment = {987, 1, 2, 0, 0, 0, 0, 0}; },
       u"System Date = ", u"0987-01-02"},
      {"padded time", [](FakeFacts& f) { f.Moment = {987, 1, 2, 0, 0, 0, 0, 0}; },
       u"System Time = ", u"00:00:00"},
      {"milliseconds unpadded", [](FakeFacts& f) { f.Moment.Millisecond = 7; }, u"MS = ", u"7"},
      {"dot in the directory, none in the name",
       [](FakeFacts& f) { f.ExePath = u"C:\\v1.2\\prog"; }, u"AppFileTitle = ", u"prog"},
      {"forward slashes", [](FakeFacts& f) { f.ExePath = u"/usr/bin/tool.bin"; },
       u"AppFileTitle = ", u"tool"},
      {"name that is all extension", [](FakeFacts& f) { f.ExePath = u"C:\\.hidden"; },
       u"AppFileTitle = ", u""},
      {"capitalised after each blank",
       [](FakeFacts& f) {
         f.DayName = u"sunDAY";
         f.MonthName = u"DE  MARZO";
       },
       u"Date Formatted = ", u"Sunday, 7 De  Marzo, 2009"},
      {"leading blank", [](FakeFacts& f) { f.DayName = u" xY"; }, u"Date Formatted = ",
       u" Xy, 7 Mars, 2009"},
  };
  LanguageGuard english(false);
  for (const Case& c : cases) {
    FakeFacts facts;
    c.change(facts);
    EXPECT_EQ(Show(ValueOf(SystemSnapshotTextFrom(facts), c.label)), Show(Grouped(c.expected)))
        << c.name;
  }
}

TEST(SnapshotText, OperatingSystemNames) {
  struct Case {
    TOsVersion version;
    TText name;
  };
  // All three numbers decide the name: 5.1 is Windows XP on platform 2 but N/A on platform 1.
  // Combinations without a name give N/A too, such as 6.2 and 10.0.
  const Case cases[] = {
      {{1, 4, 0}, u"Windows 95"},    {{1, 4, 10}, u"Windows 98"},  {{1, 4, 90}, u"Windows ME"},
      {{2, 4, 0}, u"Windows NT"},    {{2, 5, 0}, u"Windows 2000"}, {{2, 5, 1}, u"Windows XP"},
      {{2, 6, 0}, u"Windows Vista"}, {{2, 6, 1}, u"Windows 7"},    {{2, 6, 2}, u"N/A"},
      {{2, 10, 0}, u"N/A"},          {{1, 5, 1}, u"N/A"},          {{0, 0, 0}, u"N/A"},
  };
  for (const Case& c : cases) {
    FakeFacts facts;
    facts.Version = c.version;
    EXPECT_EQ(Show(ValueOf(SystemSnapshotTextFrom(facts), u"OS Name = ")), Show(c.name))
        << c.version.PlatformId << " " << c.version.Major << "." << c.version.Minor;
  }
}

TEST(SnapshotText, UptimeInWords) {
  struct Case {
    bool swedish;
    uint32_t tick;
    TText words;
  };
  const uint32_t kDay = 86400000, kHour = 3600000, kMinute = 60000, kSecond = 1000;
  // The singular is for 1 alone, so 0 takes the plural. Left-over milliseconds are cut, not
  // rounded: 2 seconds and 999 ms still give 2 seconds. 0xFFFFFFFF is 4294967295 ms; 49 days take
  // 4233600000, 17 hours 61200000 and 2 minutes 120000, which leaves 47295 ms, so 47 seconds.
  const Case cases[] = {
      {false, 0, u"0 days, 0 hours, 0 minutes and 0 seconds"},
      {false, kDay + 2 * kHour + kMinute + 5 * kSecond, u"1 day, 2 hours, 1 minute and 5 seconds"},
      {false, 2 * kDay + 2 * kHour + 2 * kMinute + 2 * kSecond + 999,
       u"2 days, 2 hours, 2 minutes and 2 seconds"},
      // The largest tick count, just before the wrap after 49.7 days.
      {false, 0xFFFFFFFFu, u"49 days, 17 hours, 2 minutes and 47 seconds"},
      {true, kDay + kHour + kMinute + kSecond, u"1 dag, 1 timme, 1 minut och 1 sekund"},
      {true, 0, u"0 dagar, 0 timmar, 0 minuter och 0 sekunder"},
      {true, 3 * kDay + 23 * kHour + 59 * kMinute + 59 * kSecond,
       u"3 dagar, 23 timmar, 59 minuter och 59 sekunder"},
  };
  for (const Case& c : cases) {
    LanguageGuard language(c.swedish);
    FakeFacts facts;
    facts.Tick = c.tick;
    EXPECT_EQ(Show(ValueOf(SystemSnapshotTextFrom(facts), u"Speakable OS UpTime = ")),
              Show(c.words))
        << c.tick;
  }
}

TEST(SnapshotText, PlatformReadingsHaveTheFixedShape) {
  const TText text = SystemSnapshotText();
  ASSERT_GE(text.size(), 2u);
  EXPECT_NE(text.substr(text.size() - 2), kCrLf);
  EXPECT_NE(text.find(u"\r\nUserName @ ComputerName = "), TText::npos);
  EXPECT_NE(ValueOf(text, u"Speakable OS UpTime = "), u"<missing>");
  // 20 fields, each behind its own CR LF.
  std::size_t lineBreaks = 0;
  for (std::size_t at = text.find(kCrLf); at != TText::npos; at = text.find(kCrLf, at + 2)) {
    ++lineBreaks;
  }
  // A lower bound, as each drive line of the machine adds line breaks of its own.
  EXPECT_GE(lineBreaks, 20u);
}

// ---- Snapshot bytes --------------------------------------------------------

// Each of the 32 values follows from the fixed readings: the framed text first
// and last, then the 15 items plain and framed by X and complemented.
TEST(SnapshotBytes, ValuesFromFixedReadings) {
  LanguageGuard english(false);
  FakeFacts facts;
  // Leaves kFixtureFields as the whole text, so the expected bytes can be computed from it alone.
  facts.HasFixedDriveC = false;
  const TText text = Grouped(kFixtureFields);

  std::vector<TText> fieldLines;  // fieldLines[n - 1] is field n
  // Starts at 2 to step over the CR LF of field 1; otherwise an empty line would come first and
  // shift every number.
  for (std::size_t start = 2; start < text.size();) {
    std::size_t end = text.find(kCrLf, start);
    if (end == TText::npos) end = text.size();
    fieldLines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // The item numbers below reach 20, so a shorter list would be read past its end.
  ASSERT_EQ(fieldLines.size(), 20u);

  uint8_t bytes[SnapshotByteCount];
  SystemSnapshotBytesFrom(facts, bytes);

  // The text brings its own leading CR LF, so two of them follow the first dollar sign.
  const uint32_t framed = TextCrc32(u"$" + kCrLf + text + kCrLf + u"$");
  EXPECT_EQ(LoadLE32(bytes), framed);
  EXPECT_EQ(LoadLE32(bytes + 124), framed);
  // Field numbers counted from 1. Left out are 2, 5, 6, 7 and 13: the file title, the three
  // directories and the OS name.
  const int items[15] = {1, 3, 4, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20};
  for (int k = 1; k <= 15; ++k) {
    const TText& line = fieldLines[items[k - 1] - 1];
    // Value k holds the plain item and value 15 + k the framed one: for k = 4 this is field 8, the
    // LCID line, at bytes 16 and 76.
    EXPECT_EQ(LoadLE32(bytes + 4 * k), TextCrc32(kCrLf + line + kCrLf)) << Show(line);
    EXPECT_EQ(LoadLE32(bytes + 4 * (15 + k)), ~TextCrc32(u"X" + kCrLf + line + kCrLf + u"X"))
        << Show(line);
  }
}

TEST(SnapshotBytes, PlatformBytesBeginAndEndAlike) {
  uint8_t bytes[SnapshotByteCount + 1];
  bytes[SnapshotByteCount] = 0xA5;  // must stay untouched
  SystemSnapshotBytes(bytes);
  EXPECT_EQ(LoadLE32(bytes), LoadLE32(bytes + SnapshotByteCount - 4));
  EXPECT_EQ(bytes[SnapshotByteCount], 0xA5);
}

// ---- Checksum --------------------------------------------------------------

TEST(TextCrc32, KnownValues) {
  struct Case {
    TText text;
    uint32_t crc;
  };
  // The register starts with all bits set and is inverted at the end, so the empty text gives 0.
  // For the byte 0xFF the index is 0xFF ^ 0xFF = 0 and the table word 0, which leaves 0x00FFFFFF,
  // inverted 0xFF000000. The zero text is built by count, since a literal would end at its zero.
  const Case cases[] = {
      {u"", 0},
      {u"123456789", 0xCBF43926u},  // the CRC-32 check value
      {u"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {u"A", 0xD3D99E8Bu},
      {u"\u0141", 0xD3D99E8Bu},  // only the low byte 0x41 counts
      {u"x\u0141y", 0x65185726u},
      // A single 0xFF byte reaches the table's first word, a 0x00 byte its last.
      {u"\u00FF", 0xFF000000u},
      {TText(1, u'\0'), 0xD202EF8Du},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextCrc32(c.text), c.crc) << Show(c.text);
  }
}

}  // namespace
