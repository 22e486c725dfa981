// Several files in one window: how they arrive (arguments, a drop, one
// process per file as Explorer starts them), the button rule per file, one
// password and one pair of questions for all, and the result that says
// what happened to each file: in use, a wrong password, stopped by closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "GuiTest.h"
#include "ScreenCapture.h"
#include "TestFiles.h"
#include "Utf8.h"
#include "platform/WinOwners_win.h"

namespace {

// "3 files" as the window counts them.
std::string Files(size_t n) {
  return std::to_string(n) + (n == 1 ? " file" : " files");
}

std::string BatchQuestion(const std::string& done, size_t count, size_t skipped = 0) {
  return "Confirm|" + Files(count) + " will be " + done + "." +
         (skipped ? " " + Files(skipped) + " of the list will be skipped." : "") + "\n\nContinue?";
}

std::string BatchFinalQuestion(size_t count) {
  return "Confirm|The first file is now encrypted to a temporary file; the others follow one "
         "after the other. Would you like to complete the encryption of " +
         Files(count) +
         " and destroy each original file and replace it with its encrypted temporary file?";
}

// The first line of the result.
std::string Counts(const std::string& done, size_t ok, size_t total, size_t skipped,
                   size_t failed) {
  return done + ": " + std::to_string(ok) + " of " + Files(total) +
         ". Skipped: " + std::to_string(skipped) + ". Failed: " + std::to_string(failed) + ".";
}

// The batch's result as the driver reads it: its icon, the counts (with why
// it ended), then a row per file as its Copy gives them.
std::string Result(const std::string& icon, const std::string& counts,
                   const std::vector<std::string>& rows) {
  std::string text =
      "Result " + icon + "|" + counts + "\n\nName\tFolder\tWhat happened\tWhere its data is\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// One file's row: its name and folder, what happened, what its command said.
std::string Row(const std::string& file, const std::string& happened,
                const std::string& messages = "") {
  const std::string path = Win(file);
  const size_t cut = path.rfind('\\') + 1;
  return path.substr(cut) + "\t" + path.substr(0, cut) + "\t" + happened + "\t" + messages;
}

std::string InUse(const std::string& file) {
  return "The file \"" + Win(file) +
         "\" is in use by another program. Close that program and try again. ";
}

// The files a test works on, each with its content.
struct TFileSet {
  std::vector<std::string> Names;  // below D:, "/" between folders
  std::vector<std::string> Contents;

  TFileSet(const std::string& folder, const std::vector<std::string>& names, size_t size) {
    MakeFolders(WinPath(folder));
    for (const std::string& name : names) {
      Names.push_back(folder + "/" + name);
      Contents.push_back(RandomBytes(size));
      WriteFileBytes(WinPath(Names.back()), Contents.back());
    }
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const std::string& name : Names) paths.push_back(Win(name));
    return paths;
  }
  // Every file with the same result, in the window's order (by name, whatever the case).
  std::vector<std::string> Rows(const std::string& happened) const {
    std::vector<std::string> sorted = Names, rows;
    const auto upper = [](std::string name) {
      for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
      return name;
    };
    std::sort(sorted.begin(), sorted.end(),
              [&](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    for (const std::string& name : sorted) rows.push_back(Row(name, happened));
    return rows;
  }
  bool Unchanged(size_t i) const { return ReadFileBytes(WinPath(Names[i])) == Contents[i]; }
  bool Encrypted(size_t i) const {
    return ReadFileBytes(WinPath(Names[i])).substr(0, 8) == kSignature;
  }
  // The folder holds the files and nothing else: no temporary file stayed.
  bool Alone() const {
    const std::string& first = Names.front();
    const std::wstring folder = WinPath(first.substr(0, first.rfind('/')));
    return FolderEntries(folder).size() == Names.size();
  }
};

}  // namespace

class BatchTest : public TGuiTest {
 protected:
  // The list line, whether the box can be typed in, the buttons, the focus.
  std::string ListState() {
    TWindowDriver& w = Window();
    const std::string line = w.Text(IDC_FILENAME);
    return Joined(line, Flag((w.Style(IDC_FILENAME) & ES_READONLY) != 0),
                  Flag(w.Enabled(IDC_ENCRYPT)), Flag(w.Enabled(IDC_DECRYPT)), w.DefaultButton(),
                  w.Focus());
  }

  // The whole encryption of the files the window holds.
  testing::AssertionResult EncryptAll(const std::string& what, const TFileSet& files) {
    const size_t count = files.Names.size();
    FillInPassword("pw-batch", 1);
    Window().Click(IDC_ENCRYPT);
    testing::AssertionResult boxes =
        NextBoxes({{what + ": question", 20, Exactly(BatchQuestion("encrypted", count)), IDYES},
                   {what + ": last question", 180, Exactly(BatchFinalQuestion(count)), IDYES},
                   {what + ": result", 180,
                    Exactly(Result("information", Counts("Encrypted", count, count, 0, 0),
                                   files.Rows("Encrypted"))),
                    IDOK}});
    return boxes ? WaitCommandEnd(what) : boxes;
  }

  // Three files encrypted on one processor, one at a time, both questions
  // answered Yes, until the second file has begun.
  testing::AssertionResult EncryptUntilSecondFile(const TFileSet& files, const std::string& what) {
    testing::AssertionResult started = Start("en_US.UTF-8", files.Paths());
    if (!started) return started;
    if (!Program().KeepToProcessors(1)) return testing::AssertionFailure() << "one processor";
    FillInPassword("pw-stop", 1);
    Window().Click(IDC_ENCRYPT);
    testing::AssertionResult boxes =
        NextBoxes({{what + ": question", 20, Exactly(BatchQuestion("encrypted", 3)), IDYES},
                   {what + ": last question", 180, Exactly(BatchFinalQuestion(3)), IDYES}});
    if (!boxes) return boxes;
    for (const DWORD begun = GetTickCount();
         Window().Text(IDC_PERCENT).rfind("File 2 of 3", 0) != 0; Sleep(5))
      if (GetTickCount() - begun > 180000)
        return testing::AssertionFailure() << what << ": the second file did not begin";
    return testing::AssertionSuccess();
  }
};

namespace {

// The result of three files stopped during the second.
std::string StoppedAtTheSecond(const TFileSet& files) {
  return Result("information",
                Counts("Encrypted", 1, 3, 1, 0) + " Stopped: 1.\nStopped at your request.",
                {Row(files.Names[0], "Encrypted"),
                 Row(files.Names[1], "Stopped", "Stopped. The file is unchanged."),
                 Row(files.Names[2], "Not started, left as it was")});
}

}  // namespace

enum class TArrival { Arguments, Drop, Explorer };

struct TArrivalCase {
  const char* Name;
  TArrival Way;
};

class BatchArrivalTest : public BatchTest, public testing::WithParamInterface<TArrivalCase> {};

// However three files arrive, one window holds them, and one batch encrypts
// all three.
TEST_P(BatchArrivalTest, ThreeFilesOneWindow) {
  const TFileSet files("arrive", {"c.txt", "a.txt", "b.txt"}, 5000);
  const std::string line = "3 files: a.txt, b.txt, c.txt";
  switch (GetParam().Way) {
    case TArrival::Arguments: ASSERT_TRUE(Start("en_US.UTF-8", files.Paths())); break;
    case TArrival::Drop:
      ASSERT_TRUE(Start("en_US.UTF-8"));
      Window().Drop(files.Paths());
      break;
    case TArrival::Explorer: ASSERT_TRUE(StartEach("en_US.UTF-8", files.Paths(), 150)); break;
  }
  ASSERT_TRUE(Window().WaitText(IDC_FILENAME, line, 20000))
      << "the list did not show; the box reads: " << Window().Text(IDC_FILENAME);
  ASSERT_TRUE(Window().Responds(10000));
  EXPECT_EQ(Joined(line, "1", "1", "0", std::to_string(IDC_ENCRYPT), std::to_string(IDC_PASSWORD)),
            ListState())
      << "list|read-only|Encrypt|Decrypt|default button|focus";
  EXPECT_EQ(1u, TProgramUnderTest::Windows(SW_MAIN_WINDOW_CLASS).size()) << "one window";

  ASSERT_TRUE(EncryptAll("three files", files));
  ExpectIdle("after the batch");
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(files.Encrypted(i)) << files.Names[i];
  EXPECT_TRUE(files.Alone()) << "no temporary file stayed";
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchArrivalTest,
                         testing::Values(TArrivalCase{"Arguments", TArrival::Arguments},
                                         TArrivalCase{"Drop", TArrival::Drop},
                                         TArrivalCase{"Explorer", TArrival::Explorer}),
                         [](const testing::TestParamInfo<TArrivalCase>& param) {
                           return std::string(param.param.Name);
                         });

// An Explorer selection of 30 files: 30 processes in a burst give one window
// with the 30 files; one password and two answers encrypt them all, and a
// second selection of them decrypts them all with one answer.
TEST_F(BatchTest, ThirtyProcessesInABurstGiveOneWindow) {
  std::vector<std::string> names;
  for (int i = 10; i < 40; ++i) names.push_back("f" + std::to_string(i) + ".txt");
  const TFileSet files("burst", names, 300);
  for (const bool encrypt : {true, false}) {
    const std::string what = encrypt ? "encrypt thirty files" : "decrypt thirty files";
    ASSERT_TRUE(StartEach("en_US.UTF-8", files.Paths(), 0)) << what;
    ASSERT_TRUE(Window().WaitTextPrefix(IDC_FILENAME, "30 files: f10.txt, f11.txt", 60000))
        << what << ": the box reads: " << Window().Text(IDC_FILENAME);
    ASSERT_TRUE(Window().Responds(10000));
    EXPECT_EQ(1u, TProgramUnderTest::Windows(SW_MAIN_WINDOW_CLASS).size())
        << what << ": one window";
    if (encrypt) {
      ASSERT_TRUE(EncryptAll(what, files));
    } else {
      FillInPassword("pw-batch", 1);
      Window().Click(IDC_DECRYPT);
      ASSERT_TRUE(
          NextBoxes({{what + ": question", 20, Exactly(BatchQuestion("decrypted", 30)), IDYES},
                     {what + ": result", 180,
                      Exactly(Result("information", Counts("Decrypted", 30, 30, 0, 0),
                                     files.Rows("Decrypted"))),
                      IDOK}}));
      ASSERT_TRUE(WaitCommandEnd(what));
    }
    for (size_t i = 0; i < files.Names.size(); ++i)
      EXPECT_TRUE(encrypt ? files.Encrypted(i) : files.Unchanged(i))
          << what << ", " << files.Names[i];
    EXPECT_TRUE(files.Alone()) << what << ": no temporary file stayed";
  }
}

// A program started after the moment of a selection opens its own window.
TEST_F(BatchTest, LaterProgramOpensItsOwnWindow) {
  const TFileSet files("later", {"a.txt", "b.txt", "c.txt"}, 100);
  ASSERT_TRUE(StartEach("en_US.UTF-8", {files.Paths()[0], files.Paths()[1]}, 150));
  ASSERT_TRUE(Window().WaitText(IDC_FILENAME, "2 files: a.txt, b.txt", 20000))
      << "the box reads: " << Window().Text(IDC_FILENAME);
  Sleep(2500);
  TProgramUnderTest::Launch({GuiPaths().Program,
                             GuiPaths().ProgramFolder,
                             "en_US.UTF-8",
                             {files.Paths()[2]},
                             GuiPaths().Work + L"\\app.log"});
  HWND second = nullptr;
  for (DWORD begun = GetTickCount(); !second && GetTickCount() - begun < 30000; Sleep(50))
    for (HWND window : TProgramUnderTest::Windows(SW_MAIN_WINDOW_CLASS))
      if (window != Window().Main()) second = window;
  ASSERT_TRUE(second) << "the later program opened no window of its own";
  TWindowDriver later(second, Probe());
  ASSERT_TRUE(later.WaitText(IDC_FILENAME, Win(files.Names[2]), 20000))
      << "the later window reads: " << later.Text(IDC_FILENAME);
  EXPECT_EQ("2 files: a.txt, b.txt", Window().Text(IDC_FILENAME))
      << "the first window kept its list";
  DWORD processId = 0;
  GetWindowThreadProcessId(second, &processId);
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  later.Close();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 40000)) << "the later program ended";
  CloseHandle(process);
}

