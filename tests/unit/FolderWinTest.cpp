// What a held folder does on Windows beyond the portable behaviour: names as
// Win32 reads them, device names, the new file's access list, the folder kept
// from being renamed, and the attributes and access list that a new file takes
// over from the original.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "platform/FileSystem.h"
#include "platform/WinApi_win.h"

// After windows.h.
#include <aclapi.h>
#include <sddl.h>

namespace {

namespace fs = std::filesystem;

// Runs a held folder and its files against real files in a temporary folder, and checks most
// results through direct Win32 calls instead of the interface under test. The fixture makes the
// folder before a test and deletes it afterwards; path_ ends in a backslash, so tests append names
// to it directly. Helpers turn SIDs and access lists into text that can be compared, and
// ExpectFileError checks the kind of a thrown TFileError. Folders and files opened in a test are
// local objects, so they are closed before TearDown deletes anything.
TText TextOf(const wchar_t* text) {
  // wchar_t is 16 bits wide on Windows, as char16_t is, so the cast only renames the type. The
  // text must end in a zero.
  return TText(reinterpret_cast<const char16_t*>(text));
}

// Gives the "S-1-..." form, or "?" when the conversion fails. The system allocates the string, so
// it is copied to UTF-8 before LocalFree releases it.
std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "?";
  const std::string result = Utf8FromText(TextOf(text));
  LocalFree(text);
  return result;
}

std::string CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
  // 64 words of 8 bytes give 512 bytes, ample for a TOKEN_USER and the SID of at most 68 bytes
  // stored behind it. The uint64_t elements keep the buffer aligned for the pointer inside
  // TOKEN_USER.
  std::vector<uint64_t> buffer(64);
  DWORD size = 0;
  const BOOL read = GetTokenInformation(token, TokenUser, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * 8), &size);
  CloseHandle(token);
  // User.Sid points into the buffer, so the text is made while the buffer still lives.
  return read ? SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid) : "?";
}

// The SIDs that the file's access list lets in.
std::vector<std::string> AllowedSids(const TText& path) {
  // dacl will point into the memory of descriptor, so only descriptor is freed, and only after the
  // loop is done with the entries.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::vector<std::string> sids;
  if (GetNamedSecurityInfoW(const_cast<wchar_t*>(Wide(path)), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    ADD_FAILURE() << "no access list for " << Utf8FromText(path);
    return sids;
  }
  // A file with no list at all (a null dacl, which Win32 treats as open to everybody) gives an
  // empty result, and that fails the caller's search for the user's SID.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (GetAce(dacl, i, &ace) &&
        static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      // The SID lies inside the entry itself: SidStart is its first four bytes, so the address of
      // that field is the address of the SID.
      sids.push_back(SidText(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart));
    }
  }
  LocalFree(descriptor);
  return sids;
}

// Gives the access list in SDDL, the system's text form, so that two lists can be compared as
// strings and shown in a failure message. Errors come back as a word in parentheses.
std::string AccessListText(const TText& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(const_cast<wchar_t*>(Wide(path)), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return "(none)";
  }
  LPWSTR text = nullptr;
  std::string result = "(unreadable)";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    result = Utf8FromText(TextOf(text));
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

class FolderWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      dir_ = fs::temp_directory_path() /
             ("sealwright-folder-" + test + "-" + std::to_string(random() % 1000000000u));
      // create_directory returns false when the folder already exists, so a clash of random
      // numbers leads to another draw instead of sharing a folder.
      if (fs::create_directory(dir_)) break;
    }
    ASSERT_TRUE(fs::is_directory(dir_));
    path_ = dir_.u16string() + u"\\";
  }

  // Attributes first: a read-only, hidden or system file would stay behind.
  void TearDown() override {
    // The overloads with an error code keep TearDown from throwing, also when the test has left
    // files it cannot reach.
    std::error_code error;
    for (fs::recursive_directory_iterator entry(dir_, error), end; !error && entry != end;
         entry.increment(error)) {
      SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir_, error);
  }

  // Opens without sharing, so it fails while another handle to the file is open, and it empties a
  // file that exists. The path goes to Win32 as given, so a "\\?\" path can make a file whose name
  // is otherwise a device. A failed ASSERT leaves only this helper, not the calling test.
  void Put(const TText& path, const std::string& content) const {
    HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << Utf8FromText(path);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }

  // Shares reading, writing and deleting, so that a file the test still holds open can be read.
  // Any failed open gives "(missing)", and at most 4096 bytes are returned.
  static std::string Get(const TText& path) {
    HANDLE file = CreateFileW(Wide(path), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string content(4096, '\0');
    DWORD got = 0;
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &got, nullptr);
    CloseHandle(file);
    content.resize(got);
    return content;
  }

  static bool Exists(const TText& path) {
    return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
  }

  // Reads from the start wherever the file's position was, and leaves it after the bytes read. One
  // read of up to 4096 bytes is enough for the short contents used here.
  static std::string ReadAll(TFile& file) {
    file.Seek(0);
    std::string content(4096, '\0');
    content.resize(file.Read(&content[0], content.size()));
    return content;
  }

  fs::path dir_;
  TText path_;  // the folder with its closing backslash
  TFileSystem& system_ = SystemFileSystem();
};

