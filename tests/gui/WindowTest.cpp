// The window at rest and the rules it applies before a command runs: its
// table of controls, the button rule, the validation messages and the
// warning before a weak cipher.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GuiTest.h"
#include "TestFiles.h"
#include "WindowDesign.h"

namespace {

// A font as "face|height" with the height's sign dropped: the system font's
// height may come either way.
std::string FaceAndSize(const std::string& font) {
  const size_t bar = font.find('|');
  if (bar == std::string::npos) return font;
  const size_t end = font.find('|', bar + 1);
  const int height = std::atoi(font.substr(bar + 1, end - bar - 1).c_str());
  return font.substr(0, bar) + "|" + std::to_string(std::abs(height));
}

std::string Bit(LONG style, int bit) {
  return Flag((style >> bit) & 1);
}

// The lines of the menu with a shortcut, as "id shortcut".
std::string MenuShortcuts(const std::string& menu) {
  std::string out;
  for (size_t start = 0; start < menu.size();) {
    size_t end = menu.find('\n', start);
    if (end == std::string::npos) end = menu.size();
    const std::string line = menu.substr(start, end - start);
    const size_t id = line.find_first_not_of(' ');
    const size_t tab = line.find("\\t");
    if (tab != std::string::npos && id != std::string::npos)
      out += (out.empty() ? "" : "|") + line.substr(id, line.find(' ', id) - id) + " " +
             line.substr(tab + 2);
    start = end + 1;
  }
  return out;
}

}  // namespace

using WindowTest = TGuiTest;

TEST_F(WindowTest, DesignTable) {
  ASSERT_TRUE(Start("en_US.UTF-8"));
  TWindowDriver& w = Window();
  for (const TDesignRect& design : kDesign) {
    if (IsLabel(design.Id))
      EXPECT_EQ(WithoutWidth(design.Rect), WithoutWidth(w.Rect(design.Id)))
          << "position and height of label " << design.Id;
    else
      EXPECT_EQ(design.Rect, w.Rect(design.Id)) << "position and size of control " << design.Id;
  }
  // Face and character height; the window's own font is regular and ANSI.
  for (int id : {IDC_FILENAME_LABEL, IDC_PASSWORD_LABEL, IDC_REPEAT_LABEL, IDC_BROWSE, IDC_ENCRYPT})
    EXPECT_EQ("Verdana|-11|400|0", w.Font(id)) << "font of control " << id;
  for (int id : {IDC_FILENAME, IDC_PASSWORD, IDC_REPEAT, IDC_ENCRYPTION, IDC_STATUS, IDC_PERCENT})
    EXPECT_EQ("Fixedsys|12", FaceAndSize(w.Font(id))) << "font of control " << id;
  for (int id : {IDC_PASSWORD, IDC_REPEAT}) {
    EXPECT_EQ('*', w.Send(id, EM_GETPASSWORDCHAR, 0, 0)) << "password character of control " << id;
    EXPECT_EQ(8192, w.Send(id, EM_GETLIMITTEXT, 0, 0)) << "length limit of control " << id;
  }
  EXPECT_EQ(CBS_DROPDOWNLIST, w.Style(IDC_ENCRYPTION) & 3) << "the cipher list is a drop-down list";
  EXPECT_EQ(15, w.Send(IDC_ENCRYPTION, CB_GETITEMHEIGHT, 0, 0)) << "item height of the cipher list";
  EXPECT_EQ(1, w.Selected(IDC_ENCRYPTION)) << "the design selects item 1";
  EXPECT_EQ(SS_CENTER, w.Style(IDC_STATUS) & SS_TYPEMASK) << "status line centred";
  EXPECT_EQ(SS_CENTER, w.Style(IDC_PERCENT) & SS_TYPEMASK) << "percentage line centred";
  const LONG frame = w.Style(0);
  // WS_THICKFRAME, WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU
  EXPECT_EQ("0 0 1 1",
            Bit(frame, 18) + " " + Bit(frame, 16) + " " + Bit(frame, 17) + " " + Bit(frame, 19))
      << "frame: fixed, minimize box, no maximize box, system menu";
  EXPECT_EQ((std::vector<int>{IDC_FILENAME, IDC_BROWSE, IDC_PASSWORD, IDC_REPEAT, IDC_ENCRYPTION,
                              IDC_ENCRYPT, IDC_DECRYPT}),
            w.TabOrder())
      << "tab order";
  const std::string status = w.Text(IDC_STATUS), percent = w.Text(IDC_PERCENT);
  EXPECT_EQ(Joined("0", "0", "none", "", "", std::to_string(IDC_FILENAME)),
            Joined(Flag(w.Enabled(IDC_ENCRYPT)), Flag(w.Enabled(IDC_DECRYPT)), w.DefaultButton(),
                   status, percent, w.Focus()))
      << "start: Encrypt|Decrypt|default button|status|percentage|focus";
  EXPECT_EQ("2003 Ctrl+Q|2004 F1", MenuShortcuts(w.Menu())) << "menu shows the shortcuts";
}