// Files picked in Browse, typed in the dialog's name box as a user types
// them there: one full name is the file name as before; then, in the folder
// the dialog opens in, several names quoted one after the other.
TEST_F(BatchTest, BrowseForSeveral) {
  const TFileSet files("browse", {"a.txt", "b.txt"}, 100);
  ASSERT_TRUE(Start("en_US.UTF-8"));
  TWindowDriver& w = Window();
  const auto browse = [&](const std::string& names) {
    w.Click(IDC_BROWSE);
    if (w.WaitBox(30000) != "Browse...|") throw std::runtime_error("no file dialog: " + w.Box());
    const HWND dialog = w.FindBox();
    HWND name = nullptr;
    for (int id : {1152, 1148})  // edt1, or cmb13 where the box is a combo box
      if (!name) name = GetDlgItem(dialog, id);
    if (!name) throw std::runtime_error("no name box in the file dialog");
    const std::wstring wide = Wide(names);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    w.AnswerBox(IDOK);
  };
  browse(Win(files.Names[1]));
  ASSERT_TRUE(w.WaitText(IDC_FILENAME, Win(files.Names[1]), 20000))
      << "one file: the box reads " << w.Text(IDC_FILENAME);
  EXPECT_EQ(Joined(Win(files.Names[1]), "0", "1", "0", std::to_string(IDC_ENCRYPT),
                   std::to_string(IDC_PASSWORD)),
            ListState())
      << "one file: as before";
  browse("\"b.txt\" \"a.txt\"");
  ASSERT_TRUE(w.WaitText(IDC_FILENAME, "2 files: a.txt, b.txt", 20000))
      << "two files: the box reads " << w.Text(IDC_FILENAME);
}

