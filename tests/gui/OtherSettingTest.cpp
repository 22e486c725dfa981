// A file that does not open with the setting chosen in the list: the window
// tries the others, names the one that opens it, decrypts with it on Yes and
// says so when done. The setting found is for that file: the list and the
// stored setting keep the user's choice.
#include <gtest/gtest.h>

#include <regex>

#include "GuiTest.h"
#include "ScreenCapture.h"
#include "TestFiles.h"
#include "Utf8.h"

using OtherSettingTest = TGuiTest;

// A file made with each setting, the list set to another one each time.
TEST_F(OtherSettingTest, DecryptsWithTheSettingFoundOnYes) {
  ASSERT_TRUE(Start("en_US.UTF-8"));
  const std::string name = "other.dat";
  const std::wstring file = WinPath(name), work = WinPath("other.TMP");
  for (int made = 0; made < 5; ++made) {
    const int chosen = (made + 3) % 5;
    SCOPED_TRACE("made with " + Item(made) + ", chosen " + Item(chosen));
    const std::string original = RandomBytes(9000 + std::size_t(made) * 7);
    WriteFileBytes(file, original);
    ASSERT_TRUE(EncryptFile("encrypt", name, "pw-other", made));

    FillIn(name, "pw-other", chosen);
    Window().Click(IDC_DECRYPT);
    ASSERT_TRUE(NextBox("question", 20, Exactly(kQuestion), IDYES));
    const std::string offer = Window().WaitBox(180000);
    // The question as the user sees it, for whoever looks at the work folder.
    if (made == 0) TScreenCapture().SaveBmp(GuiPaths().Work + L"\\other-setting-question.bmp");
    EXPECT_EQ("Confirm|The file opens with " + Item(made) + ". Decrypt it with that setting?",
              offer);
    EXPECT_FALSE(FileExists(work)) << "nothing written while the question waits";
    Window().AnswerBox(IDYES);
    ASSERT_TRUE(
        NextBox("result", 180,
                Matching("^Information[|]Done! Speed for the decryption: .* MB / second[.] "
                         "The file was decrypted with " +
                         std::regex_replace(Item(made), std::regex("[()]"), "[$&]") + "[.]$"),
                IDOK));
    ASSERT_TRUE(WaitCommandEnd("decrypt with the setting found"));
    EXPECT_EQ(original, ReadFileBytes(file)) << "decrypted with the setting found";
    EXPECT_FALSE(FileExists(work)) << "no temporary file after decryption";
    EXPECT_EQ(chosen, Window().Selected(IDC_ENCRYPTION)) << "the list keeps the user's choice";
  }
  Stop();
  EXPECT_EQ("2", IniValues(GuiPaths().Ini, "Encryption")) << "the last setting the user chose";
}