// Fails when the action throws nothing or throws a TFileError of another kind. Exceptions of other
// types pass through to the test framework.
void ExpectFileError(TFileErrorKind kind, const std::function<void()>& action,
                     const std::string& label) {
  try {
    action();
    ADD_FAILURE() << label << ": no error";
  } catch (const TFileError& error) {
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(error.Kind))
        << label << ": " << error.what() << " (code " << error.SystemCode << ")";
  }
}

// The current folder for one test, given back whatever happens.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const TText& folder) {
    wchar_t saved[MAX_PATH * 4];
    saved_ = GetCurrentDirectoryW(MAX_PATH * 4, saved) ? TextOf(saved) : TText();
    EXPECT_TRUE(SetCurrentDirectoryW(Wide(folder)));
  }
  ~TCurrentFolder() {
    // Also needed for the cleanup: Windows does not remove a folder while it is the current folder
    // of a process. An empty saved_ means that there is nothing to go back to.
    if (!saved_.empty()) SetCurrentDirectoryW(Wide(saved_));
  }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  TText saved_;
};

// The folder part keeps its closing slash or drive colon, so that folder and name can be joined
// again as they are. Dots and spaces go from the end of a name but stay at its start: "x.txt. . "
// becomes "x.txt", while " x" is kept. A name of dots alone, as in "a\...", comes out empty.
TEST(SplitPathWinTest, CutsAtEitherSlashOrADriveAndNamesTheEntryAsWin32Does) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"x.txt", u"", u"x.txt"},
      {u"C:x.txt", u"C:", u"x.txt"},
      {u"C:", u"C:", u""},
      {u"d/e\\x.txt", u"d/e\\", u"x.txt"},
      {u"x.txt.", u"", u"x.txt"},
      {u"x.txt. . ", u"", u"x.txt"},
      {u" x", u"", u" x"},
      {u".x", u"", u".x"},
      {u"a\\...", u"a\\", u""},
      {u"a\\..", u"a\\", u""},
      {u"a\\.", u"a\\", u""},
      {u"x.txt:stream", u"", u"x.txt:stream"},  // a stream, not a drive
      // A literal path is taken as written.
      {u"\\\\?\\C:\\d\\x. ", u"\\\\?\\C:\\d\\", u"x. "},
  };
  for (const Case& c : cases) {
    const TPathParts parts = SplitPath(c.path);
    EXPECT_EQ(TText(c.folder), parts.Folder) << Utf8FromText(c.path);
    EXPECT_EQ(TText(c.name), parts.Name) << Utf8FromText(c.path);
  }
}

