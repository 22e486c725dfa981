// The window while a command runs or cannot run: closed in the middle of a
// command, and facing files that another program holds open.
#include <gtest/gtest.h>

#include "GuiTest.h"
#include "TestFiles.h"
#include "platform/WinOwners_win.h"

using BusyTest = TGuiTest;

// Closing the window while a command runs asks whether to stop. No: the
// command goes on to its end and the window stays. Yes: the command stops at
// its next step, the file is as it was, and the program ends.
TEST_F(BusyTest, CloseDuringCommand) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Yes, stop" : "No, go on");
    const std::string original = RandomBytes(3000000);
    WriteFileBytes(WinPath("busy.dat"), original);
    ASSERT_TRUE(Start("en_US.UTF-8"));
    FillIn("busy.dat", "pw", 0);
    Window().Click(IDC_ENCRYPT);
    ASSERT_TRUE(NextBox("close during a command: question", 20, Exactly(kQuestion), IDYES));
    Window().Close();
    ASSERT_TRUE(
        NextBox("close during a command: stop?", 20, Exactly(kStopQuestion), stop ? IDYES : IDNO));
    if (stop) {
      ASSERT_TRUE(NextBox("close during a command: stopped", 180,
                          Exactly("Error|Stopped. The file is unchanged."), IDOK));
      EXPECT_TRUE(Program().WaitExit(20000)) << "close during a command: the program ended";
    } else {
      ASSERT_TRUE(
          NextBoxes({{"close during a command: it goes on", 180, Exactly(kFinalQuestion), IDYES},
                     {"close during a command: speed report", 180,
                      Matching(SpeedReport("encryption")), IDOK}}));
      ASSERT_TRUE(WaitCommandEnd("close during a command, No"));
      EXPECT_FALSE(Program().WaitExit(0)) << "close during a command, No: the window stays";
    }
    Stop();
    EXPECT_EQ(0u, ExitCode()) << "close during a command: exit code";
    const std::string now = ReadFileBytes(WinPath("busy.dat"));
    EXPECT_EQ(stop, now == original) << "close during a command: the file is as it was";
    EXPECT_EQ(!stop, now.substr(0, 8) == kSignature)
        << "close during a command: the file is encrypted";
    EXPECT_FALSE(FileExists(WinPath("busy.TMP"))) << "close during a command: no temporary file";
  }
}

namespace {

// This test program holds the file open, as a viewer or an editor would;
// Wine honours share modes between processes.
TFileHandle Hold(const std::wstring& path, DWORD share) {
  TFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw std::runtime_error("cannot hold the file open");
  return file;
}

}  // namespace

// Files another program holds, and a window that keeps serving while the key
// is made.
TEST_F(BusyTest, FilesInUse) {
  const std::wstring held = WinPath("held.dat"), work = WinPath("held.TMP");
  const std::string original = RandomBytes(20000);
  WriteFileBytes(held, original);
  const std::string inUse = "Error|The file \"" + Win("held.dat") +
                            "\" is in use by another program. Close that program and try again. ";
  ASSERT_TRUE(Start("en_US.UTF-8"));
  TWindowDriver& w = Window();

  // Held without sharing: its first bytes cannot be read, and it is not taken for plain.
  TFileHandle holder = Hold(held, 0);
  FillIn("held.dat", "pw", 1);
  w.Click(IDC_ENCRYPT);
  ASSERT_TRUE(
      NextBox("held without sharing: in use", 20, Exactly(inUse + "Nothing was changed."), IDOK));
  ASSERT_TRUE(WaitCommandEnd("held without sharing"));
  const std::string status = w.Text(IDC_STATUS), percent = w.Text(IDC_PERCENT);
  EXPECT_EQ("||1", Joined(status, percent, Flag(w.Enabled(IDC_ENCRYPT))))
      << "held without sharing: no status or percentage left (status|percentage|Encrypt)";
  holder.Reset();
  EXPECT_EQ(original, ReadFileBytes(held)) << "held without sharing: unchanged";
  EXPECT_FALSE(FileExists(work)) << "held without sharing: no temporary file";

  // Let go: the same file encrypts; the window serves its messages while the
  // key is made.
  FillIn("held.dat", "pw", 1);
  w.Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBox("after the holder let go: question", 20, Exactly(kQuestion), IDYES));
  ASSERT_TRUE(w.WaitText(IDC_STATUS, "Creating key...", 20000))
      << "the status did not say that the key is made";
  EXPECT_TRUE(w.Responds(250)) << "the window answers while the key is made";
  ASSERT_TRUE(NextBoxes(
      {{"after the holder let go: last question", 180, Exactly(kFinalQuestion), IDYES},
       {"after the holder let go: speed report", 180, Matching(SpeedReport("encryption")), IDOK}}));
  ASSERT_TRUE(WaitCommandEnd("after the holder let go"));
  const std::string sealed = ReadFileBytes(held);
  EXPECT_EQ(kSignature, sealed.substr(0, 8)) << "encrypted once the holder let go";

  // Held with read sharing, as a viewer holds it: decrypting in place would
  // have to replace it, which the viewer does not let happen: refused before
  // the question, with the way out. No plain text may stay beside it, and a
  // retry works later.
  holder = Hold(held, FILE_SHARE_READ);
  FillIn("held.dat", "pw", 1);
  w.Click(IDC_DECRYPT);
  ASSERT_TRUE(NextBox("decrypt, held with read sharing: in use", 60,
                      Exactly("Error|\"" + Win("held.dat") +
                              "\" is in use by another program that does not let it be moved or "
                              "deleted, so it is not replaced in place. Close that program and "
                              "try again. Write the result to a new name instead (command line: "
                              "-o NEWNAME)."),
                      IDOK));
  ASSERT_TRUE(WaitCommandEnd("decrypt, held with read sharing"));
  // Refused as a request is: the fields stay for the way out.
  EXPECT_EQ("||1", Joined(w.Text(IDC_STATUS), w.Text(IDC_PERCENT), Flag(w.Enabled(IDC_DECRYPT))))
      << "decrypt, held with read sharing: no status or percentage left (status|percentage|"
         "Decrypt)";
  holder.Reset();
  EXPECT_EQ(sealed, ReadFileBytes(held)) << "decrypt, held: encrypted file unchanged";
  EXPECT_FALSE(FileExists(work)) << "decrypt, held: no temporary file";
  ASSERT_TRUE(DecryptFile("decrypt after the holder let go", "held.dat", "pw", 1,
                          Matching(SpeedReport("decryption"))));
  EXPECT_EQ(original, ReadFileBytes(held)) << "decrypted once the holder let go";
}
