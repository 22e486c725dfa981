// Whole commands through the window: a file encrypted and decrypted in place
// with each cipher item, with names outside ASCII and with a long path; the
// refusals on the way change nothing.
#include <gtest/gtest.h>

#include "GuiTest.h"
#include "TestFiles.h"
#include "Utf8.h"

using RoundTripTest = TGuiTest;

// One file per cipher item; on item 1 also No to the last question, a wrong
// password, and a wrong item whose offer of the right one is answered No.
TEST_F(RoundTripTest, EveryCipherItem) {
  ASSERT_TRUE(Start("en_US.UTF-8"));
  for (int item = 0; item < 5; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    const std::string name = "round" + std::to_string(item) + ".dat";
    const std::wstring file = WinPath(name),
                       work = WinPath("round" + std::to_string(item) + ".TMP");
    const std::string password = "pw-" + std::to_string(item);
    const std::string original = RandomBytes(10000 + size_t(item) * 4099);
    WriteFileBytes(file, original);
    if (item == 1) {
      // No to the last question: the temporary file goes, the file stays.
      FillIn(name, password, item);
      Window().Click(IDC_ENCRYPT);
      ASSERT_TRUE(NextBoxes({{"first question", 20, Exactly(kQuestion), IDYES},
                             {"last question", 180, Exactly(kFinalQuestion), IDNO}}));
      Sleep(1000);
      EXPECT_EQ("none", Window().Box()) << "no report after No";
      ASSERT_TRUE(WaitCommandEnd("No to the last question"));
      EXPECT_EQ(original, ReadFileBytes(file)) << "plain file kept after No";
      EXPECT_FALSE(FileExists(work)) << "temporary file removed after No";
      ExpectIdle("after No");
    }
    ASSERT_TRUE(EncryptFile("encrypt", name, password, item));
    EXPECT_EQ(kSignature, ReadFileBytes(file).substr(0, 8))
        << "encrypted file begins with the signature";
    EXPECT_FALSE(FileExists(work)) << "no temporary file after encryption";
    ExpectIdle("after encryption");
    if (item == 1) {
      const std::string sealed = ReadFileBytes(file);
      ASSERT_TRUE(
          DecryptFile("wrong password", name, "not-the-password", item, Exactly(kWrongPassword)));
      // The item that opens it is offered instead of the error; No changes nothing.
      FillIn(name, password, 3);
      Window().Click(IDC_DECRYPT);
      ASSERT_TRUE(NextBoxes(
          {{"wrong item (3): question", 20, Exactly(kQuestion), IDYES},
           {"wrong item (3): the item that opens it", 180,
            Exactly("Confirm|The file opens with AES 256-bit (CBC). Decrypt it with that setting?"),
            IDNO}}));
      ASSERT_TRUE(WaitCommandEnd("No to the item that opens it"));
      EXPECT_EQ("none", Window().Box()) << "no error after No";
      EXPECT_EQ(3, Window().Selected(IDC_ENCRYPTION)) << "the list as it was after No";
      EXPECT_EQ(sealed, ReadFileBytes(file)) << "encrypted file unchanged after refusals";
      EXPECT_FALSE(FileExists(work)) << "no temporary file after refusals";
    }
    ASSERT_TRUE(DecryptFile("decrypt", name, password, item, Matching(SpeedReport("decryption"))));
    EXPECT_EQ(original, ReadFileBytes(file)) << "decrypted file equals the original";
    ExpectIdle("after decryption");
  }
}

// Greek, CJK and an emoji (outside the BMP) in the folder's and the file's
// names. Wine passes such Unix names on only under an installed UTF-8
// locale, hence C.UTF-8 (for this test program too).
TEST_F(RoundTripTest, UnicodeNames) {
  const std::string folder = "Ωμέγα-文件夹-🔐", name = "κλειδί-秘密-🔒";
  const std::string file = folder + "/" + name + ".dat";
  const std::wstring work = WinPath(folder + "/" + name + ".TMP");
  const std::string original = RandomBytes(7000);
  MakeFolders(WinPath(folder));
  WriteFileBytes(WinPath(file), original);
  ASSERT_TRUE(Start("C.UTF-8"));
  FillIn(file, "pw-u", 1);
  EXPECT_EQ(Joined(Win(file), "1"),
            Joined(Window().Text(IDC_FILENAME), Flag(Window().Enabled(IDC_ENCRYPT))))
      << "non-ASCII names: the name as typed, Encrypt enabled";
  ASSERT_TRUE(EncryptFile("non-ASCII names: encrypt", file, "pw-u", 1));
  EXPECT_EQ(kSignature, ReadFileBytes(WinPath(file)).substr(0, 8))
      << "non-ASCII names: encrypted file begins with the signature";
  EXPECT_FALSE(FileExists(work)) << "non-ASCII names: no temporary file after encryption";
  ASSERT_TRUE(DecryptFile("non-ASCII names: decrypt", file, "pw-u", 1,
                          Matching(SpeedReport("decryption"))));
  EXPECT_EQ(original, ReadFileBytes(WinPath(file)))
      << "non-ASCII names: decrypted file equals the original";
  EXPECT_FALSE(FileExists(work)) << "non-ASCII names: no temporary file after decryption";
}

// A folder's name with a direction override and a C1 control sequence: the
// window's box shows them as escapes, the rest of the name as it is.
TEST_F(RoundTripTest, HostileNamesAreShownEscaped) {
  const std::string folder =
      "gpj.\xE2\x80\xAE"
      "exe \xC2\x9B"
      "2J";
  MakeFolders(WinPath(folder));
  WriteFileBytes(WinPath(folder + "/x.dat"), RandomBytes(100));
  WriteFileBytes(WinPath(folder + "/x.TMP"), "left");
  ASSERT_TRUE(Start("C.UTF-8"));
  FillIn(folder + "/x.dat", "pw-h", 1);
  Window().Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBoxes(
      {{"hostile name: the .TMP described", 20,
        Exactly("Error|The temporary file (.TMP) that will be used already exists: " +
                Win("gpj.\\u202Eexe \\u009B2J/x.TMP") +
                ". It is not encrypted. It may be a file of your own, or plain text from an "
                "interrupted decryption. Move or rename it, then try again."),
        IDOK}}));
}

// A path of more than 300 characters, in place and back.
TEST_F(RoundTripTest, LongPath) {
  std::string folder;
  for (int i = 1; i <= 12; ++i)
    folder += "folder-with-a-long-name-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "/";
  const std::string file = folder + "long.dat";
  const std::string original = RandomBytes(7000);
  ASSERT_GT(file.size(), 300u) << "long path: over 300 characters";
  MakeFolders(WinPath(folder.substr(0, folder.size() - 1)));
  WriteFileBytes(WinPath(file), original);
  ASSERT_TRUE(Start("en_US.UTF-8"));
  ASSERT_TRUE(EncryptFile("long path: encrypt", file, "pw-l", 1));
  EXPECT_EQ(kSignature, ReadFileBytes(WinPath(file)).substr(0, 8))
      << "long path: encrypted in place";
  ASSERT_TRUE(
      DecryptFile("long path: decrypt", file, "pw-l", 1, Matching(SpeedReport("decryption"))));
  EXPECT_EQ(original, ReadFileBytes(WinPath(file)))
      << "long path: decrypted file equals the original";
  EXPECT_EQ(std::vector<std::wstring>{L"long.dat"},
            FolderEntries(WinPath(folder.substr(0, folder.size() - 1))))
      << "long path: nothing beside it";
}
