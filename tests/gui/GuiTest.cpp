/*
 * Runs a real program through its window, one test at a time, and checks the message boxes it
 * shows. PrepareGuiRun resets the folders, settings and DPI once; after that Start or StartEach
 * launches the program and sets up the window driver that the other methods reach through
 * Window(). A command is driven as a row: fill in the fields, click, match each box in turn with
 * NextBoxes, then wait with WaitCommandEnd before touching the fields again. Boxes travel as
 * "caption|text" strings, and both the comparison and the choice of a harmless answer rest on that
 * form. Stop ends the program, keeps its exit code and turns a hang into a test failure.
 */
#include "GuiTest.h"

#include <shlobj.h>

#include <regex>

#include "ScreenCapture.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "UnixCommands.h"
#include "Utf8.h"

const char kSignature[] = "$$-EN-$$";
// The order matters: Item() counts along the bars, and EncryptFile expects the weak-cipher warning
// from index 2 on.
const char kItems[] =
    "AES 128-bit (CBC)|AES 256-bit (CBC)|Blowfish 128-bit (CBC)|Blowfish 256-bit (CBC)|"
    "Blowfish 384-bit (CBC)";
const char kEnglishCaption[] = "Sealwright 3.50";
const char kQuestion[] = "Confirm|Continue?";
const char kFinalQuestion[] =
    "Confirm|The file is now encrypted to a temporary file. Would you like to complete the "
    "encryption and destroy the original file and replace it with the encrypted temporary file?";
const char kWrongPassword[] =
    "Error|An error occurred. Either the password is wrong or the file is damaged. Also make sure "
    "that the same algorithm and strength were used at encryption.";

const char kStopQuestion[] =
    "Confirm|The work is still going on. Would you like to stop it and close the window?\n\nThe "
    "file being worked on is left as it was; a file whose original is already being destroyed "
    "is finished first. No further file is started.";
const char kStopWorkQuestion[] =
    "Confirm|The work is still going on. Would you like to stop it?\n\nThe file being worked "
    "on is left as it was; a file whose original is already being destroyed is finished first. "
    "No further file is started.";

namespace {

const DWORD kStartTimeoutMs = 60000;
// Ending takes a Wine process well under a second alone, but several seconds
// while other work keeps both cores busy: 40 s tells a hang from a slow end.
const DWORD kEndTimeoutMs = 40000;
const DWORD kCommandEndTimeoutMs = 60000;

}  // namespace

// Cuts index leading items off a copy, then returns what stands before the next bar: Item(2) drops
// both AES items and gives "Blowfish 128-bit (CBC)". At the last item find gives npos, and npos +
// 1 wraps to 0, so erase removes nothing; an index of 5 or more therefore yields the last item
// again.
std::string Item(int index) {
  std::string items = kItems;
  for (int i = 0; i < index; ++i) items.erase(0, items.find('|') + 1);
  return items.substr(0, items.find('|'));
}

// The anchors make the whole box count, although NextBox only searches. Bar and full stop sit in
// brackets to be taken literally, and either decimal sign passes: "12.34" and "12,34" match,
// "12.3" does not.
std::string SpeedReport(const std::string& command) {
  return "^Information[|]Done! Speed for the " + command + ": [0-9]+[.,][0-9]{2} MB / second[.]$";
}

std::string WeakWarning(int item) {
  const std::string name = Item(item);
  return "Warning|\"" + name +
         "\" gives almost no protection: whoever guesses the first 8 bytes of a file can read all "
         "of it. This setting exists only to open older files; use \"AES 256-bit (CBC)\" to "
         "protect a file.\n\nEncrypt with \"" +
         name + "\" anyway?";
}

// Hands out one shared object by reference, so the paths main assigns are the ones every caller
// sees.
TGuiPaths& GuiPaths() {
  static TGuiPaths paths;
  return paths;
}