// The list shows every file with its folder; files taken out of it leave
// the batch, and the last one left is the file name again, as one file.
TEST_F(BatchTest, TakeFilesOutOfTheList) {
  const TFileSet files("list", {"a.txt", "b.txt", "c.txt"}, 100);
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  TWindowDriver& w = Window();
  // Removes the entries at the positions from the list's dialog, closes it,
  // and tells what the dialog listed before.
  const auto remove = [&](const std::vector<int>& positions) {
    w.Click(IDC_FILE_LIST);
    if (w.WaitBox(20000) != "Files|") throw std::runtime_error("not the list: " + w.Box());
    const HWND list = GetDlgItem(w.FindBox(), IDC_LIST_FILES);
    std::string listed;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[MAX_PATH] = L"";
      SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
      listed += (i ? "|" : "") + Utf8(item);
    }
    for (int position : positions) SendMessageW(list, LB_SETSEL, TRUE, position);
    SendMessageW(w.FindBox(), WM_COMMAND, MAKEWPARAM(IDC_LIST_FILES, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    PostMessageW(GetDlgItem(w.FindBox(), IDC_LIST_REMOVE), BM_CLICK, 0, 0);
    const DWORD begun = GetTickCount();
    while (SendMessageW(list, LB_GETCOUNT, 0, 0) != count - LRESULT(positions.size())) {
      if (GetTickCount() - begun > 10000) throw std::runtime_error("Remove took nothing out");
      Sleep(10);
    }
    return listed;
  };
  const auto done = [&] {
    w.AnswerBox(IDOK);
    return w.Responds(10000);
  };
  EXPECT_EQ(Joined(files.Paths()[0], files.Paths()[1], files.Paths()[2]), remove({1}));
  ASSERT_TRUE(done());
  EXPECT_EQ(Joined("2 files: a.txt, c.txt", "1", "1", "0", std::to_string(IDC_ENCRYPT),
                   std::to_string(IDC_PASSWORD)),
            ListState())
      << "b.txt taken out";
  EXPECT_EQ(Joined(files.Paths()[0], files.Paths()[2]), remove({0}));
  ASSERT_TRUE(done());
  EXPECT_EQ(Joined(files.Paths()[2], "0", "1", "0", std::to_string(IDC_ENCRYPT),
                   std::to_string(IDC_PASSWORD)),
            ListState())
      << "one file left: the file name, as typed";
  EXPECT_FALSE(IsWindowVisible(w.Control(IDC_FILE_LIST))) << "no list's button for one file";
}

// A mixed list: each button works on the files it applies to and names the
// others as skipped.
TEST_F(BatchTest, MixedList) {
  const TFileSet files("mixed", {"a.txt", "b.txt", "c.txt"}, 3000);
  ASSERT_TRUE(Start("en_US.UTF-8"));
  ASSERT_TRUE(EncryptFile("the encrypted one", files.Names[1], "pw-mixed", 1));
  Window().Drop(files.Paths());
  const std::string line = "3 files: a.txt, b.txt, c.txt";
  ASSERT_TRUE(Window().WaitText(IDC_FILENAME, line, 10000));
  EXPECT_EQ(Joined(line, "1", "1", "1", std::to_string(IDC_ENCRYPT), std::to_string(IDC_PASSWORD)),
            ListState())
      << "both buttons; the first file's is the default";

  FillInPassword("pw-mixed", 1);
  Window().Click(IDC_DECRYPT);
  ASSERT_TRUE(NextBoxes(
      {{"decrypt the mixed list: question", 20, Exactly(BatchQuestion("decrypted", 1, 2)), IDYES},
       {"decrypt the mixed list: result", 180,
        Exactly(Result("information", Counts("Decrypted", 1, 3, 2, 0),
                       {Row(files.Names[0], "Not encrypted"), Row(files.Names[1], "Decrypted"),
                        Row(files.Names[2], "Not encrypted")})),
        IDOK}}));
  ASSERT_TRUE(WaitCommandEnd("decrypt the mixed list"));
  ExpectIdle("after the mixed list");
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(files.Unchanged(i)) << files.Names[i];
  EXPECT_TRUE(files.Alone());
}

// A file that another program holds in the middle of the list fails alone;
// the result says what happened to it and that it is unchanged.
TEST_F(BatchTest, FileInUseInTheMiddle) {
  const TFileSet files("held", {"a.dat", "b.dat", "c.dat"}, 20000);
  TFileHandle holder(CreateFileW(WinPath(files.Names[1]).c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder) << "cannot hold the file open";
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  FillInPassword("pw-held", 1);
  Window().Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBoxes(
      {{"file in use: question", 20, Exactly(BatchQuestion("encrypted", 3)), IDYES},
       {"file in use: last question", 180, Exactly(BatchFinalQuestion(3)), IDYES},
       {"file in use: result", 180,
        Exactly(
            Result("error", Counts("Encrypted", 2, 3, 0, 1),
                   {Row(files.Names[0], "Encrypted"),
                    Row(files.Names[1], "Failed", InUse(files.Names[1]) + "Nothing was changed."),
                    Row(files.Names[2], "Encrypted")})),
        IDOK}}));
  ASSERT_TRUE(WaitCommandEnd("file in use"));
  holder.Reset();
  EXPECT_EQ("1|1|1",
            Joined(Flag(files.Encrypted(0)), Flag(files.Unchanged(1)), Flag(files.Encrypted(2))))
      << "first encrypted|held one unchanged|last encrypted";
  EXPECT_TRUE(files.Alone());
}

// A wrong password stops at the first file; the others are not even read.
// The right one then opens them all.
TEST_F(BatchTest, WrongPassword) {
  const TFileSet files("wrong", {"a.dat", "b.dat"}, 4000);
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  ASSERT_TRUE(EncryptAll("encrypt both", files));
  std::vector<std::string> sealed;
  for (const std::string& name : files.Names) sealed.push_back(ReadFileBytes(WinPath(name)));

  Window().Drop(files.Paths());
  FillInPassword("not-the-password", 1);
  Window().Click(IDC_DECRYPT);
  ASSERT_TRUE(NextBoxes(
      {{"wrong password: question", 20, Exactly(BatchQuestion("decrypted", 2)), IDYES},
       {"wrong password: result", 180,
        Exactly(Result("error",
                       Counts("Decrypted", 0, 2, 1, 1) +
                           "\nThe first file did not open with this password and setting, so no "
                           "other file was tried.",
                       {Row(files.Names[0], "Failed", std::string(kWrongPassword).substr(6)),
                        Row(files.Names[1], "Not started, left as it was")})),
        IDOK}}));
  ASSERT_TRUE(WaitCommandEnd("wrong password"));
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(sealed[i], ReadFileBytes(WinPath(files.Names[i]))) << "unchanged: " << files.Names[i];
  EXPECT_TRUE(files.Alone());

  Window().Drop(files.Paths());
  FillInPassword("pw-batch", 1);
  Window().Click(IDC_DECRYPT);
  ASSERT_TRUE(NextBoxes(
      {{"right password: question", 20, Exactly(BatchQuestion("decrypted", 2)), IDYES},
       {"right password: result", 180,
        Exactly(Result("information", Counts("Decrypted", 2, 2, 0, 0), files.Rows("Decrypted"))),
        IDOK}}));
  ASSERT_TRUE(WaitCommandEnd("right password"));
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(files.Unchanged(i)) << files.Names[i];
}

// Closing the window during the second file: Yes stops that file at its next
// step, starts no other, says which file was done, and the window closes.
// On one processor the files run one at a time, so the third is not begun.
TEST_F(BatchTest, CloseDuringBatch) {
  const TFileSet files("stop", {"a.dat", "b.dat", "c.dat"}, 3000000);
  ASSERT_TRUE(EncryptUntilSecondFile(files, "close during a batch"));
  Window().Close();
  ASSERT_TRUE(
      NextBoxes({{"close during a batch: stop?", 20, Exactly(kStopQuestion), IDYES},
                 {"close during a batch: result", 180, Exactly(StoppedAtTheSecond(files)), IDOK}}));
  EXPECT_TRUE(Program().WaitExit(20000)) << "the window closed after the result";
  Stop();
  EXPECT_EQ(0u, ExitCode());
  EXPECT_EQ("1|1|1",
            Joined(Flag(files.Encrypted(0)), Flag(files.Unchanged(1)), Flag(files.Unchanged(2))))
      << "first encrypted|second unchanged|third unchanged";
  EXPECT_TRUE(files.Alone()) << "the stopped file's temporary file was removed";
}

// Files made with another setting than the list's: the first one checked
// offers the setting that opens it for the whole batch. No ends the batch with
// every file as it was; Yes decrypts them all with it, and the list keeps the
// user's choice.
TEST_F(BatchTest, OtherSettingForTheBatch) {
  const TFileSet files("offer", {"a.dat", "b.dat", "c.dat"}, 4000);
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  ASSERT_TRUE(EncryptAll("encrypt with the second setting", files));
  std::vector<std::string> sealed;
  for (const std::string& name : files.Names) sealed.push_back(ReadFileBytes(WinPath(name)));
  const std::string offer =
      "Confirm|The first file opens with " + Item(1) + ". Decrypt all the files with that setting?";
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take ? "Yes" : "No");
    Window().Drop(files.Paths());
    FillInPassword("pw-batch", 3);
    Window().Click(IDC_DECRYPT);
    ASSERT_TRUE(NextBox("question", 20, Exactly(BatchQuestion("decrypted", 3)), IDYES));
    ASSERT_EQ(offer, Window().WaitBox(180000));
    if (!take) TScreenCapture().SaveBmp(GuiPaths().Work + L"\\batch-other-setting.bmp");
    Window().AnswerBox(take ? IDYES : IDNO);
    if (take) {
      ASSERT_TRUE(NextBox(
          "result", 180,
          Matching(
              "^Result information\\|Decrypted: 3 of 3 files\\. Skipped: 0\\. Failed: 0\\.\\n"),
          IDOK));
    }
    ASSERT_TRUE(WaitCommandEnd("the offer answered"));
    for (size_t i = 0; i < 3; ++i) {
      const std::string& expected = take ? files.Contents[i] : sealed[i];
      EXPECT_TRUE(ReadFileBytes(WinPath(files.Names[i])) == expected)
          << (take ? "decrypted: " : "as it was: ") << files.Names[i];
    }
    EXPECT_TRUE(files.Alone());
    EXPECT_EQ(3, Window().Selected(IDC_ENCRYPTION)) << "the list keeps the user's choice";
  }
  Stop();
  EXPECT_EQ("3", IniValues(GuiPaths().Ini, "Encryption")) << "the setting stored is the user's";
}

