// A file named by its 8.3 short name ("QUAR~RTZ.DOC") is worked on under its
// long name, so the result keeps the name the user gave the file.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <sstream>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "cli/CliApp.h"
#include "commands/CommandKey.h"
#include "platform/FileNames.h"
#include "platform/Toolz.h"
#include "platform/WinApi_win.h"

namespace {

const char kLong[] = "Quarterly Report 2026.docx";
const char kOther[] = "other.txt";

// The short form of an existing file's whole name; the name itself where the
// file system keeps no short names.
TText ShortPathOf(const TText& path) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetShortPathNameW(Wide(path), buffer, DWORD(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return path;
  return TText(reinterpret_cast<const char16_t*>(buffer), length);
}

class FileNamesWinTest : public CommandFixture {
 protected:
  void SetUp() override {
    folder.Put(kLong, "the quarter's figures");
    folder.Put(kOther, "another file");
    shortPath = ShortPathOf(folder.Path(kLong));
    if (SplitPath(shortPath).Name == SplitPath(folder.Path(kLong)).Name)
      GTEST_SKIP() << "this file system gives no short names";
  }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--english");
    std::istringstream in("pw\n");
    std::ostringstream out, err;
    const int status = RunCli(args, in, out, err);
    said = out.str() + err.str();
    return status;
  }

  TText shortPath;
  std::string said;
};

TEST_F(FileNamesWinTest, AShortNameStandsForTheLongOne) {
  const TText longPath = folder.Path(kLong);
  EXPECT_EQ(UpperText(WithLongNames(shortPath)), UpperText(longPath));
  EXPECT_EQ(SplitPath(WithLongNames(shortPath)).Name, SplitPath(longPath).Name);
  // Nothing to resolve: the name as given, its letters' case included.
  const TText lower = LowerText(longPath);
  EXPECT_EQ(WithLongNames(lower), lower);
  const TText missing = SplitPath(shortPath).Folder + u"GONE~1.DOC";
  EXPECT_EQ(WithLongNames(missing), missing);
}

// In place, alone and in a batch: the long name keeps the content, and no
// file of the short name is left.
TEST_F(FileNamesWinTest, TheResultKeepsTheLongName) {
  const std::string shortName = Utf8FromText(shortPath);
  const std::string other = Utf8FromText(folder.Path(kOther));
  const struct {
    const char* name;
    std::vector<std::string> encrypt, decrypt;
  } cases[] = {
      {"one file",
       {"encrypt", "--yes", "--password-file", "-", shortName},
       {"decrypt", "--yes", "--password-file", "-", shortName}},
      {"a batch",
       {"encrypt", "--yes", "--password-file", "-", shortName, other},
       {"decrypt", "--yes", "--password-file", "-", other, shortName}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.encrypt), ExitSuccess) << c.name << ": " << said;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{kLong, kOther})) << c.name;
    EXPECT_NE(folder.Get(kLong), "the quarter's figures") << c.name;
    ASSERT_EQ(Run(c.decrypt), ExitSuccess) << c.name << ": " << said;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{kLong, kOther})) << c.name;
    EXPECT_EQ(folder.Get(kLong), "the quarter's figures") << c.name;
    EXPECT_EQ(folder.Get(kOther), "another file") << c.name;
  }
}

}  // namespace

#endif