// Needs SourceProgram and Work to be set; the other paths are derived here. Throws when the
// application data folder cannot be found.
void PrepareGuiRun() {
  TGuiPaths& paths = GuiPaths();
  paths.ProgramFolder = paths.Work + L"\\Program Files";  // a blank in the path on purpose
  paths.Program = paths.ProgramFolder + L"\\Sealwright.exe";
  paths.Ini = paths.ProgramFolder + L"\\Sealwright.INI";
  wchar_t appData[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
    throw std::runtime_error("no folder for application data");
  paths.UserIniFolder = std::wstring(appData) + L"\\Sealwright";
  paths.UserIni = paths.UserIniFolder + L"\\Sealwright.INI";

  // A run that was stopped may have left the program's folder locked (see
  // TFolderLock) and the prefix at another DPI.
  if (FileExists(paths.ProgramFolder)) {
    const std::string folder = UnixPath(paths.ProgramFolder);
    // The immutable flag has to go first: while it is set, chmod is refused, and the removal
    // further down would fail too.
    RunUnix({"chattr", "-R", "-i", folder});
    RunUnix({"chmod", "-R", "u+w", folder});
  }
  if (DesktopDpi() != 96) SetDesktopDpi(96);
  // Empties the drive but keeps its root, so D: must hold nothing worth keeping.
  for (const std::wstring& name : FolderEntries(L"D:\\")) RemoveTree(L"D:\\" + name);
  RemoveTree(paths.ProgramFolder);
  RemoveTree(paths.UserIniFolder);
  RemoveTree(paths.Work + L"\\app.log");
  // Pictures of earlier failures go, so those found after a run belong to that run.
  for (const std::wstring& name : FolderEntries(paths.Work))
    if (name.rfind(L"failed-", 0) == 0) RemoveTree(paths.Work + L"\\" + name);
  MakeFolders(paths.ProgramFolder);
  CopyOneFile(paths.SourceProgram, paths.Program);
}

// Win("result/f100.txt") gives "D:\result\f100.txt".
std::string Win(const std::string& name) {
  std::string path = "D:\\" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::wstring WinPath(const std::string& name) {
  return Wide(Win(name));
}

TProbe& TGuiTest::Probe() {
  static TProbe probe;
  return probe;
}

// Every test begins without settings, so an item stored by another test
// cannot pass for the design's.
void TGuiTest::SetUp() {
  RemoveTree(GuiPaths().Ini);
  RemoveTree(GuiPaths().UserIniFolder);
}

void TGuiTest::TearDown() {
  if (HasFailure()) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which a file name cannot hold:
    // "Layout/ScreenshotTest.Window/en" becomes "Layout-ScreenshotTest.Window-en".
    for (char& c : name)
      if (c == '/') c = '-';
    try {
      // Taken before Stop, which would close the very window and boxes the picture is to show. An
      // exception is caught so that Stop still runs.
      TScreenCapture().SaveBmp(GuiPaths().Work + L"\\failed-" + Wide(name) + L".bmp");
    } catch (const std::exception& error) {
      ADD_FAILURE() << "no screenshot of the failure: " << error.what();
    }
  }
  Stop();
}

testing::AssertionResult TGuiTest::Start(const std::string& locale,
                                         const std::vector<std::string>& arguments) {
  Stop();
  try {
    program_.Start({GuiPaths().Program, GuiPaths().ProgramFolder, locale, arguments,
                    GuiPaths().Work + L"\\app.log"},
                   SW_MAIN_WINDOW_CLASS, kStartTimeoutMs);
  } catch (const std::exception& error) {
    return testing::AssertionFailure() << "start under " << locale << ": " << error.what();
  }
  window_ = std::make_unique<TWindowDriver>(program_.Window(), Probe());
  // Holds until Stop or Kill stores the real code.
  exitCode_ = STILL_ACTIVE;
  return testing::AssertionSuccess();
}

testing::AssertionResult TGuiTest::StartEach(const std::string& locale,
                                             const std::vector<std::string>& files, DWORD gapMs) {
  Stop();
  // Attach looks for the window by its class, so one left from before could be taken for the new
  // one.
  if (!TProgramUnderTest::Windows(SW_MAIN_WINDOW_CLASS).empty())
    return testing::AssertionFailure() << "a window of the program is there already";
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      // The gap lies between launches only: three files at 50 ms sleep 100 ms in all.
      if (i > 0) Sleep(gapMs);
      TProgramUnderTest::Launch({GuiPaths().Program,
                                 GuiPaths().ProgramFolder,
                                 locale,
                                 {files[i]},
                                 GuiPaths().Work + L"\\app.log"});
    }
    program_.Attach(SW_MAIN_WINDOW_CLASS, kStartTimeoutMs);
  } catch (const std::exception& error) {
    return testing::AssertionFailure()
           << "start of each file under " << locale << ": " << error.what();
  }
  window_ = std::make_unique<TWindowDriver>(program_.Window(), Probe());
  exitCode_ = STILL_ACTIVE;
  return testing::AssertionSuccess();
}