// Encrypt for a plain file, Decrypt for an encrypted one, nothing for a
// missing name or a folder.
TEST_F(WindowTest, ButtonRule) {
  WriteFileBytes(WinPath("plain.bin"), RandomBytes(1000));
  WriteFileBytes(WinPath("short.bin"), "abc");
  WriteFileBytes(WinPath("empty.bin"), "");
  WriteFileBytes(WinPath("sealed.bin"), kSignature + RandomBytes(40));
  MakeFolders(WinPath("folder"));
  ASSERT_TRUE(Start("en_US.UTF-8"));
  const std::string encrypt = std::to_string(IDC_ENCRYPT), decrypt = std::to_string(IDC_DECRYPT);
  const struct {
    const char* Name;      // "" for an empty name
    std::string Expected;  // Encrypt|Decrypt|default button
  } cases[] = {
      {"plain.bin", Joined("1", "0", encrypt)},
      {"short.bin", Joined("1", "0", encrypt)},
      {"empty.bin", Joined("1", "0", encrypt)},
      {"sealed.bin", Joined("0", "1", decrypt)},
      {"folder", "0|0|none"},
      {"missing.bin", "0|0|none"},
      {"", "0|0|none"},
  };
  TWindowDriver& w = Window();
  for (const auto& c : cases) {
    w.SetText(IDC_FILENAME, *c.Name ? Win(c.Name) : "");
    EXPECT_EQ(c.Expected,
              Joined(Flag(w.Enabled(IDC_ENCRYPT)), Flag(w.Enabled(IDC_DECRYPT)), w.DefaultButton()))
        << "buttons for " << (*c.Name ? c.Name : "an empty name");
  }
}

// Each message of the encrypt command before its question, and No to the
// question; then Decrypt's message for a file that stopped being encrypted.
TEST_F(WindowTest, Validation) {
  const std::string original = RandomBytes(5000);
  WriteFileBytes(WinPath("check.bin"), original);
  ASSERT_TRUE(Start("en_US.UTF-8"));
  TWindowDriver& w = Window();
  const auto tryEncrypt = [&](const std::string& file, const std::string& password,
                              const std::string& repeat) {
    w.SetText(IDC_FILENAME, Win(file));
    w.SetText(IDC_PASSWORD, password);
    w.SetText(IDC_REPEAT, repeat);
    return ClickForBox(IDC_ENCRYPT);
  };
  const std::string specify = "Error|Specify the password.";
  const std::string ansi = "Error|The password can only contain ANSI chars.";
  EXPECT_EQ(specify, tryEncrypt("check.bin", "", "secret")) << "empty password";
  EXPECT_EQ(specify, tryEncrypt("check.bin", "secret", "")) << "empty repeated password";
  EXPECT_EQ(ansi, tryEncrypt("check.bin", "ab€", "ab€")) << "euro sign in the password";
  EXPECT_EQ(ansi, tryEncrypt("check.bin", "abc", "ab€")) << "euro sign in the repeated password";
  EXPECT_EQ("Error|Passwords do not match.", tryEncrypt("check.bin", "Secret", "secret"))
      << "passwords differing in case";
  // A work file found is described, never touched: this one is of unknown origin.
  WriteFileBytes(WinPath("check.TMP"), "");
  EXPECT_EQ(
      "Error|The temporary file (.TMP) that will be used already exists: " + Win("check.TMP") +
          ". It is not encrypted. It may be a file of your own, or plain text from an "
          "interrupted decryption. Move or rename it, then try again.",
      tryEncrypt("check.bin", "secret", "secret"))
      << "temporary file exists";
  RemoveTree(WinPath("check.TMP"));

  // The file changes after the button rule enabled Encrypt.
  w.SetText(IDC_FILENAME, Win("check.bin"));
  w.SetText(IDC_PASSWORD, "secret");
  w.SetText(IDC_REPEAT, "secret");
  RenameFile(WinPath("check.bin"), WinPath("check.away"));
  const std::string notPlain = "Error|Specify an existing file that is not already encrypted.";
  EXPECT_EQ(notPlain, ClickForBox(IDC_ENCRYPT)) << "file deleted after the rule ran";
  WriteFileBytes(WinPath("check.bin"), kSignature + RandomBytes(100));
  EXPECT_EQ(notPlain, ClickForBox(IDC_ENCRYPT)) << "file encrypted after the rule ran";
  RenameFile(WinPath("check.away"), WinPath("check.bin"));
  EXPECT_EQ(Joined(Win("check.bin"), "1"),
            Joined(w.Text(IDC_FILENAME), Flag(w.Enabled(IDC_ENCRYPT))))
      << "fields kept after the messages";

  // An accented letter is ANSI; No to "Continue?" changes nothing.
  EXPECT_EQ(kQuestion, tryEncrypt("check.bin", "café", "café")) << "e with acute accent accepted";
  Sleep(1000);
  EXPECT_EQ(Joined("none", Win("check.bin"), "1"),
            Joined(w.Box(), w.Text(IDC_FILENAME), Flag(w.Enabled(IDC_ENCRYPT))))
      << "after No: no further box, fields and buttons kept";
  EXPECT_EQ(original, ReadFileBytes(WinPath("check.bin"))) << "after No: the file is unchanged";
  EXPECT_FALSE(FileExists(WinPath("check.TMP"))) << "after No: no temporary file";

  // Decrypt refuses a file that stopped being encrypted after the rule ran.
  WriteFileBytes(WinPath("sealed2.bin"), kSignature + RandomBytes(100));
  w.SetText(IDC_FILENAME, Win("sealed2.bin"));
  w.SetText(IDC_PASSWORD, "secret");
  w.SetText(IDC_REPEAT, "secret");
  WriteFileBytes(WinPath("sealed2.bin"), RandomBytes(100));
  EXPECT_EQ("Error|Specify an existing file that is encrypted.", ClickForBox(IDC_DECRYPT))
      << "decrypt: file no longer encrypted";
}

