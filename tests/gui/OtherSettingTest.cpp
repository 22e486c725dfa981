// A file that does not open with the setting chosen in the list: the window
// tries the others, names the one that opens it, and decrypts with it on Yes,
// selecting it in the list and keeping it as the setting.
#include <gtest/gtest.h>

#include "GuiTest.h"
#include "ScreenCapture.h"
#include "TestFiles.h"
#include "Utf8.h"

using OtherSettingTest = TGuiTest;

TEST_F(OtherSettingTest, DecryptsWithTheSettingFoundOnYes) {
  ASSERT_TRUE(Start("en_US.UTF-8"));
  const std::string name = "other.dat";
  const std::wstring file = WinPath(name), work = WinPath("other.TMP");
  const std::string original = RandomBytes(9000);
  WriteFileBytes(file, original);
  ASSERT_TRUE(EncryptFile("encrypt with AES 128", name, "pw-other", 0));

  FillIn(name, "pw-other", 3);
  Window().Click(IDC_DECRYPT);
  ASSERT_TRUE(NextBox("question", 20, Exactly(kQuestion), IDYES));
  const std::string offer = Window().WaitBox(180000);
  // The question as the user sees it, for whoever looks at the work folder.
  TScreenCapture().SaveBmp(GuiPaths().Work + L"\\other-setting-question.bmp");
  EXPECT_EQ("Confirm|The file opens with AES 128-bit (CBC). Decrypt it with that setting?", offer);
  EXPECT_FALSE(FileExists(work)) << "nothing written while the question waits";
  Window().AnswerBox(IDYES);
  ASSERT_TRUE(NextBox("result", 180, Matching(SpeedReport("decryption")), IDOK));
  ASSERT_TRUE(WaitCommandEnd("decrypt with the setting found"));
  EXPECT_EQ(original, ReadFileBytes(file)) << "decrypted with the setting found";
  EXPECT_FALSE(FileExists(work)) << "no temporary file after decryption";
  EXPECT_EQ(0, Window().Selected(IDC_ENCRYPTION)) << "the setting found is selected";
  Stop();
  EXPECT_EQ("0", IniValues(GuiPaths().Ini, "Encryption")) << "and kept as the setting";
}
