// Adding and removing the Explorer command: what is written where, in which
// order, and what the user is told, against a registry that can fail any call.
// On Windows the real registry runs the same operations below a test key.
#include "app/ShellIntegration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "platform/Language.h"
#include "platform/Registry.h"

#ifdef _WIN32
#include "platform/WinApi_win.h"
#endif

namespace {

// The default value of this key is the caption; kCommand is its subkey, so deleting this tree
// takes the command along. The asterisk is part of the key name, under which Windows looks up
// entries for files of every type.
const TText kVerb = u"Software\\Classes\\*\\shell\\SWRT";
const TText kCommand = u"Software\\Classes\\*\\shell\\SWRT\\command";
const TText kExe = u"C:\\Program Files\\Seal Wright\\Sealwright.exe";
// The program path is quoted because it contains spaces, and "%1", which Explorer replaces with
// the selected file, is quoted for the same reason.
const TText kExeCommandLine = u"\"C:\\Program Files\\Seal Wright\\Sealwright.exe\" \"%1\"";

const TText kAdded = u"Integration with Windows has been added/updated.";
const TText kAddedSwedish = u"Integreringen med Windows har lagts till/uppdaterats.";
const TText kRemoved = u"Integration with Windows has been removed.";
const TText kRemovedSwedish = u"Integreringen med Windows har tagits bort.";

// Holds one language for a scope. The setting is global and outlives a test, so the destructor
// hands it back by passing an empty argument list. Declare the guard before the call whose message
// or caption is checked. Copying is disabled so that the destructor runs once per guard.
class LanguageGuard {
 public:
  explicit LanguageGuard(bool swedish) { SetSwedish(swedish); }
  ~LanguageGuard() { SetLanguageArguments({}); }
  LanguageGuard(const LanguageGuard&) = delete;
  LanguageGuard& operator=(const LanguageGuard&) = delete;
};

// compare cuts the range to the length of text, so a text shorter than start is merely unequal and
// nothing throws: "ab" against "abc" gives false.
bool StartsWith(const TText& text, const TText& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The prefix becomes part of the keys of Keys and of the records in Calls and Failing, so the
// literals in the tests must spell it the same way.
std::string RootName(TRegistryRoot root) {
  return root == TRegistryRoot::LocalMachine ? "HKLM" : "HKCU";
}

// Keys by "HKCU\path", each with its values. Every call is recorded as
// "<Call> <root>\<path>"; a call whose record is in Failing fails and changes
// nothing. After every change the fake checks that no caption stands without
// its command, under either root.
class FakeRegistry : public TRegistry {
 public:
  // The map is flat: a subkey belongs to its parent only through the text of its path. Lookup is
  // case-sensitive, unlike in the Windows registry. Indexing with a new path creates an empty key,
  // which some tests use to plant one.
  std::map<std::string, std::map<TText, TText>> Keys;
  // Failed calls are listed too, because the record is made before the outcome is decided.
  std::vector<std::string> Calls;
  // Entries must match a whole record. The value name is not part of a record, so a failing
  // SetString on a key fails for all values of that key.
  std::set<std::string> Failing;
  // Once set it stays set, so a caption that lacked its command only for a moment between two
  // calls is still found at the end.
  bool CaptionWithoutCommandSeen = false;

  bool CreateKey(TRegistryRoot root, const TText& path) override {
    if (!Record("CreateKey", root, path)) return false;
    // Creates the ancestors as well, as the real registry does: for "Software\Classes\*" the loop
    // adds "Software" and "Software\Classes", and the line after it adds the full path. Indexing
    // leaves the values of a key that already exists untouched.
    for (std::size_t end = path.find(u'\\'); end != TText::npos; end = path.find(u'\\', end + 1)) {
      Keys[Id(root, path.substr(0, end))];
    }
    Keys[Id(root, path)];
    Check();
    return true;
  }

  bool SetString(TRegistryRoot root, const TText& path, const TText& valueName,
                 const TText& text) override {
    if (!Record("SetString", root, path)) return false;
    const auto key = Keys.find(Id(root, path));
    // Writing does not create the key: a caller that skips CreateKey gets false here, just as
    // RealRegistryTest expects of the system registry.
    if (key == Keys.end()) return false;
    key->second[valueName] = text;
    Check();
    return true;
  }

  // Returns false for a forced failure, a missing key and a missing value alike, and leaves text
  // as it was in those cases.
  bool GetString(TRegistryRoot root, const TText& path, const TText& valueName,
                 TText& text) override {
    if (!Record("GetString", root, path)) return false;
    const auto key = Keys.find(Id(root, path));
    if (key == Keys.end()) return false;
    const auto value = key->second.find(valueName);
    if (value == key->second.end()) return false;
    text = value->second;
    return true;
  }

  // Deleting a key that does not exist succeeds, which lets a removal be repeated.
  bool DeleteTree(TRegistryRoot root, const TText& path) override {
    if (!Record("DeleteTree", root, path)) return false;
    const std::string id = Id(root, path);
    for (auto key = Keys.begin(); key != Keys.end();) {
      // The added backslash limits the match to real subkeys: deleting "shell\SWRT" takes
      // "shell\SWRT\command" but would leave a neighbour such as "shell\SWRT2".
      const bool below = key->first == id || key->first.rfind(id + "\\", 0) == 0;
      // Erasing invalidates the iterator, so the loop continues from the one erase returns and has
      // no step in its header.
      key = below ? Keys.erase(key) : std::next(key);
    }
    Check();
    return true;
  }

  bool KeyExists(TRegistryRoot root, const TText& path) override {
    // A forced failure looks the same to the caller as an absent key.
    if (!Record("KeyExists", root, path)) return false;
    return Keys.count(Id(root, path)) != 0;
  }

  // The entry as an older installation or an earlier run left it.
  void Register(TRegistryRoot root, const TText& caption, const TText& commandLine) {
    // Writes to the map directly, so the setup leaves no trace in Calls, cannot be made to fail
    // and does not run Check; the caption may therefore be stored before the command. Parent keys
    // are not created.
    Keys[Id(root, kVerb)][u""] = caption;
    Keys[Id(root, kCommand)][u""] = commandLine;
  }

  TText Value(TRegistryRoot root, const TText& path) const {
    const auto key = Keys.find(Id(root, path));
    // The two markers tell a missing key from a key without a default value when a comparison
    // fails.
    if (key == Keys.end()) return u"<no key>";
    const auto value = key->second.find(u"");
    return value == key->second.end() ? u"<no value>" : value->second;
  }

  bool Has(TRegistryRoot root, const TText& path) const { return Keys.count(Id(root, path)) != 0; }

  // Looks for the value and not just the key: creating the command key also creates the verb key
  // as its ancestor, and that key has no caption yet.
  bool HasDefault(TRegistryRoot root, const TText& path) const {
    const auto key = Keys.find(Id(root, path));
    return key != Keys.end() && key->second.count(u"") != 0;
  }

  // Gives the position of the first equal record, or Calls.size() when there is none; a test of
  // order must therefore also check that the later call took place.
  std::size_t IndexOf(const std::string& call) const {
    return static_cast<std::size_t>(std::find(Calls.begin(), Calls.end(), call) - Calls.begin());
  }

 private:
  static std::string Id(TRegistryRoot root, const TText& path) {
    return RootName(root) + "\\" + Utf8FromText(path);
  }

  // Records first and decides afterwards. A false result makes the caller return before it changes
  // anything, which is how a forced failure leaves the keys as they were.
  bool Record(const char* call, TRegistryRoot root, const TText& path) {
    Calls.push_back(std::string(call) + " " + Id(root, path));
    return Failing.count(Calls.back()) == 0;
  }

  // Runs after each successful CreateKey, SetString and DeleteTree, so it sees the states between
  // the steps of an operation and not only the final one.
  void Check() {
    for (const TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine}) {
      if (HasDefault(root, kVerb) && !HasDefault(root, kCommand)) {
        CaptionWithoutCommandSeen = true;
      }
    }
  }
};

const std::string kCreateCommand = "CreateKey HKCU\\Software\\Classes\\*\\shell\\SWRT\\command";
const std::string kSetCommand = "SetString HKCU\\Software\\Classes\\*\\shell\\SWRT\\command";
// This text is also the beginning of kSetCommand; the two stay apart because IndexOf and Failing
// compare whole records.
const std::string kSetCaption = "SetString HKCU\\Software\\Classes\\*\\shell\\SWRT";
const std::string kDeleteUser = "DeleteTree HKCU\\Software\\Classes\\*\\shell\\SWRT";
const std::string kDeleteMachine = "DeleteTree HKLM\\Software\\Classes\\*\\shell\\SWRT";

const TRegistryRoot kUser = TRegistryRoot::CurrentUser;
const TRegistryRoot kMachine = TRegistryRoot::LocalMachine;

TEST(ShellIntegrationTest, AddWritesTheCommandFirstThenTheCaptionForTheUserOnly) {
  LanguageGuard english(false);
  FakeRegistry registry;
  const TShellIntegrationResult result = AddShellIntegration(registry, kExe);

  EXPECT_TRUE(result.Succeeded);
  EXPECT_EQ(result.Message, kAdded);
  EXPECT_EQ(registry.Value(kUser, kCommand), kExeCommandLine);
  EXPECT_EQ(registry.Value(kUser, kVerb), u"&Sealwright...");
  // Explorer shows the command for selections of more than 15 files too.
  EXPECT_EQ(registry.Keys["HKCU\\" + Utf8FromText(kVerb)][u"MultiSelectModel"], u"Player");
  EXPECT_LT(registry.IndexOf(kSetCommand), registry.IndexOf(kSetCaption));
  // Without this bound a caption that was never written would pass the comparison above, since
  // IndexOf would then return the number of calls.
  EXPECT_LT(registry.IndexOf(kSetCaption), registry.Calls.size());
  EXPECT_FALSE(registry.CaptionWithoutCommandSeen);
  // Covers reads as well as writes: adding may not touch the machine-wide root at all.
  for (const std::string& call : registry.Calls) {
    EXPECT_EQ(call.find("HKLM"), std::string::npos) << call;
  }
}

TEST(ShellIntegrationTest, AddingAgainInSwedishReplacesCaptionAndCommand) {
  FakeRegistry registry;
  {
    // The inner scope ends this guard before the Swedish one starts, so its destructor cannot undo
    // the second choice.
    LanguageGuard english(false);
    ASSERT_TRUE(AddShellIntegration(registry, u"C:\\Old\\Sealwright.exe").Succeeded);
  }
  LanguageGuard swedish(true);
  const TShellIntegrationResult result = AddShellIntegration(registry, u"D:\\Nya verktyg\\S.exe");

  EXPECT_TRUE(result.Succeeded);
  EXPECT_EQ(result.Message, kAddedSwedish);
  EXPECT_EQ(registry.Value(kUser, kVerb), u"&Förseglaren...");
  EXPECT_EQ(registry.Value(kUser, kCommand), u"\"D:\\Nya verktyg\\S.exe\" \"%1\"");
}

// Whatever step fails, the user hears that nothing was added, and at no moment
// does a caption stand without its command. A new entry is taken away again; an
// entry from before keeps working.
TEST(ShellIntegrationTest, AFailingStepIsReportedAndLeavesNoCaptionWithoutCommand) {
  // Three failing steps, with and without an earlier entry, in two languages: twelve runs, each
  // with a fresh registry.
  for (const std::string& failing : {kCreateCommand, kSetCommand, kSetCaption}) {
    for (const bool existed : {false, true}) {
      for (const bool swedish : {false, true}) {
        SCOPED_TRACE(failing + (existed ? ", entry existed" : ", no entry") +
                     (swedish ? ", Swedish" : ", English"));
        LanguageGuard language(swedish);
        FakeRegistry registry;
        if (existed) registry.Register(kUser, u"&Sealwright...", u"\"C:\\Old.exe\" \"%1\"");
        registry.Failing.insert(failing);

        const TShellIntegrationResult result = AddShellIntegration(registry, kExe);

        EXPECT_FALSE(result.Succeeded);
        EXPECT_TRUE(
            StartsWith(result.Message, swedish ? u"Integreringen med Windows kunde inte läggas till"
                                               : u"Integration with Windows could not be added"))
            << Utf8FromText(result.Message);
        EXPECT_FALSE(registry.CaptionWithoutCommandSeen);
        if (existed) {
          EXPECT_EQ(registry.Value(kUser, kVerb), u"&Sealwright...");
          // Only the presence of a command is required, not which one: when writing the caption
          // fails, the new command may already have replaced the old.
          EXPECT_TRUE(registry.HasDefault(kUser, kCommand));
        } else {
          // If SetString on the command fails, CreateKey has already made both keys, so this holds
          // only when the verb key is cleared away too, not just its values.
          EXPECT_FALSE(registry.Has(kUser, kVerb));
        }
      }
    }
  }
}

TEST(ShellIntegrationTest, AddWithoutTheProgramPathWritesNothing) {
  LanguageGuard english(false);
  FakeRegistry registry;
  const TShellIntegrationResult result = AddShellIntegration(registry, u"");
  EXPECT_FALSE(result.Succeeded);
  EXPECT_TRUE(StartsWith(result.Message, u"Integration with Windows could not be added"));
  // Calls is not checked, so reading would be allowed; what counts is that no key came into being.
  EXPECT_TRUE(registry.Keys.empty());
}

TEST(ShellIntegrationTest, RemoveDeletesBothKeysAndSucceedsAgainWhenNothingIsLeft) {
  for (const bool swedish : {false, true}) {
    SCOPED_TRACE(swedish ? "Swedish" : "English");
    LanguageGuard language(swedish);
    FakeRegistry registry;
    registry.Register(kUser, u"&Sealwright...", kExeCommandLine);
    // A neighbouring command under the same parent shows whether the deletion reaches too far.
    registry.Keys["HKCU\\Software\\Classes\\*\\shell\\Other"];

    const TShellIntegrationResult first = RemoveShellIntegration(registry);
    EXPECT_TRUE(first.Succeeded);
    EXPECT_EQ(first.Message, swedish ? kRemovedSwedish : kRemoved);
    EXPECT_FALSE(registry.Has(kUser, kVerb));
    EXPECT_FALSE(registry.Has(kUser, kCommand));
    EXPECT_TRUE(registry.Keys.count("HKCU\\Software\\Classes\\*\\shell\\Other"));

    // Nothing is left by now, yet the user gets the same success message as the first time.
    const TShellIntegrationResult second = RemoveShellIntegration(registry);
    EXPECT_TRUE(second.Succeeded);
    EXPECT_EQ(second.Message, first.Message);
  }
}

TEST(ShellIntegrationTest, RemoveReportsAUserEntryThatCannotBeDeleted) {
  LanguageGuard english(false);
  FakeRegistry registry;
  registry.Register(kUser, u"&Sealwright...", kExeCommandLine);
  registry.Failing.insert(kDeleteUser);

  const TShellIntegrationResult result = RemoveShellIntegration(registry);
  EXPECT_FALSE(result.Succeeded);
  EXPECT_TRUE(StartsWith(result.Message, u"Integration with Windows could not be removed"))
      << Utf8FromText(result.Message);
}

TEST(ShellIntegrationTest, RemoveDeletesAMachineWideEntryWhenTheRightsAllowIt) {
  LanguageGuard english(false);
  FakeRegistry registry;
  registry.Register(kUser, u"&Sealwright...", kExeCommandLine);
  registry.Register(kMachine, u"&Sealwright...", u"\"C:\\Old\\S.exe\" \"%1\"");

  const TShellIntegrationResult result = RemoveShellIntegration(registry);
  EXPECT_TRUE(result.Succeeded);
  EXPECT_EQ(result.Message, kRemoved);
  EXPECT_FALSE(registry.Has(kMachine, kVerb));
  EXPECT_FALSE(registry.Has(kUser, kVerb));
}

TEST(ShellIntegrationTest, RemoveSaysSoWhenAMachineWideEntryRemains) {
  for (const bool swedish : {false, true}) {
    SCOPED_TRACE(swedish ? "Swedish" : "English");
    LanguageGuard language(swedish);
    FakeRegistry registry;
    registry.Register(kUser, u"&Sealwright...", kExeCommandLine);
    registry.Register(kMachine, u"&Sealwright...", u"\"C:\\Old\\S.exe\" \"%1\"");
    // Only the machine-wide deletion fails, as it does for a user without administrator rights.
    registry.Failing.insert(kDeleteMachine);

    const TShellIntegrationResult result = RemoveShellIntegration(registry);
    EXPECT_FALSE(result.Succeeded);
    const std::string message = Utf8FromText(result.Message);
    EXPECT_NE(message.find(swedish ? "alla användare" : "all users"), std::string::npos) << message;
    EXPECT_NE(message.find(swedish ? "administratör" : "administrator"), std::string::npos)
        << message;
    EXPECT_NE(message.find("HKEY_LOCAL_MACHINE"), std::string::npos) << message;
    // The user's own entry must be gone even though the operation as a whole reports failure.
    EXPECT_FALSE(registry.Has(kUser, kVerb));
    EXPECT_TRUE(registry.Has(kMachine, kCommand));
  }
}

#ifdef _WIN32

const TText kTestRoot = u"Software\\SealwrightTest";

// The real registry with every key moved below HKCU\Software\SealwrightTest,
// one folder per root, so the operations run unchanged without touching the
// keys Explorer reads.
class TestKeyRegistry : public TRegistry {
 public:
  bool CreateKey(TRegistryRoot root, const TText& path) override {
    // Whatever root is asked for, the real call goes to the current user, so the machine-wide
    // cases need no administrator rights.
    return Real().CreateKey(kUser, Moved(root, path));
  }
  bool SetString(TRegistryRoot root, const TText& path, const TText& valueName,
                 const TText& text) override {
    return Real().SetString(kUser, Moved(root, path), valueName, text);
  }
  bool GetString(TRegistryRoot root, const TText& path, const TText& valueName,
                 TText& text) override {
    return Real().GetString(kUser, Moved(root, path), valueName, text);
  }
  bool DeleteTree(TRegistryRoot root, const TText& path) override {
    return Real().DeleteTree(kUser, Moved(root, path));
  }
  bool KeyExists(TRegistryRoot root, const TText& path) override {
    return Real().KeyExists(kUser, Moved(root, path));
  }