namespace {

const std::string kSwedishWeakWarning =
    "Varning|\"Blowfish 256-bit (CBC)\" ger nästan inget skydd: den som gissar de första 8 byten "
    "i en fil kan läsa hela filen. Inställningen finns bara för att öppna äldre filer; använd "
    "\"AES 256-bit (CBC)\" för att skydda en fil.\n\nVill du ändå kryptera med \"Blowfish "
    "256-bit (CBC)\"?";

}  // namespace

// The warning before encrypting with a Blowfish item: warning icon, Yes and
// No with No the default; No changes nothing, Yes leads to the usual
// question. AES items go straight to the question.
class WeakCipherTest : public TGuiTest {
 protected:
  // After a refusal: no further box, the fields as they were, the file untouched.
  void ExpectUntouched(const std::string& what, int item) {
    Sleep(1000);
    TWindowDriver& w = Window();
    const std::string box = w.Box();
    if (box == "none") {
      ASSERT_TRUE(WaitCommandEnd(what));
    }
    EXPECT_EQ(Joined("none", Win("weak.bin"), std::to_string(item), "1"),
              Joined(box, w.Text(IDC_FILENAME), std::to_string(w.Selected(IDC_ENCRYPTION)),
                     Flag(w.Enabled(IDC_ENCRYPT))))
        << what << ": no further box, fields kept (box|name|item|Encrypt)";
    EXPECT_EQ(original_, ReadFileBytes(WinPath("weak.bin"))) << what << ": the file is unchanged";
    EXPECT_FALSE(FileExists(WinPath("weak.TMP"))) << what << ": no temporary file";
  }

  const std::string original_ = RandomBytes(3000);
};

TEST_F(WeakCipherTest, WarningBeforeBlowfish) {
  WriteFileBytes(WinPath("weak.bin"), original_);
  ASSERT_TRUE(Start("en_US.UTF-8"));
  TWindowDriver& w = Window();
  for (int item : {2, 3, 4}) {
    SCOPED_TRACE("item " + std::to_string(item));
    FillIn("weak.bin", "secret", item);
    w.Click(IDC_ENCRYPT);
    EXPECT_EQ(WeakWarning(item), w.WaitBox(20000)) << "the warning";
    EXPECT_EQ("warning|6,7|7", w.BoxKind()) << "warning icon, Yes and No, No the default";
    w.AnswerBox(IDNO);
    ExpectUntouched("No to the warning", item);
  }
  // Yes: the usual question follows; No to it still changes nothing.
  FillIn("weak.bin", "secret", 4);
  w.Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBoxes(
      {{"item 4: the warning", 20, Exactly(WeakWarning(4)), IDYES},
       {"item 4, Yes to the warning: the question follows", 20, Exactly(kQuestion), IDNO}}));
  ExpectUntouched("item 4, Yes to the warning, No to the question", 4);
  // The question, unlike the warning, has Yes as its default.
  for (int item : {0, 1}) {
    FillIn("weak.bin", "secret", item);
    w.Click(IDC_ENCRYPT);
    const std::string box = w.WaitBox(20000);
    EXPECT_EQ(Joined(kQuestion, "question", "6,7", "6"), Joined(box, w.BoxKind()))
        << "item " << item << ": no warning, the question";
    w.AnswerBox(IDNO);
    ASSERT_TRUE(WaitCommandEnd("item " + std::to_string(item) + ", No to the question"));
  }
  Stop();

  ASSERT_TRUE(Start("sv_SE.UTF-8"));
  FillIn("weak.bin", "secret", 3);
  Window().Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBox("item 3 in Swedish: the warning", 20, Exactly(kSwedishWeakWarning), IDNO));
  ExpectUntouched("item 3 in Swedish, No to the warning", 3);
}
