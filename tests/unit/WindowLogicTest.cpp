// The main window's decisions that need no window: separator colours, the
// files taken from the command line and from the open dialog, the list's
// line and a batch's summary, the command button for a file, the stored
// cipher index, the captions and styles of the message boxes, and the message
// that hands a selection's files over.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "MemoryStreams.h"
#include "app/BatchTexts.h"
#include "app/FormToolz.h"
#include "app/Handover.h"
#include "app/MessageBoxes.h"
#include "app/WindowLogic.h"
#include "base/Utf8.h"
#include "platform/Language.h"

namespace {

constexpr int ButtonFaceIndex = 15;  // COLOR_BTNFACE
TColor g_buttonFace = 0;
int g_sysColorCalls = 0;

uint32_t FakeSysColor(int index) {
  ++g_sysColorCalls;
  return index == ButtonFaceIndex ? g_buttonFace : 0x00123456u;
}

std::string Ascii(const TText& text) {
  return std::string(text.begin(), text.end());
}

class LanguageGuard {
 public:
  explicit LanguageGuard(bool swedish) { SetSwedish(swedish); }
  ~LanguageGuard() { SetLanguageArguments({}); }
};

TEST(WindowColorsTest, SeparatorColorsFollowTheButtonFace) {
  struct Case {
    TColor Face, Dark, Light;
  };
  const Case cases[] = {
      // 280 is limited to 255.
      {RgbColor(240, 240, 240), RgbColor(200, 200, 200), RgbColor(255, 255, 255)},
      // Each channel on its own: red goes below 0, blue above 255.
      {RgbColor(20, 100, 250), RgbColor(0, 60, 210), RgbColor(60, 140, 255)},
  };
  for (const Case& c : cases) {
    g_buttonFace = c.Face;
    const TColor face = SystemColor(ButtonFaceIndex);
    EXPECT_EQ(DarkenColor(face, 40, FakeSysColor), c.Dark) << std::hex << c.Face;
    EXPECT_EQ(LightenColor(face, 40, FakeSysColor), c.Light) << std::hex << c.Face;
    // An RGB colour is taken as it is, without asking the system.
    g_sysColorCalls = 0;
    EXPECT_EQ(DarkenColor(c.Face, 40, FakeSysColor), c.Dark);
    EXPECT_EQ(LightenColor(c.Face, 40, FakeSysColor), c.Light);
    EXPECT_EQ(g_sysColorCalls, 0);
  }
}

TEST(WindowColorsTest, SystemColorIsResolvedByItsLowByte) {
  g_buttonFace = RgbColor(1, 2, 3);
  EXPECT_EQ(ResolveColor(SystemColor(ButtonFaceIndex), FakeSysColor), RgbColor(1, 2, 3));
  EXPECT_EQ(ResolveColor(0x80000000u | 0x100u | ButtonFaceIndex, FakeSysColor), RgbColor(1, 2, 3));
  EXPECT_EQ(ResolveColor(RgbColor(9, 8, 7), FakeSysColor), RgbColor(9, 8, 7));
}

TEST(CommandLineFileTest, TakesTheFirstExistingFileThatIsNoSwitch) {
  const std::set<TText> existing = {u"C:\\a.txt", u"C:\\b.txt", u"/ENGLISH", u"/swedish",
                                    u"/SWEDISHX"};
  const auto exists = [&](const TText& name) { return existing.count(name) != 0; };
  struct Case {
    std::vector<TText> Arguments;
    TText Expected;
  };
  const Case cases[] = {
      {{}, u""},
      {{u"/ENGLISH"}, u""},
      {{u"C:\\missing.txt"}, u""},
      {{u"C:\\a.txt"}, u"C:\\a.txt"},
      {{u"/ENGLISH", u"C:\\a.txt", u"/SWEDISH"}, u"C:\\a.txt"},
      {{u"C:\\missing.txt", u"C:\\b.txt"}, u"C:\\b.txt"},
      {{u"C:\\b.txt", u"C:\\a.txt"}, u"C:\\b.txt"},
      // A switch is never a file, in any letter case, even when a file has its name.
      {{u"/ENGLISH", u"/swedish", u"/English"}, u""},
      // Only the whole argument is a switch.
      {{u"/SWEDISHX"}, u"/SWEDISHX"},
  };
  for (const Case& c : cases) {
    const TText chosen = CommandLineFile(c.Arguments, exists);
    std::string shown;
    for (const TText& argument : c.Arguments) shown += " " + Ascii(argument);
    EXPECT_EQ(Ascii(chosen), Ascii(c.Expected)) << "arguments:" << shown;
  }
}

std::string Shown(const std::vector<TText>& names) {
  std::string shown;
  for (const TText& name : names) shown += (shown.empty() ? "" : "|") + Ascii(name);
  return shown;
}

// Every existing file once, whatever its letter case; switches and missing
// names are left out.
TEST(CommandLineFileTest, TakesEveryExistingFileOnce) {
  const std::set<TText> existing = {u"C:\\a.txt", u"C:\\A.TXT", u"C:\\b.txt"};
  const auto exists = [&](const TText& name) { return existing.count(name) != 0; };
  const std::vector<TText> arguments = {u"C:\\b.txt", u"/ENGLISH",  u"C:\\missing.txt",
                                        u"C:\\a.txt", u"C:\\A.TXT", u"C:\\b.txt"};
  EXPECT_EQ(Shown(CommandLineFiles(arguments, exists)), "C:\\b.txt|C:\\a.txt");
}

// The names without their folders, as many as fit, in both languages.
TEST(FileListLineTest, CountThenTheNamesThatFit) {
  // The folders as the system at hand writes them.
#ifdef _WIN32
  const std::vector<TText> files = {u"D:\\x\\a.txt", u"D:\\y\\b.txt", u"c.txt"};
#else
  const std::vector<TText> files = {u"/x/a.txt", u"/y/b.txt", u"c.txt"};
#endif
  LanguageGuard english(false);
  EXPECT_EQ(Ascii(FileListLine(files, 3)), "3 files: a.txt, b.txt, c.txt");
  EXPECT_EQ(FileListLine(files, 1), u"3 files: a.txt, …");
  EXPECT_EQ(FileListLine(files, 0), u"3 files: …");
  LanguageGuard swedish(true);
  EXPECT_EQ(Ascii(FileListLine(files, 3)), "3 filer: a.txt, b.txt, c.txt");
}

// Every kind of outcome in its place; the files left alone for one reason
// share a line.
const std::vector<TBatchFileReport> kBatchFiles = {
    {u"a", true, TCommandOutcome::Done, u""},
    {u"b", true, TCommandOutcome::Done, u"Flush warning."},
    {u"c", true, TCommandOutcome::Failed, u"In use."},
    {u"d", false, TCommandOutcome::NotStarted, u""},
    {u"e", true, TCommandOutcome::Refused, u"A .TMP is there."},
    {u"f", true, TCommandOutcome::Stopped, u"Stopped."},
    {u"g", true, TCommandOutcome::NotStarted, u""},
    {u"h", false, TCommandOutcome::NotStarted, u""},
    {u"i", true, TCommandOutcome::NotStarted, u""},
};

TEST(BatchSummaryTest, EachOutcomeInItsPlace) {
  struct Case {
    bool Swedish;
    const char* Expected;
  };
  const Case cases[] = {
      {false,
       "Encrypted: 2 of 9 files. Skipped: 5. Failed: 1. Stopped: 1.\nStopped at your request.\n\n"
       "Failed:\nc: In use.\n\nStopped:\nf: Stopped.\n\n"
       "Skipped:\ne: A .TMP is there.\nAlready encrypted: d, h\n"
       "Not started, left as they were: g, i\n\n"
       "Done, with a note:\nb: Flush warning."},
      {true,
       "Krypterade: 2 av 9 filer. Överhoppade: 5. Misslyckade: 1. Stoppade: 1.\n"
       "Avbrutet på din begäran.\n\n"
       "Misslyckade:\nc: In use.\n\nStoppade:\nf: Stopped.\n\n"
       "Överhoppade:\ne: A .TMP is there.\nRedan krypterade: d, h\n"
       "Inte påbörjade, lämnade som de var: g, i\n\n"
       "Klara, med en anmärkning:\nb: Flush warning."},
  };
  for (const Case& c : cases) {
    LanguageGuard language(c.Swedish);
    const TBatchSummary summary =
        BatchSummary(TCommandKind::Encrypt, kBatchFiles, TBatchEnd::Stopped);
    EXPECT_EQ(Utf8FromText(summary.Text), c.Expected);
    EXPECT_TRUE(summary.AnyFailed);
  }
}

// Why the files not started were left: the second line of the summary.
TEST(BatchSummaryTest, SaysWhyTheBatchEnded) {
  const struct {
    TBatchEnd End;
    const char* Line;
  } cases[] = {
      {TBatchEnd::Finished, ""},  // the groups follow after an empty line
      {TBatchEnd::Stopped, "Stopped at your request."},
      {TBatchEnd::FirstRejected,
       "The first file did not open with this password and setting, so no other file was tried."},
      {TBatchEnd::OutOfOpenFiles,
       "The system cannot keep more files open, so no further file was started."},
  };
  LanguageGuard english(false);
  for (const auto& c : cases) {
    const std::string text =
        Utf8FromText(BatchSummary(TCommandKind::Encrypt, kBatchFiles, c.End).Text);
    const std::size_t line = text.find('\n') + 1;
    const std::string second = text.substr(line, text.find('\n', line) - line);
    EXPECT_EQ(second, c.Line) << text;
  }
}

// The window's lines and boxes show a name's controls and direction overrides
// as escapes, in every place a name goes, whichever the language; the box's
// own line breaks stay.
TEST(BatchSummaryTest, NamesAreShownWithTheirControlsEscaped) {
  const TText override = u"gpj.\u202Eexe", title = u"t\u001B]0;x\u0007\r\nfake";
  const TText c1 = u"c1\u009B31m\u0085", iso = u"\u2066i\u2069\u200F";
  const std::vector<TBatchFileReport> files = {
      {override, true, TCommandOutcome::Failed, u"In use."},
      {title, true, TCommandOutcome::Done, u"Note."},
      {c1, false, TCommandOutcome::NotStarted, u""},
      {iso, true, TCommandOutcome::NotStarted, u""},
  };
  const struct {
    bool Swedish;
    const char* List;
    const char* Summary;
  } cases[] = {
      {false,
       "4 files: gpj.\\u202Eexe, t\\e]0;x\\a\\r\\nfake, c1\\u009B31m\\u0085, "
       "\\u2066i\\u2069\\u200F",
       "Encrypted: 1 of 4 files. Skipped: 2. Failed: 1.\n\nFailed:\ngpj.\\u202Eexe: In use.\n\n"
       "Skipped:\nAlready encrypted: c1\\u009B31m\\u0085\n"
       "Not started, left as they were: \\u2066i\\u2069\\u200F\n\n"
       "Done, with a note:\nt\\e]0;x\\a\\r\\nfake: Note."},
      {true,
       "4 filer: gpj.\\u202Eexe, t\\e]0;x\\a\\r\\nfake, c1\\u009B31m\\u0085, "
       "\\u2066i\\u2069\\u200F",
       "Krypterade: 1 av 4 filer. Överhoppade: 2. Misslyckade: 1.\n\nMisslyckade:\n"
       "gpj.\\u202Eexe: In use.\n\nÖverhoppade:\nRedan krypterade: c1\\u009B31m\\u0085\n"
       "Inte påbörjade, lämnade som de var: \\u2066i\\u2069\\u200F\n\n"
       "Klara, med en anmärkning:\nt\\e]0;x\\a\\r\\nfake: Note."},
  };
  std::vector<TText> names;
  for (const TBatchFileReport& file : files) names.push_back(file.Name);
  for (const auto& c : cases) {
    LanguageGuard language(c.Swedish);
    EXPECT_EQ(Utf8FromText(FileListLine(names, names.size())), c.List);
    EXPECT_EQ(Utf8FromText(BatchSummary(TCommandKind::Encrypt, files, TBatchEnd::Finished).Text),
              c.Summary);
  }
}

// A file gone since it was listed is said to be gone, whichever kind the
// command wants, not taken for a file of the other kind.
TEST(BatchSummaryTest, AFileNoLongerThereIsSaidToBeGone) {
  const std::vector<TBatchFileReport> files = {
      {u"a", true, TCommandOutcome::Done, u""},
      {u"b", false, TCommandOutcome::NotStarted, u"", true},
      {u"c", false, TCommandOutcome::NotStarted, u""},
  };
  const struct {
    bool Swedish;
    TCommandKind Kind;
    const char* Summary;
  } cases[] = {
      {false, TCommandKind::Encrypt,
       "Encrypted: 1 of 3 files. Skipped: 2. Failed: 0.\n\nSkipped:\nAlready encrypted: c\n"
       "No longer there: b"},
      {false, TCommandKind::Decrypt,
       "Decrypted: 1 of 3 files. Skipped: 2. Failed: 0.\n\nSkipped:\nNot encrypted: c\n"
       "No longer there: b"},
      {true, TCommandKind::Encrypt,
       "Krypterade: 1 av 3 filer. Överhoppade: 2. Misslyckade: 0.\n\nÖverhoppade:\n"
       "Redan krypterade: c\nFinns inte längre: b"},
  };
  for (const auto& c : cases) {
    LanguageGuard language(c.Swedish);
    EXPECT_EQ(Utf8FromText(BatchSummary(c.Kind, files, TBatchEnd::Finished).Text), c.Summary);
  }
}

// The result's rows: every file in the list's order with its name and folder
// apart, what became of it, and its messages on one line; the counts are the
// summary's head.
TEST(BatchReportTest, ARowPerFileWithWhatHappened) {
  std::vector<TBatchFileReport> files = kBatchFiles;
  files.push_back({u"j", false, TCommandOutcome::NotStarted, u"", true});
  files.push_back({u"k", true, TCommandOutcome::Rejected, u"Wrong password.\n\nTry again.\t!"});
  for (TBatchFileReport& file : files) file.Name = u"/d/docs/" + file.Name + u".txt";
  const struct {
    bool Swedish;
    TCommandKind Kind;
    const char* Counts;
    const char* Rows;
  } cases[] = {
      {false, TCommandKind::Encrypt,
       "Encrypted: 2 of 11 files. Skipped: 6. Failed: 2. Stopped: 1.\nStopped at your request.",
       "a.txt|/d/docs/|Encrypted|\n"
       "b.txt|/d/docs/|Encrypted|Flush warning.\n"
       "c.txt|/d/docs/|Failed|In use.\n"
       "d.txt|/d/docs/|Already encrypted|\n"
       "e.txt|/d/docs/|Skipped|A .TMP is there.\n"
       "f.txt|/d/docs/|Stopped|Stopped.\n"
       "g.txt|/d/docs/|Not started, left as it was|\n"
       "h.txt|/d/docs/|Already encrypted|\n"
       "i.txt|/d/docs/|Not started, left as it was|\n"
       "j.txt|/d/docs/|No longer there|\n"
       "k.txt|/d/docs/|Failed|Wrong password. Try again. !\n"},
      {true, TCommandKind::Decrypt,
       "Dekrypterade: 2 av 11 filer. Överhoppade: 6. Misslyckade: 2. Stoppade: 1.\n"
       "Avbrutet på din begäran.",
       "a.txt|/d/docs/|Dekrypterad|\n"
       "b.txt|/d/docs/|Dekrypterad|Flush warning.\n"
       "c.txt|/d/docs/|Misslyckades|In use.\n"
       "d.txt|/d/docs/|Inte krypterad|\n"
       "e.txt|/d/docs/|Överhoppad|A .TMP is there.\n"
       "f.txt|/d/docs/|Stoppad|Stopped.\n"
       "g.txt|/d/docs/|Inte påbörjad, lämnad som den var|\n"
       "h.txt|/d/docs/|Inte krypterad|\n"
       "i.txt|/d/docs/|Inte påbörjad, lämnad som den var|\n"
       "j.txt|/d/docs/|Finns inte längre|\n"
       "k.txt|/d/docs/|Misslyckades|Wrong password. Try again. !\n"},
  };
  for (const auto& c : cases) {
    LanguageGuard language(c.Swedish);
    const TBatchReport report = BatchReport(c.Kind, files, TBatchEnd::Stopped);
    EXPECT_EQ(Utf8FromText(report.Counts), c.Counts);
    std::string rows;
    for (const TBatchReportRow& row : report.Rows)
      rows += Utf8FromText(row.Name + u"|" + row.Folder + u"|" + row.Result + u"|" + row.Messages +
                           u"\n");
    EXPECT_EQ(rows, c.Rows);
    EXPECT_TRUE(report.AnyFailed);
  }
  LanguageGuard english(false);
  EXPECT_FALSE(
      BatchReport(TCommandKind::Encrypt, {kBatchFiles[0], kBatchFiles[3]}, TBatchEnd::Finished)
          .AnyFailed);
}

// The copied report: the counts, an empty line, the titles, a line per row,
// cells apart by tabs; a name's controls stay escaped, so no name breaks a
// line or a cell.
TEST(BatchReportTest, CopiedAsLinesOfTabSeparatedCells) {
  const std::vector<TBatchFileReport> files = {
      {u"/d/a.txt", true, TCommandOutcome::Done, u""},
      {u"/d/x/b\t\r\nc.txt", true, TCommandOutcome::Failed, u"In use."},
  };
  LanguageGuard english(false);
  EXPECT_EQ(Utf8FromText(BatchReportText(
                BatchReport(TCommandKind::Encrypt, files, TBatchEnd::FirstRejected))),
            "Encrypted: 1 of 2 files. Skipped: 0. Failed: 1.\r\n"
            "The first file did not open with this password and setting, so no other file was "
            "tried.\r\n\r\n"
            "Name\tFolder\tWhat happened\tWhere its data is\r\n"
            "a.txt\t/d/\tEncrypted\t\r\n"
            "b\\t\\r\\nc.txt\t/d/x/\tFailed\tIn use.\r\n");
}

TEST(OpenDialogNamesTest, OneFullNameOrTheFolderAndEachName) {
  using namespace std::string_literals;
  struct Case {
    TText Buffer;
    const char* Expected;
  };
  const Case cases[] = {
      {u"C:\\docs\\a.txt\0\0"s, "C:\\docs\\a.txt"},
      {u"C:\\docs\0a.txt\0b.txt\0\0"s, "C:\\docs\\a.txt|C:\\docs\\b.txt"},
      // A drive's root already ends with its separator.
      {u"C:\\\0a.txt\0b.txt\0\0"s, "C:\\a.txt|C:\\b.txt"},
      {u"\0\0"s, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(OpenDialogNames(c.Buffer)), c.Expected);
}

TEST(HandoverTest, NamesAndStartTimeComeThrough) {
  const std::vector<TText> names = {u"D:\\a.txt", u"D:\\Ωμέγα\\b.txt"};
  uint32_t start = 0;
  std::vector<TText> received;
  ASSERT_TRUE(DecodeHandover(EncodeHandover(0xFEDC1234u, names), start, received));
  EXPECT_EQ(start, 0xFEDC1234u);
  EXPECT_TRUE(received == names);
}

TEST(HandoverTest, OtherMessagesAreRefused) {
  using namespace std::string_literals;
  uint32_t start = 0;
  std::vector<TText> names;
  for (const TText& message : {TText(), u"\1\2"s, u"\1\2a.txt"s, u"\1\2a.txt\0\0"s})
    EXPECT_FALSE(DecodeHandover(message, start, names)) << message.size() << " units";
}

// Within the moment around the latest process of the burst, also across the
// wrap of the tick count; the burst's latest time moves with each process.
TEST(HandoverTest, BurstIsAChainOfMoments) {
  EXPECT_TRUE(JoinsBurst(1000, 1000));
  EXPECT_TRUE(JoinsBurst(1000, 1000 + BurstMs));
  EXPECT_FALSE(JoinsBurst(1000, 1001 + BurstMs));
  EXPECT_TRUE(JoinsBurst(0xFFFFFF00u, 0x100u));
  EXPECT_TRUE(JoinsBurst(1000 + BurstMs, 1000)) << "made a little before, arrived after";
  EXPECT_FALSE(JoinsBurst(1001 + BurstMs, 1000));

  // Thirty processes made 300 ms apart: each joins, as the latest time moves on.
  uint32_t latest = 0xFFFFF000u;
  for (uint32_t i = 1; i < 30; ++i) {
    const uint32_t start = 0xFFFFF000u + 300 * i;
    EXPECT_TRUE(JoinsBurst(latest, start)) << i;
    latest = LaterStart(latest, start);
    EXPECT_EQ(latest, start);
  }
  EXPECT_EQ(LaterStart(latest, latest - 5), latest);
  EXPECT_FALSE(JoinsBurst(latest, latest + BurstMs + 1));
}

TEST(CommandButtonTest, FileSignatureChoosesTheButton) {
  TMemoryFileSystem fs;
  fs.Put(u"enc", {'$', '$', '-', 'E', 'N', '-', '$', '$', 1, 2, 3});
  fs.Put(u"exact", {'$', '$', '-', 'E', 'N', '-', '$', '$'});
  fs.Put(u"lower", {'$', '$', '-', 'e', 'n', '-', '$', '$', 1});
  fs.Put(u"short", {'$', '$', '-', 'E', 'N', '-', '$'});
  fs.Put(u"empty", {});
  fs.Put(u"locked", {'$', '$', '-', 'E', 'N', '-', '$', '$'});
  fs.Locked.insert(u"locked");
  struct Case {
    const char16_t* Name;
    TCommandButton Expected;
  };
  const Case cases[] = {
      {u"enc", TCommandButton::Decrypt},
      {u"exact", TCommandButton::Decrypt},
      {u"lower", TCommandButton::Encrypt},
      {u"short", TCommandButton::Encrypt},
      {u"empty", TCommandButton::Encrypt},
      // Unreadable counts as not encrypted; the command reports the failure.
      {u"locked", TCommandButton::Encrypt},
      {u"missing", TCommandButton::None},
      {u"", TCommandButton::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseCommandButton(fs, c.Name), c.Expected) << Ascii(c.Name);
}

TEST(CipherSettingTest, IndexOutsideTheListFallsBackToTheDefault) {
  const std::pair<int32_t, int> cases[] = {{0, 0},  {1, 1},       {4, 4},      {5, 1},
                                           {-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
  for (const auto& c : cases) EXPECT_EQ(CipherIndexFromSetting(c.first), c.second) << c.first;
}

TEST(PercentTextTest, DigitsBlankPercent) {
  EXPECT_TRUE(PercentText(0) == u"0 %");
  EXPECT_TRUE(PercentText(42) == u"42 %");
  EXPECT_TRUE(PercentText(100) == u"100 %");
}

// Only the Blowfish items warn; the warning names the item and the setting to
// use instead, in the interface language.
TEST(WeakCipherWarningTest, BlowfishItemsAloneAreWarnedAbout) {
  const char16_t* const blowfish[] = {u"\"Blowfish 128-bit (CBC)\"", u"\"Blowfish 256-bit (CBC)\"",
                                      u"\"Blowfish 384-bit (CBC)\""};
  for (bool swedish : {true, false}) {
    LanguageGuard language(swedish);
    for (int index : {-1, 0, 1, 5}) EXPECT_TRUE(WeakCipherWarning(index).empty()) << index;
    for (int index = 2; index <= 4; ++index) {
      const TText warning = WeakCipherWarning(index);
      EXPECT_NE(warning.find(blowfish[index - 2]), TText::npos) << index;
      EXPECT_NE(warning.find(u"\"AES 256-bit (CBC)\""), TText::npos) << index;
      EXPECT_NE(warning.find(swedish ? u"nästan inget skydd" : u"almost no protection"),
                TText::npos);
    }
  }
}

TEST(MessageBoxTest, StylesAreIconAndButtonsOnly) {
  EXPECT_EQ(BoxStyle(TBoxKind::Info), 0x40u);
  EXPECT_EQ(BoxStyle(TBoxKind::Error), 0x10u);
  EXPECT_EQ(BoxStyle(TBoxKind::About), 0x40u);
  EXPECT_EQ(BoxStyle(TBoxKind::Confirm), 0x24u);
  // Warning icon, Yes/No, and No is the default: Enter must not pick the risk.
  EXPECT_EQ(BoxStyle(TBoxKind::Warning), 0x134u);
}

TEST(MessageBoxTest, EmptyCaptionAndQuestionGetDefaultsInTheLanguage) {
  struct Case {
    TBoxKind Kind;
    const char16_t *Swedish, *English;
  };
  const Case cases[] = {
      {TBoxKind::Info, u"Information", u"Information"},
      {TBoxKind::Error, u"Fel", u"Error"},
      {TBoxKind::About, u"Om...", u"About..."},
      {TBoxKind::Confirm, u"Bekräfta", u"Confirm"},
      {TBoxKind::Warning, u"Varning", u"Warning"},
  };
  for (bool swedish : {true, false}) {
    LanguageGuard language(swedish);
    for (const Case& c : cases) {
      EXPECT_TRUE(BoxCaption(c.Kind, u"") == (swedish ? c.Swedish : c.English));
      EXPECT_TRUE(BoxCaption(c.Kind, u"Egen") == u"Egen");
    }
    EXPECT_TRUE(BoxText(TBoxKind::Confirm, u"") == (swedish ? u"Fortsätta?" : u"Continue?"));
    // Only the question has a default, and no text is translated.
    EXPECT_TRUE(BoxText(TBoxKind::Error, u"") == u"");
    EXPECT_TRUE(BoxText(TBoxKind::Error, u"Passwords do not match.") == u"Passwords do not match.");
    EXPECT_TRUE(BoxText(TBoxKind::Confirm, u"Vill du?") == u"Vill du?");
  }
}

}  // namespace