// Closing the window while a question of the batch is open is a No to it: the
// box goes, no question whether to stop follows, every file is as it was, and
// the window closes.
TEST_F(BatchTest, CloseDuringAQuestion) {
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last ? "the last question" : "the first question");
    const TFileSet files(last ? "close-last" : "close-first", {"a.dat", "b.dat", "c.dat"}, 4000);
    ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
    FillInPassword("pw-close", 1);
    Window().Click(IDC_ENCRYPT);
    ASSERT_EQ(BatchQuestion("encrypted", 3), Window().WaitBox(20000));
    if (last) {
      Window().AnswerBox(IDYES);
      ASSERT_EQ(BatchFinalQuestion(3), Window().WaitBox(180000));
    }
    Window().Close();
    EXPECT_TRUE(Program().WaitExit(20000)) << "the window closed; a box reads: " << Window().Box();
    Stop();
    EXPECT_EQ(0u, ExitCode());
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(files.Unchanged(i)) << files.Names[i];
    EXPECT_TRUE(files.Alone()) << "no temporary file stayed";
  }
}

// Esc while the batch runs asks whether to stop; Yes stops it as closing
// would, and the window stays.
TEST_F(BatchTest, EscStopsTheBatch) {
  const TFileSet files("esc", {"a.dat", "b.dat", "c.dat"}, 3000000);
  ASSERT_TRUE(EncryptUntilSecondFile(files, "Esc"));
  EXPECT_EQ("0", Window().Focus()) << "the window itself takes the keys while it is busy";
  Window().Key(VK_ESCAPE);
  ASSERT_EQ(kStopWorkQuestion, Window().WaitBox(20000));
  TScreenCapture().SaveBmp(GuiPaths().Work + L"\\esc-stop-question.bmp");
  Window().AnswerBox(IDYES);
  ASSERT_TRUE(NextBox("Esc: result", 180, Exactly(StoppedAtTheSecond(files)), IDOK));
  ASSERT_TRUE(WaitCommandEnd("Esc"));
  EXPECT_FALSE(Program().WaitExit(0)) << "the window stays";
  EXPECT_EQ("1|1|1",
            Joined(Flag(files.Encrypted(0)), Flag(files.Unchanged(1)), Flag(files.Unchanged(2))))
      << "first encrypted|second unchanged|third unchanged";
  EXPECT_TRUE(files.Alone());
}