  // Keeps the roots apart by folder: kMachine with kCommand becomes
  // "Software\SealwrightTest\Machine\Software\Classes\*\shell\SWRT\command". It is public so that
  // tests can find the moved keys.
  static TText Moved(TRegistryRoot root, const TText& path) {
    return kTestRoot + (root == kMachine ? u"\\Machine\\" : u"\\User\\") + path;
  }

 private:
  static TRegistry& Real() { return SystemRegistry(); }
};

class RealRegistryTest : public ::testing::Test {
 protected:
  // Clears what an aborted run may have left, and relies on DeleteTree succeeding when the key is
  // absent. The path is fixed, so two runs at once under one user would disturb each other.
  void SetUp() override { ASSERT_TRUE(SystemRegistry().DeleteTree(kUser, kTestRoot)); }
  void TearDown() override { EXPECT_TRUE(SystemRegistry().DeleteTree(kUser, kTestRoot)); }

  // Type and size as stored, read without the code under test.
  static void ExpectStoredString(const TText& path, const TText& expected) {
    HKEY key = nullptr;
    // The cast works because wchar_t has 16 bits on Windows, like char16_t. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.c_str()), 0,
                            KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS)
        << Utf8FromText(path);
    wchar_t data[512] = {};
    DWORD type = 0;
    // Capacity in bytes on the way in, stored size on the way out. A value larger than the 1024
    // bytes of the buffer makes the query fail and so fails the test.
    DWORD bytes = sizeof data;
    const LONG result =
        RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    // Closed before the result is asserted, because a failing ASSERT returns at once and would
    // leave the key open.
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The stored size must include the terminating null: the 15 characters of "&Förseglaren..."
    // take (15 + 1) * 2 = 32 bytes.
    EXPECT_EQ(bytes, (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(TText(reinterpret_cast<const char16_t*>(data)), expected);
  }
};

TEST_F(RealRegistryTest, KeysAreCreatedWrittenReadAndDeletedAsATree) {
  TRegistry& registry = SystemRegistry();
  const TText deep = kTestRoot + u"\\a\\b\\c";
  EXPECT_FALSE(registry.SetString(kUser, deep, u"", u"x"));  // no key yet
  ASSERT_TRUE(registry.CreateKey(kUser, deep));
  ASSERT_TRUE(registry.CreateKey(kUser, deep));  // again: it exists
  ASSERT_TRUE(registry.CreateKey(kUser, kTestRoot + u"\\a\\sibling"));
  EXPECT_TRUE(registry.KeyExists(kUser, kTestRoot + u"\\a\\b"));
  ASSERT_TRUE(registry.SetString(kUser, deep, u"", u"Åsa's \"tool\""));
  ASSERT_TRUE(registry.SetString(kUser, deep, u"Named", u""));

  TText text;
  EXPECT_TRUE(registry.GetString(kUser, deep, u"", text));
  EXPECT_EQ(text, u"Åsa's \"tool\"");
  EXPECT_TRUE(registry.GetString(kUser, deep, u"Named", text));
  // The variable still held the previous text, so this also shows that an empty value overwrites
  // it.
  EXPECT_EQ(text, u"");
  EXPECT_FALSE(registry.GetString(kUser, deep, u"Missing", text));
  ExpectStoredString(deep, u"Åsa's \"tool\"");

  EXPECT_TRUE(registry.DeleteTree(kUser, kTestRoot + u"\\a"));
  EXPECT_FALSE(registry.KeyExists(kUser, kTestRoot + u"\\a"));
  // The test root was created as an ancestor of the deep key and must survive the deletion of its
  // child.
  EXPECT_TRUE(registry.KeyExists(kUser, kTestRoot));
  EXPECT_TRUE(registry.DeleteTree(kUser, kTestRoot + u"\\a"));  // nothing left to delete
}

TEST_F(RealRegistryTest, AddAndRemoveWorkOnTheRealRegistry) {
  LanguageGuard swedish(true);
  TestKeyRegistry registry;
  const TText exe = u"C:\\Program Files\\Förseglare\\Sealwright.exe";

  const TShellIntegrationResult added = AddShellIntegration(registry, exe);
  EXPECT_TRUE(added.Succeeded);
  EXPECT_EQ(added.Message, kAddedSwedish);
  ExpectStoredString(TestKeyRegistry::Moved(kUser, kVerb), u"&Förseglaren...");
  ExpectStoredString(TestKeyRegistry::Moved(kUser, kCommand),
                     u"\"C:\\Program Files\\Förseglare\\Sealwright.exe\" \"%1\"");

  // Plants a machine-wide key in its own folder; otherwise the later check that it is gone would
  // hold without any deletion.
  registry.CreateKey(kMachine, kCommand);
  const TShellIntegrationResult removed = RemoveShellIntegration(registry);
  EXPECT_TRUE(removed.Succeeded);
  EXPECT_EQ(removed.Message, kRemovedSwedish);
  EXPECT_FALSE(registry.KeyExists(kUser, kVerb));
  EXPECT_FALSE(registry.KeyExists(kMachine, kVerb));
  // The shared parent must remain, since other programs' commands would stand beside this one
  // there.
  EXPECT_TRUE(registry.KeyExists(kUser, u"Software\\Classes\\*\\shell"));
}

#endif  // _WIN32

}  // namespace