TWindowDriver& TGuiTest::Window() {
  if (!window_) throw std::runtime_error("the program is not running");
  return *window_;
}

// Does nothing when no program runs, so it may be called twice, and the exit code of the last run
// stays readable.
void TGuiTest::Stop() {
  if (!program_.Running()) return;
  std::string box = "none";
  try {
    // An open box is answered before the window is closed. Three rounds at most, so a box that
    // keeps coming back cannot hold the test forever.
    for (int i = 0; i < 3 && (box = window_->Box()) != "none"; ++i) Dismiss(box);
    window_->Close();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "closing the window: " << error.what();
  }
  if (!program_.WaitExit(kEndTimeoutMs)) {
    try {
      // Read again, as closing may have brought up a new box; its text goes into the failure
      // message.
      box = window_->Box();
    } catch (const std::exception&) {
    }
    ADD_FAILURE() << "the program did not end when its window was closed (box: " << box << ")";
    program_.Kill();
  }
  // The code is read before Release gives the process up.
  exitCode_ = program_.ExitCode();
  program_.Release();
  window_.reset();
}

void TGuiTest::Kill() {
  program_.Kill();
  exitCode_ = program_.ExitCode();
  program_.Release();
  window_.reset();
}

void TGuiTest::Dismiss(const std::string& box) {
  // A question is known by its caption alone, in English or Swedish; another language needs its
  // caption added here, or its questions get Cancel instead of No.
  const bool question = box.rfind("Confirm|", 0) == 0 || box.rfind("Bekräfta|", 0) == 0;
  Window().AnswerBox(question ? IDNO : IDCANCEL);
}

testing::AssertionResult TGuiTest::NextBox(const std::string& what, DWORD timeoutSeconds,
                                           const TExpectedBox& expected, int answer) {
  std::string box;
  try {
    box = Window().WaitBox(timeoutSeconds * 1000);
  } catch (const std::exception& error) {
    return testing::AssertionFailure() << what << ": " << error.what();
  }
  const bool matches =
      expected.Pattern ? std::regex_search(box, std::regex(expected.Text)) : box == expected.Text;
  if (!matches) {
    // Left open, the box would keep the command waiting and stand in the way of whatever the test
    // does next.
    Dismiss(box);
    return testing::AssertionFailure()
           << what << ": unexpected box\n  [" << box << "]\nexpected "
           << (expected.Pattern ? "/" : "[") << expected.Text << (expected.Pattern ? "/" : "]");
  }
  Window().AnswerBox(answer);
  return testing::AssertionSuccess();
}

std::string TGuiTest::ClickForBox(int button) {
  Window().Click(button);
  const std::string box = Window().WaitBox(20000);
  Dismiss(box);
  const testing::AssertionResult ended = WaitCommandEnd("after the box [" + box + "]");
  // Throws, because the return value is the box's text and has no room for a failure.
  if (!ended) throw std::runtime_error(ended.message());
  return box;
}