TEST_F(FolderWinTest, TheEntryNameIsTheOneWin32WouldOpen) {
  Put(path_ + u"file.txt", "content");
  const auto folder = system_.OpenFolder(path_);
  // The first two spellings lose their trailing dots and spaces. The third keeps its capitals in
  // both readings, and the open still finds file.txt because the lookup ignores case.
  for (const TText written : {u"file.txt.", u"file.txt . .", u"FILE.TXT"}) {
    const TPathParts parts = SplitPath(path_ + written);
    // Win32's own reading of the same path as the oracle.
    wchar_t full[MAX_PATH * 4];
    ASSERT_NE(0u, GetFullPathNameW(Wide(path_ + written), MAX_PATH * 4, full, nullptr));
    EXPECT_EQ(path_ + parts.Name, TextOf(full)) << Utf8FromText(written);
    const auto file = folder->Open(parts.Name, TOpenMode::Read);
    EXPECT_EQ("content", ReadAll(*file)) << Utf8FromText(written);
  }
}

TEST_F(FolderWinTest, DeviceNamesAreNeverFilesOfTheFolder) {
  Put(path_ + u"file.txt", "content");
  const auto folder = system_.OpenFolder(path_);
  for (const TText name : {u"nul", u"con", u"aux"}) {
    EXPECT_EQ(TPathKind::Special, folder->KindOf(name)) << Utf8FromText(name);
    ExpectFileError(
        TFileErrorKind::NotAFile, [&] { folder->Open(name, TOpenMode::Read); },
        "read " + Utf8FromText(name));
    ExpectFileError(
        TFileErrorKind::NotAFile, [&] { folder->Open(name, TOpenMode::CreateNew); },
        "create " + Utf8FromText(name));
  }
  // Moving is a third way to reach a device name, besides reading and creating. KindOf then shows
  // that the refused move left file.txt under its own name.
  const auto file = folder->Open(u"file.txt", TOpenMode::HoldToRemove);
  ExpectFileError(
      TFileErrorKind::NotAFile, [&] { file->MoveTo(u"nul"); }, "move to nul");
  EXPECT_EQ(TPathKind::File, folder->KindOf(u"file.txt"));
  // A file that a fault made under such a name goes only the literal way.
  for (const TText name : {u"nul", u"con", u"aux"}) {
    // The deletion must fail, since no such file may exist. If one did, this call would also
    // remove it, which the ordinary path in TearDown could not do.
    EXPECT_FALSE(DeleteFileW(Wide(u"\\\\?\\" + path_ + name))) << Utf8FromText(name);
  }
}

TEST_F(FolderWinTest, ANewFileLetsOnlyItsOwnerIn) {
  const auto folder = system_.OpenFolder(path_);
  // A new file can be made through a held folder or straight from a path, and both ways must give
  // the same restricted list.
  const auto inFolder = folder->Open(u"made.txt", TOpenMode::CreateNew);
  const auto byPath = system_.Open(path_ + u"made-by-path.txt", TOpenMode::CreateNew);
  const std::string user = CurrentUserSid();
  // Wine rebuilds every access list from the Unix mode and adds the system to it.
  const std::string system = "S-1-5-18";
  for (const TText name : {u"made.txt", u"made-by-path.txt"}) {
    const std::vector<std::string> sids = AllowedSids(path_ + name);
    // The two checks belong together: the user has to be in the list, so an empty one fails, and
    // nobody besides the user and the system may be.
    EXPECT_NE(sids.end(), std::find(sids.begin(), sids.end(), user)) << Utf8FromText(name);
    for (const std::string& sid : sids) {
      EXPECT_TRUE(sid == user || sid == system)
          << Utf8FromText(name) << " lets " << sid << " in: " << AccessListText(path_ + name);
    }
  }
}

