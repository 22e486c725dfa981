#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/Utf8.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the system's temporary folder.
// Files are prepared and checked with the standard library, so a fault in the
// code under test cannot hide behind a matching fault on the other side.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // The test's name tells leftover folders apart; the random number keeps simultaneous runs of
      // the same test from sharing one.
      dir_ = fs::temp_directory_path() /
             ("sealwright-fs-" + test + "-" + std::to_string(random() % 1000000000u));
      // create_directory returns false when the folder already exists, so a folder from another
      // run is not adopted and the loop draws a new number.
      if (fs::create_directory(dir_)) return;
    }
    FAIL() << "no temporary folder";
  }

  void TearDown() override {
    // With an error code, a folder that cannot be opened gives an empty walk instead of an
    // exception out of TearDown.
    std::error_code error;
    // Read-only files would keep the folder on Windows.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, error)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
    }
    fs::remove_all(dir_, error);
  }

  // The name must be relative: joining an absolute path would drop `dir_` and reach outside the
  // test's folder.
  fs::path Native(const TText& name) const { return dir_ / fs::path(name); }
  // The test's folder as the commands name a folder: with its separator.
  TText FolderText() const { return (dir_ / "").u16string(); }
  TText PathOf(const TText& name) const { return Native(name).u16string(); }

  // The stream closes on return, so the file is free when the code under test opens it. A failed
  // ASSERT leaves only this helper; the test itself runs on.
  void Put(const TText& name, const std::string& content) const {
    std::ofstream out(Native(name), std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good());
  }

  // A missing file is recorded as a failure and read as an empty string. EXPECT is needed here
  // because ASSERT returns without a value.
  std::string Get(const TText& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << Utf8FromText(name) << " missing";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  TFileSystem& system_ = SystemFileSystem();
};

// Checks the kind alone, as system codes differ between platforms. A missing error is a non-fatal
// failure, so later cases still run; an exception of another type passes through and fails the
// test in the framework.
void ExpectFileError(const std::function<void()>& action, TFileErrorKind kind,
                     const std::string& label) {
  try {
    action();
    ADD_FAILURE() << label << ": no error";
  } catch (const TFileError& error) {
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(error.Kind))
        << label << ": " << error.what() << " (code " << error.SystemCode << ")";
  }
}

