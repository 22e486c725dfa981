// The fixture of the window's tests: the real Sealwright.exe, copied into a
// folder of its own with a blank in its name, started under Wine in the
// locale a test asks for and driven through its window. The user's files are
// on drive D: of the prefix, a folder of the work folder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "Probe.h"
#include "ProgramUnderTest.h"
#include "WindowDriver.h"

struct TGuiPaths {
  std::wstring SourceProgram;  // as the build made it
  std::wstring Work;
  std::wstring ProgramFolder;  // Work\Program Files
  std::wstring Program;        // the copy under test
  std::wstring Ini;            // the settings file beside the program
  std::wstring UserIniFolder;  // the user's own settings folder
  std::wstring UserIni;
};
// Set once by main before the tests run.
TGuiPaths& GuiPaths();

// Makes the work folder ready: the program's folder with a fresh copy of the
// program, no user's files, no settings, the prefix at 96 DPI.
void PrepareGuiRun();

// A file on drive D: as the program sees it ("/" may separate folders).
std::string Win(const std::string& name);
std::wstring WinPath(const std::string& name);

// The start of every encrypted file.
extern const char kSignature[];
// The cipher items of the list, in order, and one of them.
extern const char kItems[];
std::string Item(int index);
extern const char kEnglishCaption[];

// The boxes of a command, as "caption|text".
extern const char kQuestion[];
extern const char kFinalQuestion[];
extern const char kWrongPassword[];
// Closing the window while a command runs.
extern const char kStopQuestion[];
// Esc while a command runs.
extern const char kStopWorkQuestion[];
// The report after a command ("encryption" or "decryption"): a regular expression.
std::string SpeedReport(const std::string& command);
// The warning before encrypting with a Blowfish item, in English.
std::string WeakWarning(int item);

// What the next box must be: its exact line, or a regular expression.
struct TExpectedBox {
  std::string Text;
  bool Pattern;
};
inline TExpectedBox Exactly(const std::string& text) {
  return {text, false};
}
inline TExpectedBox Matching(const std::string& pattern) {
  return {pattern, true};
}

class TGuiTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program with LC_ALL set to `locale`.
  testing::AssertionResult Start(const std::string& locale,
                                 const std::vector<std::string>& arguments = {});
  // Starts the program once per file, `gapMs` apart, as Explorer starts it
  // for a selection, and takes the window that shows.
  testing::AssertionResult StartEach(const std::string& locale,
                                     const std::vector<std::string>& files, DWORD gapMs);
  // Closes the window (after any box a failed check left open) and waits for
  // the program to end; one that does not end is a failure and is killed.
  void Stop();
  // Ends the program at once.
  void Kill();
  bool Running() const { return program_.Running(); }
  DWORD ExitCode() const { return exitCode_; }
  TProgramUnderTest& Program() { return program_; }
  TWindowDriver& Window();

  // Waits for the next box and answers it when it is the one expected;
  // another box is a failure and is dismissed.
  testing::AssertionResult NextBox(const std::string& what, DWORD timeoutSeconds,
                                   const TExpectedBox& expected, int answer);
  // The box that a click on the button brings, answered so nothing follows
  // (No to a question, Cancel otherwise).
  std::string ClickForBox(int button);
  // Boxes one after the other; the first that is not as expected ends the row.
  struct TBoxStep {
    std::string What;
    DWORD TimeoutSeconds;
    TExpectedBox Expected;
    int Answer;
  };
  testing::AssertionResult NextBoxes(const std::vector<TBoxStep>& steps);
  void Dismiss(const std::string& box);

  // Waits until the command that the last box belonged to has returned. A
  // command may serve messages while it tidies up after its last box, so a
  // text set meanwhile could be cleared by its end.
  testing::AssertionResult WaitCommandEnd(const std::string& what);

  void FillIn(const std::string& file, const std::string& password, int item);
  // The password twice and the item, for the files the window holds.
  void FillInPassword(const std::string& password, int item);
  // The state after a command that passed its question: empty fields and
  // lines, both buttons off, the focus in the file name.
  void ExpectIdle(const std::string& what);
  testing::AssertionResult EncryptFile(const std::string& what, const std::string& file,
                                       const std::string& password, int item);
  testing::AssertionResult DecryptFile(const std::string& what, const std::string& file,
                                       const std::string& password, int item,
                                       const TExpectedBox& result);

  // One for the test program: its hook library and its reply window.
  TProbe& Probe();

 private:
  TProgramUnderTest program_;
  std::unique_ptr<TWindowDriver> window_;
  DWORD exitCode_ = STILL_ACTIVE;
};

// Joins values with "|" for one comparison that shows them all.
template <typename... TValues>
std::string Joined(const TValues&... values) {
  std::string out;
  bool first = true;
  ((out += (first ? "" : "|") + std::string(values), first = false), ...);
  return out;
}
inline std::string Flag(bool value) {
  return value ? "1" : "0";
}
