// A 32-bit program on 64-bit Windows (WOW64): the names and keys it is given by
// 64-bit programs (Explorer, a console) must reach what they name there, not
// the 32-bit twins the system would substitute. Runs in a 32-bit build under a
// 64-bit system (the win32 tests under Wine); skipped elsewhere.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "cli/CliApp.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/WinApi_win.h"

namespace {

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

TText WindowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
  return TText(reinterpret_cast<const char16_t*>(buffer), length);
}

// Written and read without the code under test.
bool PutRaw(const TText& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << bytes;
  out.close();
  return bool(out);
}

std::string GetRaw(const TText& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One file of the same name in the system folder as 64-bit programs see it
// (reached from here as Sysnative) and in its 32-bit twin, SysWOW64.
class Wow64Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsWow64()) GTEST_SKIP() << "not a 32-bit program on 64-bit Windows";
    const TText windows = WindowsFolder();
    const TText name = u"sw-wow64-" + TextFromUtf8(std::to_string(GetCurrentProcessId())) + u".txt";
    named_ = windows + u"\\System32\\" + name;
    native_ = windows + u"\\Sysnative\\" + name;
    twin_ = windows + u"\\SysWOW64\\" + name;
    folder_ = windows + u"\\System32";
    name_ = name;
    if (!PutRaw(native_, kNative) || !PutRaw(twin_, kTwin))
      GTEST_SKIP() << "no right to write into the system folders";
  }
  void TearDown() override {
    DeleteFileW(Wide(native_));
    DeleteFileW(Wide(twin_));
  }

  static constexpr const char* kNative = "the file Explorer shows";
  static constexpr const char* kTwin = "its 32-bit twin";
  TText named_, native_, twin_, folder_, name_;
};

TEST_F(Wow64Test, TheFileSystemOpensTheFileOtherProgramsName) {
  TFileSystem& system = SystemFileSystem();
  char buffer[64] = {};
  {
    auto file = system.Open(named_, TOpenMode::Read);
    EXPECT_EQ(std::string(buffer, file->Read(buffer, sizeof buffer)), kNative) << "by its path";
  }
  {
    auto folder = system.OpenFolder(folder_);
    auto file = folder->Open(name_, TOpenMode::Read);
    EXPECT_EQ(std::string(buffer, file->Read(buffer, sizeof buffer)), kNative)
        << "by its name in the held folder";
  }
  EXPECT_EQ(system.KindOf(named_), TPathKind::File);
  EXPECT_TRUE(system.FileExists(named_));
}

// Encrypted in place and back, as Explorer's command runs it: the twin is
// never read, written or destroyed.
TEST_F(Wow64Test, ACommandInPlaceWorksOnTheNamedFileAndLeavesItsTwin) {
  TMemoisedDerivations memoised;
  const std::string path = Utf8FromText(named_);
  for (const char* command : {"encrypt", "decrypt"}) {
    std::istringstream in("password\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({command, "--password-file", "-", "--yes", path}, in, out, err), 0)
        << command << ": " << out.str() << err.str();
    EXPECT_EQ(GetRaw(twin_), kTwin) << command;
    if (std::string(command) == "encrypt") {
      EXPECT_NE(GetRaw(native_), kNative) << "not encrypted";
    }
  }
  EXPECT_EQ(GetRaw(native_), kNative);
}

// The Explorer command's keys (below Software\Classes) are shared by both
// views: what the 32-bit program writes is what 64-bit Explorer reads.
TEST(Wow64RegistryTest, TheUsersFileVerbsAreTheOnes64BitProgramsRead) {
  if (!IsWow64()) GTEST_SKIP() << "not a 32-bit program on 64-bit Windows";
  const TText key = u"Software\\Classes\\*\\shell\\SealwrightViewTest";
  TRegistry& registry = SystemRegistry();
  ASSERT_TRUE(registry.CreateKey(TRegistryRoot::CurrentUser, key));
  ASSERT_TRUE(registry.SetString(TRegistryRoot::CurrentUser, key, u"", u"&Sealwright..."));
  HKEY opened = nullptr;
  EXPECT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened),
      ERROR_SUCCESS)
      << "not in the 64-bit view";
  if (opened) RegCloseKey(opened);
  EXPECT_TRUE(registry.DeleteTree(TRegistryRoot::CurrentUser, key));
  EXPECT_NE(
      RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened),
      ERROR_SUCCESS)
      << "still in the 64-bit view after its deletion";
}

}  // namespace

#endif  // _WIN32