// The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0, byte 256
// is 1 and byte 4096 is 16. A block read from or written to the wrong offset therefore shows up in
// the comparison.
std::string Pattern(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

// The name is not ASCII, so the path must reach the system intact.
TEST_F(FileSystemTest, RoundTripOfWriteFlushReadSizeAndSeek) {
  const TText name = u"r\u00e4ksm\u00f6rg\u00e5s \u20ac.bin";
  const std::string data = Pattern(10000);
  {
    auto file = system_.Open(PathOf(name), TOpenMode::CreateNew);
    // Two writes of 6000 and 4000 bytes show that the second continues where the first stopped.
    file->Write(data.data(), 6000);
    file->Write(data.data() + 6000, data.size() - 6000);
    file->Flush();
    EXPECT_EQ(10000, file->Size());
    EXPECT_EQ(10000, file->Position());
    file->Close();
    file->Close();  // nothing left to close
  }
  ASSERT_TRUE(fs::exists(Native(name)));
  EXPECT_EQ(data, Get(name));

  auto file = system_.Open(PathOf(name), TOpenMode::Read);
  EXPECT_EQ(10000, file->Size());
  std::string buffer(4096, '\0');
  ASSERT_EQ(4096u, file->Read(&buffer[0], 4096));
  EXPECT_EQ(data.substr(0, 4096), buffer);
  EXPECT_EQ(4096, file->Position());

  // Fewer bytes only at the end of the file, then none.
  file->Seek(9990);
  // Only 10 of the 10000 bytes remain after offset 9990. The rest of the buffer still holds the
  // first read, so just its first 10 bytes are compared.
  ASSERT_EQ(10u, file->Read(&buffer[0], 4096));
  EXPECT_EQ(data.substr(9990), buffer.substr(0, 10));
  EXPECT_EQ(0u, file->Read(&buffer[0], 4096));

  // The buffer is larger than the file, so one Read has to deliver all 10000 bytes and report that
  // count, after seeking back from the end.
  std::string all(12000, '\0');
  file->Seek(0);
  ASSERT_EQ(10000u, file->Read(&all[0], all.size()));
  EXPECT_EQ(data, all.substr(0, 10000));
  file->Close();
}

TEST_F(FileSystemTest, CreateNewRefusesATakenNameAndLeavesItAlone) {
  Put(u"taken.txt", "original");
  ExpectFileError([&] { system_.Open(PathOf(u"taken.txt"), TOpenMode::CreateNew); },
                  TFileErrorKind::AlreadyExists, "CreateNew");
  EXPECT_EQ("original", Get(u"taken.txt"));
}

TEST_F(FileSystemTest, WriteExistingStartsAtZeroAndKeepsTheRest) {
  Put(u"file.bin", "0123456789");
  auto file = system_.Open(PathOf(u"file.bin"), TOpenMode::WriteExisting);
  EXPECT_EQ(0, file->Position());
  EXPECT_EQ(10, file->Size());
  // "ab" covers offsets 0 and 1 and "Z" offset 8; digits 2 to 7 and 9 survive, which they would
  // not if opening truncated the file.
  file->Write("ab", 2);
  file->Seek(8);
  file->Write("Z", 1);
  file->Close();
  EXPECT_EQ("ab234567Z9", Get(u"file.bin"));
}

// A folder in a held folder is opened through it and never through a link, so
// a folder swapped for a link while it is listed leads nowhere else.
TEST_F(FileSystemTest, AFolderInAHeldFolderIsNeverALink) {
  fs::create_directory(Native(u"sub"));
  fs::create_directory(Native(u"elsewhere"));
  Put(u"sub/in.txt", "in");
  Put(u"elsewhere/out.txt", "out");
  Put(u"file.txt", "f");
  auto folder = system_.OpenFolder(FolderText());
  auto sub = folder->OpenFolder(u"sub");
  EXPECT_EQ(sub->Names(), std::vector<TText>{u"in.txt"});
  std::string read(4, '\0');
  read.resize(sub->Open(u"in.txt", TOpenMode::Read)->Read(&read[0], read.size()));
  EXPECT_EQ("in", read);
  EXPECT_THROW(folder->OpenFolder(u"file.txt"), TFileError);
  EXPECT_THROW(folder->OpenFolder(u"gone"), TFileError);
  std::error_code error;
  fs::create_directory_symlink(Native(u"elsewhere"), Native(u"link"), error);
  if (error) GTEST_SKIP() << "no link to a folder can be made here: " << error.message();
  ASSERT_TRUE(folder->IsLink(u"link"));
  EXPECT_THROW(folder->OpenFolder(u"link"), TFileError);
}

// A held file moves within its folder, and only to a free name.
TEST_F(FileSystemTest, MoveToTakesOnlyAFreeNameInTheFolder) {
  Put(u"a.txt", "A");
  Put(u"b.txt", "B");
  auto folder = system_.OpenFolder(FolderText());
  auto file = folder->Open(u"a.txt", TOpenMode::HoldToRemove);
  ExpectFileError([&] { file->MoveTo(u"b.txt"); }, TFileErrorKind::AlreadyExists, "Move onto b");
  // The message names the name that is taken, not the file being moved.
  try {
    file->MoveTo(u"b.txt");
  } catch (const TFileError& error) {
    const TText taken = u"b.txt";
    EXPECT_EQ(error.Path.substr(error.Path.size() - std::min(error.Path.size(), taken.size())),
              taken);
  }
  // The held file is read through its handle: Windows lets no other reader
  // in that does not share its deletion.
  std::string held(4, '\0');
  held.resize(file->Read(&held[0], held.size()));
  EXPECT_EQ("A", held);
  EXPECT_TRUE(system_.FileExists(PathOf(u"a.txt")));
  EXPECT_EQ("B", Get(u"b.txt"));

  file->MoveTo(u"c.txt");
  file->Close();
  EXPECT_FALSE(fs::exists(Native(u"a.txt")));
  EXPECT_EQ("A", Get(u"c.txt"));
}

// The replacement takes the held file's name; the held file is gone.
TEST_F(FileSystemTest, ReplaceWithPutsTheReplacementUnderTheName) {
  Put(u"b.txt", "B");
  auto folder = system_.OpenFolder(FolderText());
  auto held = folder->Open(u"b.txt", TOpenMode::HoldToRemove);
  auto replacement = folder->Open(u"new.tmp", TOpenMode::CreateNew);
  replacement->Write("A", 1);
  replacement->Flush();
  // The replacement is still open under its temporary name here. The second argument names an
  // entry that may be used during the exchange; neither that name nor new.tmp may remain
  // afterwards.
  held->ReplaceWith(*replacement, u"aside.tmp");
  replacement->Close();
  EXPECT_EQ("A", Get(u"b.txt"));
  EXPECT_FALSE(fs::exists(Native(u"new.tmp")));
  EXPECT_FALSE(fs::exists(Native(u"aside.tmp")));
}

TEST_F(FileSystemTest, MissingNamesFailWithNotFound) {
  Put(u"present.txt", "x");
  const TText missing = PathOf(u"missing.txt");
  const TText inMissingFolder = PathOf(u"no-folder/file.txt");
  // The folder itself exists, so the last two cases fail because of the entry, not the folder.
  auto folder = system_.OpenFolder(FolderText());
  const struct {
    const char* label;
    std::function<void()> action;
  } cases[] = {
      {"Open Read", [&] { system_.Open(missing, TOpenMode::Read); }},
      {"Open WriteExisting", [&] { system_.Open(missing, TOpenMode::WriteExisting); }},
      {"CreateNew in a missing folder",
       [&] { system_.Open(inMissingFolder, TOpenMode::CreateNew); }},
      {"Open a missing folder", [&] { system_.OpenFolder(PathOf(u"no-folder/")); }},
      {"Stamp of a missing entry", [&] { folder->StampOf(u"missing.txt"); }},
      {"Hold a missing entry", [&] { folder->Open(u"missing.txt", TOpenMode::HoldToRemove); }},
  };
  for (const auto& c : cases) ExpectFileError(c.action, TFileErrorKind::NotFound, c.label);
  // KindOf reports absence as a value, where StampOf and Open throw for the same name.
  EXPECT_EQ(TPathKind::Missing, folder->KindOf(u"missing.txt"));
  EXPECT_EQ("x", Get(u"present.txt"));
}

TEST_F(FileSystemTest, ErrorNamesTheOperationAndTheFile) {
  const TText missing = PathOf(u"missing.txt");
  try {
    system_.Open(missing, TOpenMode::Read);
    FAIL() << "no error";
  } catch (const TFileError& error) {
    // The message carries the path as UTF-8, while `Path` keeps the text exactly as it was passed
    // to Open.
    EXPECT_EQ("cannot open '" + Utf8FromText(missing) + "': not found", error.what());
    EXPECT_EQ(missing, error.Path);
    EXPECT_NE(0, error.SystemCode);
  }
}

TEST_F(FileSystemTest, FileExistsOnlyForFiles) {
  Put(u"file.txt", "x");
  fs::create_directory(Native(u"folder"));
  EXPECT_TRUE(system_.FileExists(PathOf(u"file.txt")));
  EXPECT_FALSE(system_.FileExists(PathOf(u"folder")));
  EXPECT_FALSE(system_.FileExists(PathOf(u"missing.txt")));
  // A missing parent folder also answers false rather than throwing.
  EXPECT_FALSE(system_.FileExists(PathOf(u"missing/file.txt")));
}

// On POSIX systems a plain read-only open of a folder succeeds, so the refusal has to come from a
// check of what was opened.
TEST_F(FileSystemTest, AFolderCannotBeOpenedAsAFile) {
  fs::create_directory(Native(u"folder"));
  ExpectFileError([&] { system_.Open(PathOf(u"folder"), TOpenMode::Read); },
                  TFileErrorKind::NotAFile, "Open a folder");
}

// Offsets that pass through 32 bits would land at 10 and give a 14-byte file.
TEST_F(FileSystemTest, FilesOverFourGibibytes) {
  const int64_t offset = (int64_t(1) << 32) + 10;
  {
    auto file = system_.Open(PathOf(u"large.bin"), TOpenMode::CreateNew);
    try {
      // Seeking past the end and writing there leaves a gap that reads as zeros, so the test need
      // not write 4 GiB where sparse files are supported.
      file->Seek(offset);
      file->Write("tail", 4);
      file->Flush();
    } catch (const TFileError& error) {
      // Only the seek, write and flush may lead to a skip; a wrong size or position below still
      // fails the test.
      GTEST_SKIP() << "the file system refuses a sparse file over 4 GiB: " << error.what();
    }
    EXPECT_EQ(offset + 4, file->Size());
    EXPECT_EQ(offset + 4, file->Position());
    file->Close();
  }
  EXPECT_EQ(uintmax_t(offset + 4), fs::file_size(Native(u"large.bin")));

  auto file = system_.Open(PathOf(u"large.bin"), TOpenMode::Read);
  EXPECT_EQ(offset + 4, file->Size());
  // Starts two bytes before "tail", so the read crosses from the gap into the data and gets 2 + 4
  // = 6 bytes, though 16 were asked for.
  file->Seek(offset - 2);
  char buffer[16] = {};
  ASSERT_EQ(6u, file->Read(buffer, sizeof buffer));
  // The length 6 is needed because the literal begins with zero bytes and would otherwise make an
  // empty string.
  EXPECT_EQ(std::string("\0\0tail", 6), std::string(buffer, 6));
  EXPECT_EQ(offset + 4, file->Position());
}

TEST_F(FileSystemTest, ReadOnlyFileRefusesWriting) {
#ifndef _WIN32
  // Root bypasses the permission bits on POSIX, so the open below would succeed and prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root may write to read-only files";
#endif
  Put(u"locked.txt", "keep");
  fs::permissions(Native(u"locked.txt"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Written out instead of using `ExpectFileError` because a successful open is a skip on Windows
  // but a failure elsewhere.
  try {
    system_.Open(PathOf(u"locked.txt"), TOpenMode::WriteExisting);
#ifdef _WIN32
    GTEST_SKIP() << "the read-only file opened for writing (Wine running as root)";
#else
    ADD_FAILURE() << "a read-only file opened for writing";
#endif
  } catch (const TFileError& error) {
    EXPECT_EQ(static_cast<int>(TFileErrorKind::AccessDenied), static_cast<int>(error.Kind))
        << error.what();
  }
#ifdef _WIN32
  // Checked on Windows only: POSIX decides a deletion by the folder's permissions, not the file's.
  // Either the hold or the delete may be the call that refuses.
  ExpectFileError(
      [&] {
        auto folder = system_.OpenFolder(FolderText());
        folder->Open(u"locked.txt", TOpenMode::HoldToRemove)->DeleteAndClose();
      },
      TFileErrorKind::AccessDenied, "Delete a read-only file");
#endif
  EXPECT_EQ("keep", Get(u"locked.txt"));
}

#ifdef _WIN32
// A file open for writing admits other readers of its own but not another
// writer's readers, nor a move or delete; it still exists.
TEST_F(FileSystemTest, AFileInUseIsLockedButExists) {
  Put(u"busy.txt", "busy");
  auto writer = system_.Open(PathOf(u"busy.txt"), TOpenMode::WriteExisting);
  ExpectFileError([&] { system_.Open(PathOf(u"busy.txt"), TOpenMode::Read); },
                  TFileErrorKind::InUse, "Open for reading");
  auto folder = system_.OpenFolder(FolderText());
  ExpectFileError([&] { folder->Open(u"busy.txt", TOpenMode::HoldToRemove); },
                  TFileErrorKind::InUse, "Hold to remove");
  // Existence must not be tested by opening the file, which has just been refused as in use.
  EXPECT_TRUE(system_.FileExists(PathOf(u"busy.txt")));
  writer->Close();
  EXPECT_EQ("busy", Get(u"busy.txt"));
}
#else
// A pipe would block a reader until some writer came; a device is no file.
// Both are refused at once, before a byte is read.
TEST_F(FileSystemTest, PipesAndDevicesAreNotFiles) {
  ASSERT_EQ(0, mkfifo(Native(u"pipe").c_str(), 0600));
  // The target "gone" is not created, so the link leads nowhere and is reported as BrokenLink, not
  // Missing.
  fs::create_symlink(Native(u"gone"), Native(u"dangling"));
  const struct {
    TText path;
    TPathKind kind;
  } cases[] = {{PathOf(u"pipe"), TPathKind::Special},
               {u"/dev/null", TPathKind::Special},
               {PathOf(u"dangling"), TPathKind::BrokenLink}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind, system_.KindOf(c.path)) << Utf8FromText(c.path);
    EXPECT_FALSE(system_.FileExists(c.path)) << Utf8FromText(c.path);
  }
  // No one opens the pipe's other end, so an Open that waited for a partner would hang here
  // instead of failing.
  for (const TOpenMode mode : {TOpenMode::Read, TOpenMode::Hold, TOpenMode::WriteExisting})
    for (const TText& path : {PathOf(u"pipe"), TText(u"/dev/null")})
      ExpectFileError([&] { system_.Open(path, mode); }, TFileErrorKind::NotAFile,
                      Utf8FromText(path));
}
#endif

// A run that destroys a file holds it against every reader, and a reader
// holds it against a run that would destroy it, so no run ever reads bytes
// that another is overwriting. Readers share; a work file being written
// admits no reader. POSIX uses locks for it, Windows its share modes.
TEST_F(FileSystemTest, ARunThatDestroysAFileAndItsReadersKeepEachOtherOut) {
#ifdef _WIN32
  const TFileErrorKind busy = TFileErrorKind::InUse;
  const bool readersShareRemoving = false;  // a reader's share mode keeps delete access out
#else
  const TFileErrorKind busy = TFileErrorKind::Locked;
  const bool readersShareRemoving = true;
#endif
  const struct {
    TOpenMode First, Second;
    bool Admitted;
  } cases[] = {
      {TOpenMode::Hold, TOpenMode::Hold, true},
      {TOpenMode::Hold, TOpenMode::HoldToRemove, readersShareRemoving},
      {TOpenMode::Hold, TOpenMode::HoldToDestroy, false},
      {TOpenMode::HoldToRemove, TOpenMode::HoldToDestroy, false},
      {TOpenMode::HoldToDestroy, TOpenMode::Hold, false},
      {TOpenMode::HoldToDestroy, TOpenMode::HoldToRemove, false},
      {TOpenMode::CreateNew, TOpenMode::Hold, false},
  };
  auto folder = system_.OpenFolder(FolderText());
  for (const auto& c : cases) {
    const std::string label =
        std::to_string(int(c.First)) + " then " + std::to_string(int(c.Second));
    fs::remove(Native(u"f.txt"));
    if (c.First != TOpenMode::CreateNew) Put(u"f.txt", "data");
    auto first = folder->Open(u"f.txt", c.First);
    const auto reader = first->Reopen();  // the holder's own readers change nothing
    if (c.Admitted)
      EXPECT_NO_THROW(folder->Open(u"f.txt", c.Second)) << label;
    else
      ExpectFileError([&] { folder->Open(u"f.txt", c.Second); }, busy, label);
    first->Close();
    reader->Close();
    EXPECT_NO_THROW(folder->Open(u"f.txt", c.Second)) << label << ", once let go";
  }
}

// "<name>.TMP" is checked against the folder's longest name before any work.
// POSIX counts the bytes of UTF-8, Windows UTF-16 units.
TEST_F(FileSystemTest, AFolderTellsWhichNamesFitAndListsItsEntries) {
  auto folder = system_.OpenFolder(FolderText());
  EXPECT_TRUE(folder->NameFits(TText(255, u'a')));
  EXPECT_FALSE(folder->NameFits(TText(256, u'a')));
#ifdef _WIN32
  EXPECT_TRUE(folder->NameFits(TText(200, u'\u00e4')));
#else
  EXPECT_FALSE(folder->NameFits(TText(200, u'\u00e4')));
#endif
  Put(u"one", "1");
  Put(u"tv\u00e5", "2");
  fs::create_directory(Native(u"three"));
  std::vector<TText> names = folder->Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<TText>{u"one", u"three", u"tv\u00e5"}));
}