// k of "File k of n" on the percentage's line; 0 for none.
int ShownFileNumber(TWindowDriver& w) {
  int number = 0;
  return sscanf(w.Text(IDC_PERCENT).c_str(), "File %d of", &number) == 1 ? number : 0;
}

// The numbers "File k of n" showed while the window worked, until a box came
// up: each time the number changed, once.
std::vector<int> CountersUntilBox(TWindowDriver& w, DWORD timeoutMs) {
  std::vector<int> seen;
  for (const DWORD begun = GetTickCount(); !w.FindBox() && GetTickCount() - begun < timeoutMs;
       Sleep(2)) {
    const int number = ShownFileNumber(w);
    if (number > 0 && (seen.empty() || seen.back() != number)) seen.push_back(number);
  }
  return seen;
}

std::vector<std::string> ManyNames(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("f" + std::to_string(10 + i) + ".dat");
  return names;
}

// Twenty-four files on every processor of the machine: the counter only goes
// up, the result counts every file, and each comes back byte for byte.
TEST_F(BatchTest, ManyFilesAtOnce) {
  const TFileSet files("many", ManyNames(24), 300000);
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  for (const bool encrypt : {true, false}) {
    const std::string what = encrypt ? "encrypt 24 files" : "decrypt 24 files";
    if (!encrypt) Window().Drop(files.Paths());
    FillInPassword("pw-many", 1);
    Window().Click(encrypt ? IDC_ENCRYPT : IDC_DECRYPT);
    ASSERT_TRUE(NextBox(what + ": question", 20,
                        Exactly(BatchQuestion(encrypt ? "encrypted" : "decrypted", 24)), IDYES));
    if (encrypt) {
      ASSERT_TRUE(NextBox(what + ": last question", 180, Exactly(BatchFinalQuestion(24)), IDYES));
    }
    const std::vector<int> counters = CountersUntilBox(Window(), 180000);
    EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()))
        << what << ": the counter went back";
    const std::string done = encrypt ? "Encrypted" : "Decrypted";
    ASSERT_TRUE(NextBox(
        what + ": result", 180,
        Exactly(Result("information", Counts(done, 24, 24, 0, 0), files.Rows(done))), IDOK));
    ASSERT_TRUE(WaitCommandEnd(what));
    ExpectIdle(what);
    for (size_t i = 0; i < files.Names.size(); ++i)
      EXPECT_TRUE(encrypt ? files.Encrypted(i) : files.Unchanged(i))
          << what << ", " << files.Names[i];
    EXPECT_TRUE(files.Alone()) << what << ": no temporary file stayed";
  }
}

