// The program as the shell meets it: the Explorer command it adds for the
// user, a file named on its command line, a file dropped on its window.
#include <gtest/gtest.h>

#include "GuiTest.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "Utf8.h"

using ShellTest = TGuiTest;

TEST_F(ShellTest, ExplorerCommand) {
  const std::string command = "\"" + Utf8(GuiPaths().Program) + "\" \"%1\"";
  const auto values = [] {
    return RegistryStrings(HKEY_CURRENT_USER, L"Software\\Classes\\*\\shell\\SWRT");
  };
  const auto integration = [&](const std::string& what, int menuCommand,
                               const std::string& message) {
    Window().MenuCommand(menuCommand);
    return NextBox(what + ": message", 20, Exactly("Information|" + message), IDOK);
  };
  ASSERT_TRUE(Start("en_US.UTF-8"));
  ASSERT_TRUE(
      integration("add", IDM_ADD_INTEGRATION, "Integration with Windows has been added/updated."));
  // Player: the command stays in the menu for selections of more than 15 files.
  EXPECT_EQ("&Sealwright...|Player|" + command, values())
      << "add: caption, multiple selection and command";
  Stop();
  ASSERT_TRUE(Start("sv_SE.UTF-8"));
  ASSERT_TRUE(integration("add in Swedish", IDM_ADD_INTEGRATION,
                          "Integreringen med Windows har lagts till/uppdaterats."));
  EXPECT_EQ("&Förseglaren...|Player|" + command, values()) << "add in Swedish: caption replaced";
  Stop();
  ASSERT_TRUE(Start("en_US.UTF-8"));
  ASSERT_TRUE(
      integration("remove", IDM_REMOVE_INTEGRATION, "Integration with Windows has been removed."));
  EXPECT_EQ("", values()) << "remove: keys gone";
  ASSERT_TRUE(integration("remove again", IDM_REMOVE_INTEGRATION,
                          "Integration with Windows has been removed."));
}

// A file named on the command line, as the Explorer command passes it, and a
// file dropped on the window, are taken as Browse takes a file.
TEST_F(ShellTest, CommandLine) {
  MakeFolders(WinPath("my files"));
  MakeFolders(WinPath("folder"));
  WriteFileBytes(WinPath("my files/plain file.txt"), RandomBytes(300));
  WriteFileBytes(WinPath("sealed.bin"), kSignature + RandomBytes(40));
  const std::string plain = Win("my files/plain file.txt"), sealed = Win("sealed.bin");
  const std::string password = std::to_string(IDC_PASSWORD);
  const auto state = [this](int button) {
    TWindowDriver& w = Window();
    const std::string name = w.Text(IDC_FILENAME);
    return Joined(name, w.Focus(), Flag(w.Enabled(button)), w.DefaultButton());
  };

  ASSERT_TRUE(Start("en_US.UTF-8", {plain}));
  EXPECT_EQ(Joined(plain, password, "1", std::to_string(IDC_ENCRYPT)), state(IDC_ENCRYPT))
      << "command-line file: name|focus|Encrypt|default button";
  Stop();
  ASSERT_TRUE(Start("sv_SE.UTF-8", {"/ENGLISH", sealed}));
  EXPECT_EQ(Joined(kEnglishCaption, sealed, password, "1", std::to_string(IDC_DECRYPT)),
            Joined(Window().Caption(), state(IDC_DECRYPT)))
      << "/ENGLISH and an encrypted file: caption|name|focus|Decrypt|default button";
  Stop();
  ASSERT_TRUE(Start("en_US.UTF-8", {Win("missing.txt"), Win("folder"), plain}));
  EXPECT_EQ(plain, Window().Text(IDC_FILENAME)) << "first existing file taken";
  Stop();
  ASSERT_TRUE(Start("en_US.UTF-8"));
  Window().Drop(sealed);
  // The drop is posted, as the shell posts it.
  ASSERT_TRUE(Window().WaitText(IDC_FILENAME, sealed, 10000)) << "the dropped file was not taken";
  ASSERT_TRUE(Window().Responds(10000));
  EXPECT_EQ(Joined(sealed, password, "1", std::to_string(IDC_DECRYPT)), state(IDC_DECRYPT))
      << "dropped file: name|focus|Decrypt|default button";
}