#ifndef _WIN32
// Renaming and deleting take the folder's write right, and in a folder with
// the sticky bit the file's or the folder's owner. An ordinary user (run in a
// child process as nobody) is told so before anything opens a file to be
// removed, and gets no copy that is more readable than its source: a group
// or owner it cannot give costs permission bits.
TEST_F(FileSystemTest, AnOrdinaryUserMayRemoveOnlyWhatTheFolderLetsThemAndWidensNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNoGroup = 65534, kRoot = 0, kDaemon = 1;
  const struct {
    const char* Name;
    fs::perms Mode;
    uid_t FolderOwner, FileOwner;
    TRemoval Expected;
  } removals[] = {
      {"sticky, root's file", fs::perms(01777), 0, 0, TRemoval::OthersFile},
      {"sticky, own file", fs::perms(01777), 0, kNobody, TRemoval::Allowed},
      {"sticky, own folder", fs::perms(01777), kNobody, 0, TRemoval::Allowed},
      {"not sticky", fs::perms(0777), 0, 0, TRemoval::Allowed},
      {"not writable", fs::perms(0755), 0, kNobody, TRemoval::FolderDenied},
  };
  fs::permissions(dir_, fs::perms(0755));
  for (const auto& c : removals) {
    const fs::path folder = dir_ / c.Name;
    fs::create_directory(folder);
    ASSERT_EQ(0, chown(folder.c_str(), c.FolderOwner, kRoot));
    fs::permissions(folder, c.Mode);
    std::ofstream(folder / "f") << "theirs";
    ASSERT_EQ(0, chown((folder / "f").c_str(), c.FileOwner, kRoot));
    fs::permissions(folder / "f", fs::perms(0666));
  }
  // Copies: the source's owner and group, the folder the copy is made in.
  const struct {
    const char* Name;
    uid_t Owner;
    gid_t Group;
    fs::perms Mode;
    bool SetGroupFolder;
    unsigned Lost;
    fs::perms Expected;
  } copies[] = {
      {"own file", kNobody, kNoGroup, fs::perms(0640), false, ProtectionKept, fs::perms(0640)},
      {"root's, own group", 0, kNoGroup, fs::perms(0640), false, ProtectionOwner, fs::perms(0640)},
      {"root's", 0, kRoot, fs::perms(0644), false, ProtectionOwner | ProtectionGroup,
       fs::perms(0604)},
      {"setgid folder, a group not ours", kNobody, kRoot, fs::perms(0640), true, ProtectionGroup,
       fs::perms(0600)},
      {"owner without reading", 0, kNoGroup, fs::perms(0044), false, ProtectionOwner,
       fs::perms(0000)},
  };
  const fs::path mine = dir_ / "mine", shared = dir_ / "shared";
  fs::create_directory(mine);
  fs::create_directory(shared);
  ASSERT_EQ(0, chown(mine.c_str(), kNobody, kNoGroup));
  ASSERT_EQ(0, chown(shared.c_str(), kNobody, kDaemon));
  fs::permissions(shared, fs::perms(02775));
  for (const auto& c : copies) {
    const fs::path source = dir_ / (std::string("source ") + c.Name);
    std::ofstream(source) << "source";
    ASSERT_EQ(0, chown(source.c_str(), c.Owner, c.Group));
    fs::permissions(source, c.Mode);  // each readable by nobody
  }

  int channel[2];
  ASSERT_EQ(0, pipe(channel));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    std::string said;
    if (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      said = "cannot become nobody\n";
      if (write(channel[1], said.data(), said.size()) < 0) _exit(2);
      _exit(1);
    }
    for (const auto& c : removals) {
      auto folder = system_.OpenFolder((dir_ / c.Name / "").u16string());
      if (folder->RemovalOf(u"f") != c.Expected) said += std::string(c.Name) + ": removal\n";
      for (const TOpenMode mode : {TOpenMode::HoldToRemove, TOpenMode::HoldToDestroy}) {
        bool denied = false;
        try {
          folder->Open(u"f", mode);
        } catch (const TFileError& error) {
          denied = error.Kind == TFileErrorKind::AccessDenied;
        }
        if (denied != (c.Expected != TRemoval::Allowed))
          said += std::string(c.Name) + ": opened to remove\n";
      }
    }
    for (const auto& c : copies) {
      const fs::path source = dir_ / (std::string("source ") + c.Name);
      auto in = system_.Open(source.u16string(), TOpenMode::Read);
      auto folder = system_.OpenFolder(((c.SetGroupFolder ? shared : mine) / "").u16string());
      auto copy = folder->Open(TextFromUtf8(c.Name), TOpenMode::CreateNew);
      const unsigned lost = copy->CopyProtectionFrom(*in);
      struct stat result;
      stat(((c.SetGroupFolder ? shared : mine) / c.Name).c_str(), &result);
      if (lost != c.Lost) said += std::string(c.Name) + ": lost " + std::to_string(lost) + "\n";
      if (fs::perms(result.st_mode & 07777) != c.Expected)
        said += std::string(c.Name) + ": mode " + std::to_string(result.st_mode & 07777) + "\n";
    }
    if (write(channel[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(channel[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(said, "");
}
#endif

TEST(SystemTickCountTest, CountsMilliseconds) {
  const uint32_t before = SystemTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Unsigned subtraction survives a wrap between the two readings: from 0xFFFFFFF0 to 0x000000B8
  // it still gives 200.
  const uint32_t elapsed = SystemTickCount() - before;  // wraps like the counter
  // The lower bound leaves 50 ms for a coarse tick and the upper one allows for a busy machine.
  // Together they still exclude other units: 200 ms would count as 0 in seconds and 200000 in
  // microseconds.
  EXPECT_GE(elapsed, 150u);
  EXPECT_LT(elapsed, 10000u);
}

}  // namespace