// A command that entered the busy state has ended once the file name may be
// typed again: the rest of it runs without serving messages, so a message
// sent then is answered only after the command has returned. A command that
// stopped before the busy state served none after its box.
testing::AssertionResult TGuiTest::WaitCommandEnd(const std::string& what) {
  const DWORD start = GetTickCount();
  while (!Window().Enabled(IDC_FILENAME)) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (GetTickCount() - start > kCommandEndTimeoutMs)
      return testing::AssertionFailure() << what << ": the command did not end";
    Sleep(10);
  }
  // This wait has its own limit, so the whole method can take twice kCommandEndTimeoutMs.
  if (!Window().Responds(kCommandEndTimeoutMs))
    return testing::AssertionFailure() << what << ": the window does not answer";
  return testing::AssertionSuccess();
}

void TGuiTest::FillIn(const std::string& file, const std::string& password, int item) {
  Window().SetText(IDC_FILENAME, Win(file));
  FillInPassword(password, item);
}

void TGuiTest::FillInPassword(const std::string& password, int item) {
  TWindowDriver& window = Window();
  window.SetText(IDC_PASSWORD, password);
  window.SetText(IDC_REPEAT, password);
  window.Select(IDC_ENCRYPTION, item);
}

void TGuiTest::ExpectIdle(const std::string& what) {
  TWindowDriver& w = Window();
  const std::string name = w.Text(IDC_FILENAME), password = w.Text(IDC_PASSWORD),
                    repeat = w.Text(IDC_REPEAT), status = w.Text(IDC_STATUS),
                    percent = w.Text(IDC_PERCENT);
  // Joined into one line, so a mismatch shows the whole state at once. The expected line is
  // "|||0|0|||" followed by the number of the file name control.
  EXPECT_EQ(Joined("", "", "", "0", "0", "", "", std::to_string(IDC_FILENAME)),
            Joined(name, password, repeat, Flag(w.Enabled(IDC_ENCRYPT)),
                   Flag(w.Enabled(IDC_DECRYPT)), status, percent, w.Focus()))
      << what << ": idle with empty fields (name|password|repeat|Encrypt|Decrypt|status|"
      << "percentage|focus)";
}

testing::AssertionResult TGuiTest::NextBoxes(const std::vector<TBoxStep>& steps) {
  for (const TBoxStep& step : steps) {
    testing::AssertionResult result =
        NextBox(step.What, step.TimeoutSeconds, step.Expected, step.Answer);
    if (!result) return result;
  }
  return testing::AssertionSuccess();
}

// The expected texts are English, so the program must have been started in an English locale.
testing::AssertionResult TGuiTest::EncryptFile(const std::string& what, const std::string& file,
                                               const std::string& password, int item) {
  FillIn(file, password, item);
  Window().Click(IDC_ENCRYPT);
  std::vector<TBoxStep> steps;
  // Items 0 and 1 bring three boxes, items 2 to 4 bring four, with the warning ahead of the first
  // question.
  if (item >= 2)
    steps.push_back({what + ": Blowfish warning", 20, Exactly(WeakWarning(item)), IDYES});
  steps.push_back({what + ": first question", 20, Exactly(kQuestion), IDYES});
  // The file is encrypted to a temporary one before this question appears, hence the long limit.
  steps.push_back({what + ": last question", 180, Exactly(kFinalQuestion), IDYES});
  steps.push_back({what + ": speed report", 180, Matching(SpeedReport("encryption")), IDOK});
  testing::AssertionResult result = NextBoxes(steps);
  // After an unexpected box the first failure is returned as it is, without waiting for the
  // command.
  return result ? WaitCommandEnd(what) : result;
}

// The caller names the last box, since a wrong password is a result to test as well:
// kWrongPassword exactly, or the speed report as a pattern.
testing::AssertionResult TGuiTest::DecryptFile(const std::string& what, const std::string& file,
                                               const std::string& password, int item,
                                               const TExpectedBox& result) {
  FillIn(file, password, item);
  Window().Click(IDC_DECRYPT);
  testing::AssertionResult boxes = NextBoxes({{what + ": question", 20, Exactly(kQuestion), IDYES},
                                              {what + ": result", 180, result, IDOK}});
  return boxes ? WaitCommandEnd(what) : boxes;
}