// Closing the window while many files are in hand: the files in hand stop
// as a single command stops, no further file begins, and no file is lost:
// each is as it was or encrypted, and the encrypted ones decrypt back.
TEST_F(BatchTest, CloseWithManyFilesInHand) {
  const TFileSet files("stopmany", ManyNames(24), 3000000);
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  // Four in hand, so that files are still to begin when the stop comes, however
  // fast the machine runs them.
  ASSERT_TRUE(Program().KeepToProcessors(4));
  FillInPassword("pw-stop", 1);
  Window().Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBoxes({{"close: question", 20, Exactly(BatchQuestion("encrypted", 24)), IDYES},
                         {"close: last question", 180, Exactly(BatchFinalQuestion(24)), IDYES}}));
  // The first file has ended.
  for (const DWORD begun = GetTickCount(); ShownFileNumber(Window()) < 2; Sleep(2))
    ASSERT_LT(GetTickCount() - begun, 180000u) << "the first file did not end";
  Window().Close();
  ASSERT_TRUE(NextBoxes(
      {{"close: stop?", 20, Exactly(kStopQuestion), IDYES},
       {"close: result", 180,
        Matching(
            "^Result information\\|Encrypted: [0-9]+ of 24 files\\. Skipped: [0-9]+\\. Failed: 0\\."
            "( Stopped: [0-9]+\\.)?\\nStopped at your request\\."),
        IDOK}}));
  EXPECT_TRUE(Program().WaitExit(20000)) << "the window closed after the result";
  Stop();
  EXPECT_TRUE(files.Alone()) << "no temporary file stayed";
  size_t encrypted = 0;
  for (size_t i = 0; i < files.Names.size(); ++i) {
    EXPECT_TRUE(files.Encrypted(i) || files.Unchanged(i)) << files.Names[i];
    if (files.Encrypted(i)) ++encrypted;
  }
  EXPECT_LT(encrypted, files.Names.size()) << "the stop started no further file";
  if (encrypted == 0) return;

  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  FillInPassword("pw-stop", 1);
  Window().Click(IDC_DECRYPT);
  const size_t plain = files.Names.size() - encrypted;
  ASSERT_TRUE(NextBoxes(
      {{"decrypt back: question", 20, Exactly(BatchQuestion("decrypted", encrypted, plain)), IDYES},
       {"decrypt back: result", 180,
        Matching("^Result information\\|" + Counts("Decrypted", encrypted, 24, plain, 0)), IDOK}}));
  ASSERT_TRUE(WaitCommandEnd("decrypt back"));
  for (size_t i = 0; i < files.Names.size(); ++i)
    EXPECT_TRUE(files.Unchanged(i)) << "decrypted back: " << files.Names[i];
}

