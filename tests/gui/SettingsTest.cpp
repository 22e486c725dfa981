// The cipher item that the program keeps between runs: in Sealwright.INI
// beside the program, or in the user's own folder where the program's folder
// cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "FolderLock.h"
#include "GuiTest.h"
#include "TestFiles.h"

class SettingsTest : public TGuiTest {
 protected:
  // The item that a new start of the program selects; the program runs on.
  int SelectedAfterStart() {
    const testing::AssertionResult started = Start("en_US.UTF-8");
    if (!started) throw std::runtime_error(started.message());
    return Window().Selected(IDC_ENCRYPTION);
  }
  void SelectAndStop(int item) {
    Window().Select(IDC_ENCRYPTION, item);
    Stop();
  }
  static std::string BesideValue() { return IniValues(GuiPaths().Ini, "Encryption"); }
  static std::string UserValue() { return IniValues(GuiPaths().UserIni, "Encryption"); }
  static void WriteBeside(const std::string& value) {
    WriteFileBytes(GuiPaths().Ini, "[Main]\r\nEncryption=" + value + "\r\n");
  }
};

TEST_F(SettingsTest, BesideTheProgram) {
  EXPECT_EQ(1, SelectedAfterStart()) << "no settings file: item";
  SelectAndStop(3);
  EXPECT_EQ(0u, ExitCode()) << "exit code after closing";
  const std::vector<std::string> lines = TextLines(GuiPaths().Ini);
  const bool section = std::find(lines.begin(), lines.end(), "[Main]") != lines.end();
  EXPECT_EQ("[Main] 3", std::string(section ? "[Main]" : "") + " " + BesideValue())
      << "stored item";
  EXPECT_EQ(3, SelectedAfterStart()) << "restored item";
  // A killed program stores nothing.
  Window().Select(IDC_ENCRYPTION, 2);
  Kill();
  EXPECT_EQ("3", BesideValue()) << "killed program stores nothing";

  const struct {
    const char* Stored;
    int Item;
  } cases[] = {{"9", 1}, {"-1", 1}, {"abc", 1}, {"0x4", 4}, {"$2", 2}};
  for (const auto& c : cases) {
    WriteBeside(c.Stored);
    EXPECT_EQ(c.Item, SelectedAfterStart()) << "stored value '" << c.Stored << "': item";
    Stop();
  }
}

// For a standard user C:\Program Files cannot be written: the item goes to
// the user's own folder and survives a restart; once the program's folder is
// writable again, the file there wins.
TEST_F(SettingsTest, Elsewhere) {
  const TGuiPaths& paths = GuiPaths();
  TFolderLock lock(paths.ProgramFolder, paths.Ini);
  if (lock.Lock()) {
    EXPECT_EQ(1, SelectedAfterStart()) << "folder not writable: item";
    SelectAndStop(2);
    EXPECT_EQ("2 no", UserValue() + " " + (FileExists(paths.Ini) ? "yes" : "no"))
        << "folder not writable: kept in the user's folder, nothing beside the program";
    EXPECT_EQ(2, SelectedAfterStart()) << "folder not writable: item after a restart";
    Stop();
    // A file an administrator left beside the program gives the starting
    // value until the user has a file of his own.
    lock.Unlock();
    WriteBeside("3");
    RemoveTree(paths.UserIniFolder);
    ASSERT_TRUE(lock.Lock()) << "the program's folder and file cannot be locked again";
    EXPECT_EQ(3, SelectedAfterStart())
        << "folder and file not writable, no file of the user's: item from beside";
    SelectAndStop(4);
    EXPECT_EQ("4 3", UserValue() + " " + BesideValue())
        << "folder and file not writable: kept in the user's folder, the file beside unchanged";
    lock.Unlock();
    EXPECT_EQ(3, SelectedAfterStart()) << "folder writable again: item from beside the program";
    SelectAndStop(0);
    EXPECT_EQ("0 4", BesideValue() + " " + UserValue())
        << "folder writable again: kept beside the program, the user's file unchanged";
  } else {
    lock.Unlock();
    std::printf(
        "note: the program's folder cannot be made unwritable here; only the unwritable "
        "file is tested\n");
  }
  // A file that cannot be written in a writable folder: a folder of that name.
  RemoveTree(paths.UserIniFolder);
  RemoveTree(paths.Ini);
  MakeFolders(paths.Ini);
  EXPECT_EQ(1, SelectedAfterStart()) << "settings file not writable: item";
  SelectAndStop(0);
  EXPECT_EQ("0", UserValue()) << "settings file not writable: kept in the user's folder";
  EXPECT_EQ(0, SelectedAfterStart()) << "settings file not writable: item after a restart";
  Stop();
  RemoveTree(paths.Ini);
  RemoveTree(paths.UserIniFolder);
}