TEST_F(FolderWinTest, AHeldFolderCannotBeRenamedOrRemoved) {
  const TText inner = path_ + u"inner";
  const TText moved = path_ + u"moved";
  ASSERT_TRUE(CreateDirectoryW(Wide(inner), nullptr));
  Put(inner + u"\\file.txt", "content");
  auto folder = system_.OpenFolder(inner + u"\\");
  EXPECT_FALSE(MoveFileW(Wide(inner), Wide(moved)));
  EXPECT_FALSE(RemoveDirectoryW(Wide(inner)));
  // Other programs still work in it.
  Put(inner + u"\\other.txt", "other");
  EXPECT_EQ(TPathKind::File, folder->KindOf(u"other.txt"));

  // A file opened in the folder holds it on.
  auto file = folder->Open(u"file.txt", TOpenMode::HoldToRemove);
  folder.reset();
  EXPECT_FALSE(MoveFileW(Wide(inner), Wide(moved)));
  // The move works although the TFolder object is gone, so the open file does not depend on it.
  file->MoveTo(u"renamed.txt");
  EXPECT_TRUE(Exists(inner + u"\\renamed.txt"));
  file.reset();
  // The same rename that was refused twice succeeds once the file is closed, which shows that the
  // open handles were what prevented it.
  EXPECT_TRUE(MoveFileW(Wide(inner), Wide(moved)));
}

TEST_F(FolderWinTest, NamesAreFoundInTheHeldFolderAndNotTheCurrentOne) {
  ASSERT_TRUE(CreateDirectoryW(Wide(path_ + u"sub"), nullptr));
  Put(path_ + u"here.txt", "here");
  std::unique_ptr<TFolder> current;
  {
    const TCurrentFolder inFolder(path_);
    // An empty path opens the current folder, which is path_ inside this block only.
    current = system_.OpenFolder(TText());
    // "X:" alone is the current folder of that drive.
    const auto drive = system_.OpenFolder(path_.substr(0, 2));
    EXPECT_EQ(TPathKind::File, drive->KindOf(u"here.txt"));
  }
  // From here a bare name resolved by the system would land in "sub". The handle opened earlier
  // must still lead to path_, for looking up, creating and moving.
  const TCurrentFolder elsewhere(path_ + u"sub");
  EXPECT_EQ(TPathKind::File, current->KindOf(u"here.txt"));
  auto file = current->Open(u"new.txt", TOpenMode::CreateNew);
  file->MoveTo(u"moved.txt");
  EXPECT_TRUE(Exists(path_ + u"moved.txt"));
  EXPECT_FALSE(Exists(path_ + u"sub\\moved.txt"));
  // There is no value to check: an exception would fail the test. The folder was opened with an
  // empty path, which by now would mean "sub".
  current->CheckStillNamed();
}

TEST_F(FolderWinTest, AFolderPathLongerThanMaxPathWorks) {
  TText deep = path_;
  std::vector<TText> made;
  // Each round adds 37 characters, the closing backslash included. A path_ of 60 characters passes
  // MAX_PATH (260) in the sixth round, at 282.
  while (deep.size() <= MAX_PATH) {
    deep += u"abcdefghijklmnopqrstuvwxyz0123456789\\";
    // The literal form is kept for making the folders and for removing them at the end, deepest
    // first, because RemoveDirectoryW takes only empty folders.
    made.push_back(u"\\\\?\\" + deep);
    ASSERT_TRUE(CreateDirectoryW(Wide(made.back()), nullptr));
  }
  {
    // The path is given without the "\\?\" prefix that the test itself needed, so OpenFolder has
    // to cope with the length on its own.
    const auto folder = system_.OpenFolder(deep);
    auto file = folder->Open(u"deep.txt", TOpenMode::CreateNew);
    file->Write("deep", 4);
    file->MoveTo(u"deeper.txt");
    EXPECT_EQ(TPathKind::File, folder->KindOf(u"deeper.txt"));
    folder->CheckStillNamed();
    // Leaves the deepest folder empty, without which none of the folders above it could be removed
    // either.
    file->DeleteAndClose();
    EXPECT_EQ(TPathKind::Missing, folder->KindOf(u"deeper.txt"));
  }
  // The standard library may not reach this deep.
  for (auto at = made.rbegin(); at != made.rend(); ++at) RemoveDirectoryW(Wide(*at));
}