// A file given by its 8.3 short name, as an older program may hand it on,
// is worked on by its long name: the result keeps the name the user gave it.
TEST_F(BatchTest, AShortNameKeepsTheLongOne) {
  const TFileSet files("short", {"Report 2026.docx", "a.txt"}, 3000);
  wchar_t shortPath[MAX_PATH];
  const DWORD length = GetShortPathNameW(WinPath(files.Names[0]).c_str(), shortPath, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  const std::string given = Utf8(shortPath);
  if (given == Win(files.Names[0])) GTEST_SKIP() << "this file system gives no short names";
  ASSERT_TRUE(Start("en_US.UTF-8", {given, Win(files.Names[1])}));
  const std::string line = "2 files: a.txt, Report 2026.docx";
  ASSERT_TRUE(Window().WaitText(IDC_FILENAME, line, 20000))
      << "the box reads: " << Window().Text(IDC_FILENAME);
  ASSERT_TRUE(EncryptAll("a short name", files));
  EXPECT_EQ("1|1", Joined(Flag(files.Encrypted(0)), Flag(files.Encrypted(1))));
  EXPECT_TRUE(files.Alone()) << "no file of the short name";
}

// A list that holds a file's temporary file ("x.TMP" beside "x.txt") runs
// none of them: the one would be taken for what an earlier run left.
TEST_F(BatchTest, AFileAndItsTemporaryFile) {
  const TFileSet files("clash", {"x.txt", "x.TMP"}, 3000);
  ASSERT_TRUE(Start("en_US.UTF-8", files.Paths()));
  FillInPassword("pw-clash", 1);
  Window().Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBox("a file and its temporary file", 20,
                      Exactly("Error|" + Win(files.Names[1]) + " is the temporary file that " +
                              Win(files.Names[0]) +
                              " needs, and both are in the list. No file was changed.\n\n"
                              "Remove one of them from the list and try again."),
                      IDOK));
  EXPECT_EQ("1|1", Joined(Flag(files.Unchanged(0)), Flag(files.Unchanged(1))));
  EXPECT_TRUE(files.Alone());
}
