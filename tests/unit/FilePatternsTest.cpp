#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/CliSupport.h"
#include "cli/FilePatterns.h"
#include "platform/Language.h"

namespace {

// A folder as the system would list it, in its own order: "" is the current one.
const std::map<TText, std::vector<TFolderEntry>> kFolders = {
    {u"",
     {{u"b.txt"},
      {u"notes.TXT"},
      {u"a.txt"},
      {u"docs.txt", true},
      {u"[1].txt"},
      {u"README"},
      {u"a.txt.bak"},
      {u"ab.doc"},
      {u"A.txt"}}},
    {u"sub\\", {{u"z.txt"}, {u"y.txt"}}},
    {u"C:", {{u"c.txt"}}},
    {u"\\\\?\\D:\\x\\", {{u"long.txt"}}},
    // A name a fake folder can hold but Windows cannot: it is taken as written.
    {u"odd/", {{u"a*b"}, {u"axb"}}},
};

bool FakeList(const TText& folder, std::vector<TFolderEntry>& entries) {
  const auto found = kFolders.find(folder);
  if (found == kFolders.end()) return false;
  entries = found->second;
  return true;
}

struct TExpansion {
  int status;
  std::vector<std::string> files;
  std::string err;
};

TExpansion Expand(std::vector<std::string> files, bool foldersToo = false) {
  std::ostringstream err;
  const int status = ExpandFilePatterns(files, FakeList, "DATA", foldersToo, err);
  return {status, files, err.str()};
}

TEST(FilePatterns, ExpandsTheLastPartAgainstItsFolder) {
  SetLanguageArguments({u"/ENGLISH"});
  using Names = std::vector<std::string>;
  const struct {
    Names given, expected;
  } cases[] = {
      // Case-insensitive, by name, the folder's order for names equal but for case;
      // the folder "docs.txt" is no file.
      {{"*.txt"}, {"a.txt", "A.txt", "b.txt", "notes.TXT", "[1].txt"}},
      {{"?.txt"}, {"a.txt", "A.txt", "b.txt"}},
      {{"a*"}, {"a.txt", "A.txt", "a.txt.bak", "ab.doc"}},
      {{"*.*"},
       {"a.txt", "A.txt", "a.txt.bak", "ab.doc", "b.txt", "notes.TXT", "README", "[1].txt"}},
      {{"*."}, {"README"}},
      {{"readme.*"}, {"README"}},
      // Brackets are no pattern; a name without * or ? is never looked up.
      {{"[1].txt", "missing.txt"}, {"[1].txt", "missing.txt"}},
      // The folder part stays as written, a drive's "C:" and "\\?\" included.
      {{"sub\\*.txt", "C:*", "\\\\?\\D:\\x\\*.txt"},
       {"sub\\y.txt", "sub\\z.txt", "C:c.txt", "\\\\?\\D:\\x\\long.txt"}},
      {{"odd/a*b", "odd/a?b"}, {"odd/a*b", "odd/a*b", "odd/axb"}},
  };
  for (const auto& c : cases) {
    const TExpansion result = Expand(c.given);
    EXPECT_EQ(result.status, 0) << c.given[0] << result.err;
    EXPECT_EQ(result.files, c.expected) << c.given[0];
  }
}

// With -r a folder stands for its files, so a pattern takes folders too.
TEST(FilePatterns, TakesFoldersWhenTheyStandForTheirFiles) {
  const TExpansion result = Expand({"d*", "*.txt"}, true);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.files, (std::vector<std::string>{"docs.txt", "a.txt", "A.txt", "b.txt",
                                                    "docs.txt", "notes.TXT", "[1].txt"}));
}

TEST(FilePatterns, APatternThatMatchesNoFileIsRefusedByName) {
  const struct {
    const char* pattern;
    bool folderHint;
  } cases[] = {
      {"*.pdf", false},       {"docs.*", false},     // only a folder matches
      {"gone\\*.txt", false},                        // no such folder
      {"s*\\*.txt", true},    {"s?b\\z.txt", true},  // a pattern in the folder part
  };
  for (const auto& c : cases) {
    SetLanguageArguments({u"/ENGLISH"});
    TExpansion result = Expand({"a.txt", c.pattern});
    EXPECT_EQ(result.status, ExitUsage) << c.pattern;
    EXPECT_EQ(result.files, (std::vector<std::string>{"a.txt", c.pattern})) << "left as given";
    EXPECT_NE(result.err.find("No file matches '" + std::string(c.pattern) + "'."),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("DATA"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("not in its folders") != std::string::npos, c.folderHint)
        << result.err;
    SetLanguageArguments({u"/SWEDISH"});
    result = Expand({c.pattern});
    EXPECT_NE(result.err.find("Ingen fil passar in på '" + std::string(c.pattern) + "'."),
              std::string::npos)
        << result.err;
  }
  SetLanguageArguments({});
}

}  // namespace