TEST_F(FolderWinTest, CopyProtectionFromGivesTheOriginalsAttributes) {
  // Only these three attributes are compared. The archive bit set on each original is outside the
  // mask and does not affect the result.
  constexpr DWORD copied = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  struct Case {
    DWORD original;
    DWORD madeBefore;  // set on the new file first: what the original lacks must go
  };
  const Case cases[] = {
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, 0},
      {FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN},
      {0, FILE_ATTRIBUTE_HIDDEN},
  };
  const auto folder = system_.OpenFolder(path_);
  int index = 0;
  for (const Case& c : cases) {
    const TText original = u"original" + TextFromUtf8(std::to_string(index)) + u".txt";
    // The index advances only here, after the original has used it, so both names of a case carry
    // the same number, such as original0.txt and made0.txt.
    const TText made = u"made" + TextFromUtf8(std::to_string(index++)) + u".txt";
    Put(path_ + original, "original");
    ASSERT_TRUE(SetFileAttributesW(Wide(path_ + original), c.original | FILE_ATTRIBUTE_ARCHIVE));
    const auto source = folder->Open(original, TOpenMode::Hold);
    const auto file = folder->Open(made, TOpenMode::CreateNew);
    if (c.madeBefore) {
      ASSERT_TRUE(SetFileAttributesW(Wide(path_ + made), c.madeBefore));
    }

    // The result holds a bit for each kind of protection that was not carried over. Only the
    // attribute bit is checked here; the access list has its own test.
    const unsigned lost = file->CopyProtectionFrom(*source);
    EXPECT_EQ(0u, lost & ProtectionAttributes) << c.original;
    EXPECT_EQ(c.original, GetFileAttributesW(Wide(path_ + made)) & copied) << c.original;
    EXPECT_EQ((c.original & FILE_ATTRIBUTE_READONLY) != 0, file->Stamp().ReadOnly);
    // The handle was opened before: a read-only new file is still written.
    file->Write("more", 4);
    EXPECT_EQ(4, file->Stamp().Size);
  }
}

// Delete access comes from the file's access list or from its folder's right
// to delete its entries; where neither grants it, the file is not one this
// process may move aside, and holding it to remove or destroy fails before a
// byte is written.
TEST_F(FolderWinTest, AFileNeitherItsListNorItsFolderLetsUsDeleteIsNotRemovable) {
  const std::string user = CurrentUserSid();
  const auto protect = [](const TText& path, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            Wide(TextFromUtf8(sddl)), SDDL_REVISION_1, &descriptor, nullptr))
      return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD set =
        SetNamedSecurityInfoW(const_cast<wchar_t*>(Wide(path)), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return set == ERROR_SUCCESS;
  };
  const TText locked = path_ + u"locked\\";
  ASSERT_TRUE(CreateDirectoryW(Wide(locked), nullptr));
  Put(locked + u"f.txt", "theirs");
  // Reading, writing and changing the list, but neither DELETE nor FILE_DELETE_CHILD.
  ASSERT_TRUE(protect(locked + u"f.txt", "D:P(A;;FRFWWD;;;" + user + ")"));
  ASSERT_TRUE(protect(locked, "D:P(A;;FRFWFXWD;;;" + user + ")"));
  const auto folder = system_.OpenFolder(locked);
  const TRemoval removal = folder->RemovalOf(u"f.txt");
  bool denied = false;
  try {
    folder->Open(u"f.txt", TOpenMode::HoldToRemove);
  } catch (const TFileError& error) {
    denied = error.Kind == TFileErrorKind::AccessDenied;
  }
  protect(locked, "D:P(A;;FA;;;" + user + ")");
  protect(locked + u"f.txt", "D:P(A;;FA;;;" + user + ")");
  if (removal == TRemoval::Allowed && !denied)
    GTEST_SKIP() << "the system grants delete access that the lists withhold (Wine as root)";
  EXPECT_EQ(static_cast<int>(TRemoval::Denied), static_cast<int>(removal));
  EXPECT_TRUE(denied);
  EXPECT_EQ(static_cast<int>(TRemoval::Allowed), static_cast<int>(folder->RemovalOf(u"f.txt")));
}

TEST_F(FolderWinTest, CopyProtectionFromGivesTheOriginalsAccessList) {
  Put(path_ + u"original.txt", "original");
  // A protected list: full access for the user and read access for everyone (WD). The second entry
  // is one that a new file does not start with, so the lists can match only if it was really
  // copied.
  const std::string list = "D:P(A;;FA;;;" + CurrentUserSid() + ")(A;;FR;;;WD)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      Wide(TextFromUtf8(list)), SDDL_REVISION_1, &descriptor, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  // The protected flag keeps entries of the parent folder from being inherited into the list. dacl
  // points into descriptor, which is therefore freed after this call, yet before the ASSERT that
  // may leave the test.
  const DWORD set =
      SetNamedSecurityInfoW(const_cast<wchar_t*>(Wide(path_ + u"original.txt")), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
  ASSERT_EQ(DWORD(ERROR_SUCCESS), set);

  const auto folder = system_.OpenFolder(path_);
  const auto source = folder->Open(u"original.txt", TOpenMode::HoldToDestroy);
  const auto file = folder->Open(u"made.txt", TOpenMode::CreateNew);
  const unsigned lost = file->CopyProtectionFrom(*source);
  EXPECT_EQ(0u, lost & ProtectionAccessList);
  EXPECT_EQ(AccessListText(path_ + u"original.txt"), AccessListText(path_ + u"made.txt"));
}

TEST_F(FolderWinTest, ReplaceWithMovesNothingForAReplacementFromAnotherFolder) {
  ASSERT_TRUE(CreateDirectoryW(Wide(path_ + u"sub"), nullptr));
  Put(path_ + u"original.txt", "old");
  Put(path_ + u"sub\\made.txt", "new");
  const auto folder = system_.OpenFolder(path_);
  const auto sub = system_.OpenFolder(path_ + u"sub\\");
  const auto original = folder->Open(u"original.txt", TOpenMode::HoldToDestroy);
  const auto made = sub->Open(u"made.txt", TOpenMode::HoldToRemove);
  // Both files exist and are held in the modes a replacement uses; only the folders differ. The
  // refusal must leave both contents in place and no file under the aside name.
  ExpectFileError(
      TFileErrorKind::Other, [&] { original->ReplaceWith(*made, u"aside.txt"); },
      "replace from another folder");
  EXPECT_EQ("old", Get(path_ + u"original.txt"));
  EXPECT_EQ("new", Get(path_ + u"sub\\made.txt"));
  EXPECT_FALSE(Exists(path_ + u"aside.txt"));
}

// A name only a literal "\\?\" folder reaches, "aux", cannot be given to a
// replacement in the same folder named the Win32 way: the move of the
// replacement fails after the original stepped aside, and the original must
// come back.
TEST_F(FolderWinTest, ReplaceWithPutsTheOriginalBackWhenTheReplacementCannotMove) {
  const TText literal = u"\\\\?\\" + path_;
  // Through the literal path this makes a real file named "aux" instead of opening the device.
  Put(literal + u"aux", "old");
  Put(path_ + u"made.txt", "new");
  {
    const auto literalFolder = system_.OpenFolder(literal);
    const auto folder = system_.OpenFolder(path_);
    const auto original = literalFolder->Open(u"aux", TOpenMode::HoldToDestroy);
    const auto made = folder->Open(u"made.txt", TOpenMode::HoldToRemove);
    // The kind is the one that device names get elsewhere: the replacement belongs to the folder
    // opened the Win32 way, where "aux" is not a file.
    ExpectFileError(
        TFileErrorKind::NotAFile, [&] { original->ReplaceWith(*made, u"aside.txt"); },
        "replacement cannot take the name");
    EXPECT_EQ("old", Get(literal + u"aux"));
    EXPECT_EQ("new", Get(path_ + u"made.txt"));
    EXPECT_FALSE(Exists(path_ + u"aside.txt"));
    // Nothing was read or written through this handle before, so the byte lands at offset 0 and
    // turns "old" into "Old", which is checked once the handles are closed.
    original->Write("O", 1);  // still open, and still this file
  }
  EXPECT_EQ("Old", Get(literal + u"aux"));
  // Removed the literal way: the standard library's names would reach the device.
  EXPECT_TRUE(DeleteFileW(Wide(literal + u"aux")));
}

}  // namespace

#endif  // _WIN32
