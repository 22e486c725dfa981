// What a command promises about the files it holds: the order in which its
// work reaches the disk, the lock a second run finds, the protection of a
// plain work file, a true word for a file that another program changed, and
// for what an interrupted run left: a second name of its own, an overwritten
// original under its set-aside name, a name too long for its work file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/CommandKey.h"
#include "commands/Commands.h"
#include "platform/Language.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

class CommandHoldTest : public CommandFixture {
 protected:
  TCommandRequest Request() const { return CommandFixture::Request("a.txt"); }

  static bool Says(const TScriptedUi& ui, const std::string& words) {
    for (const TText& text : ui.Errors)
      if (Utf8FromText(text).find(words) != std::string::npos) return true;
    return false;
  }
};

// A power cut must never find the original overwritten while the encrypted
// file or its name is not yet on the disk: the work file is flushed, then its
// folder, and only then is the original written to.
TEST_F(CommandHoldTest, TheFolderIsFlushedBetweenTheWorkFileAndTheFirstWriteToTheOriginal) {
  folder.Put("a.txt", Sample(9000));
  TFaultyFileSystem recording(SystemFileSystem());
  recording.ForwardFlushes = false;
  std::vector<TFileCall> calls;
  recording.BeforeCall = [&](int, const TFileCall& call) { calls.push_back(call); };
  TScriptedUi ui;
  ui.Answers = {true, true};
  ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, recording, Request()), TCommandOutcome::Done);

  const TText work = folder.Path("a.TMP"), original = folder.Path("a.txt");
  std::size_t firstWrite = calls.size(), lastWorkFlush = 0, protect = 0, folderFlush = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TFileCall& call = calls[i];
    if (call.Operation == "write" && call.Path == original && firstWrite == calls.size())
      firstWrite = i;
    if (i >= firstWrite) continue;
    if (call.Operation == "flush" && call.Path == work) lastWorkFlush = i;
    if (call.Operation == "protect" && call.Path == work) protect = i;
    if (call.Operation == "flush-folder") folderFlush = i;
  }
  ASSERT_LT(firstWrite, calls.size()) << "the original was never overwritten";
  EXPECT_LT(protect, lastWorkFlush) << "the protection is given before the last flush";
  EXPECT_LT(lastWorkFlush, folderFlush);
  EXPECT_LT(folderFlush, firstWrite);
}

// While one run works on a file, its work file is locked: a second run says
// so instead of calling it a leftover, and touches nothing. Once the first run
// has let go, the same file is a leftover and is described as one.
TEST_F(CommandHoldTest, ASecondRunFindsTheFirstRunsWorkFileInUse) {
  folder.Put("a.txt", Sample(5000));
  auto held = SystemFileSystem().OpenFolder(folder.Path(""));
  auto firstRun = held->Open(u"a.TMP", TOpenMode::CreateNew);
  firstRun->Write("$$-EN-$$", 8);

  TScriptedUi second;
  second.Answers = {true, true};
  EXPECT_EQ(RunCommand(TCommandKind::Encrypt, second, SystemFileSystem(), Request()),
            TCommandOutcome::Refused);
  EXPECT_TRUE(Says(second, "Another run is working on")) << Utf8FromText(second.Errors.at(0));
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));

  firstRun->Close();
  EXPECT_EQ(folder.Get("a.TMP"), "$$-EN-$$");
  TScriptedUi later;
  later.Answers = {true, true};
  EXPECT_EQ(RunCommand(TCommandKind::Encrypt, later, SystemFileSystem(), Request()),
            TCommandOutcome::Refused);
  EXPECT_TRUE(Says(later, "already exists")) << Utf8FromText(later.Errors.at(0));
  EXPECT_FALSE(Says(later, "Another run"));
}

// While one run overwrites the original, no second run reads it, whether it
// writes beside it, into another folder or in place: it is refused before
// its first read and makes nothing. A reader that holds the file keeps a run
// from destroying it: that run stops before its first write, and the
// original stays as it was.
TEST_F(CommandHoldTest, ARunThatDestroysAFileAndASecondRunThatReadsItNeverMeet) {
  namespace fs = std::filesystem;
  const struct {
    const char* Name;
    std::string Output;  // empty: in place
  } seconds[] = {
      {"-o beside it", "b.enc"}, {"-o in another folder", "out/b.enc"}, {"in place", ""}};
  for (const auto& second : seconds) {
    SCOPED_TRACE(second.Name);
    fs::remove_all(folder.Native("out"));
    Clear();
    fs::create_directory(folder.Native("out"));
    folder.Put("a.txt", Sample(9000));
    TFaultyFileSystem first(SystemFileSystem());
    bool met = false;
    TScriptedUi other;
    TCommandOutcome otherOutcome = TCommandOutcome::Done;
    first.BeforeCall = [&](int, const TFileCall& call) {
      if (met || call.Operation != "write" || call.Path != folder.Path("a.txt")) return;
      met = true;
      TCommandRequest request = Request();
      if (!second.Output.empty()) request.OutputName = folder.Path(second.Output);
      other.Answers = {true, true};
      otherOutcome = RunCommand(TCommandKind::Encrypt, other, SystemFileSystem(), request);
    };
    TScriptedUi ui;
    ui.Answers = {true, true};
    EXPECT_EQ(RunCommand(TCommandKind::Encrypt, ui, first, Request()), TCommandOutcome::Done);
    ASSERT_TRUE(met);
#ifdef _WIN32
    // The share mode of the destroying run: another program's, as far as Windows tells.
    EXPECT_NE(otherOutcome, TCommandOutcome::Done);
    EXPECT_TRUE(Says(other, "in use by another program") || Says(other, "Another run"))
        << Utf8FromText(other.Errors.at(0));
#else
    EXPECT_EQ(otherOutcome, TCommandOutcome::Refused);
    EXPECT_TRUE(Says(other, "Another run is working on " + Utf8FromText(folder.Path("a.txt"))))
        << Utf8FromText(other.Errors.at(0));
#endif
    EXPECT_TRUE(other.Infos.empty());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.txt", "out"}));
    EXPECT_TRUE(fs::is_empty(folder.Native("out")));
  }

  // The other way round: a reader holds the file when the destroy would begin.
  for (const auto& name : folder.Names()) fs::remove_all(folder.Native(name));
  folder.Put("a.txt", Sample(9000));
  auto held = SystemFileSystem().OpenFolder(folder.Path(""));
  std::unique_ptr<TFile> reader;
  TFaultyFileSystem first(SystemFileSystem());
  bool kept = false;
  first.BeforeCall = [&](int, const TFileCall& call) {
    if (kept || call.Operation != "protect") return;
    kept = true;
    try {
      reader = held->Open(u"a.txt", TOpenMode::Hold);
    } catch (const TFileError&) {
      // Windows: the run's hold, with delete access, admits no such reader.
    }
  };
  TScriptedUi ui;
  ui.Answers = {true, true};
  const TCommandOutcome outcome = RunCommand(TCommandKind::Encrypt, ui, first, Request());
#ifdef _WIN32
  if (!reader) return;
#endif
  ASSERT_TRUE(reader);
  EXPECT_EQ(outcome, TCommandOutcome::Failed);
  EXPECT_TRUE(Says(ui, "It is unchanged")) << Utf8FromText(ui.Errors.at(0));
  EXPECT_EQ(folder.Get("a.txt"), Sample(9000));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

// A crash inside a move that goes through a second name (file systems without
// RENAME_NOREPLACE) leaves the file with two names. The second is the run's
// own, and is named as such with what to do: the work file, or the set-aside
// name of the overwritten original, whose data is in the work file. Nothing
// is touched.
TEST_F(CommandHoldTest, ASecondNameLeftByAnInterruptedMoveIsToldAsTheRunsOwn) {
  namespace fs = std::filesystem;
  folder.Put("a.txt", Sample(9000));
  {
    TScriptedUi ui;
    ui.Answers = {true, true};
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request()),
              TCommandOutcome::Done);
  }
  const std::string encrypted = folder.Get("a.txt");
  fs::create_hard_link(folder.Native("a.txt"), folder.Native("a.TMP"));
  for (const bool encrypt : {true, false}) {
    TScriptedUi ui;
    ui.Answers = {true, true};
    const TCommandOutcome outcome =
        encrypt ? RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request())
                : RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), Request());
    EXPECT_EQ(outcome, TCommandOutcome::Refused);
    EXPECT_TRUE(Says(ui, "are two names of one file")) << Utf8FromText(ui.Errors.at(0));
    EXPECT_TRUE(Says(ui, "Remove the name \"" + Utf8FromText(folder.Path("a.TMP"))));
    EXPECT_FALSE(Says(ui, "hard links"));
  }
  EXPECT_EQ(folder.Get("a.txt"), encrypted);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.TMP", "a.txt"}));

  // The original, overwritten, under two names: its own and the set-aside one.
  fs::remove(folder.Native("a.txt"));
  fs::rename(folder.Native("a.TMP"), folder.Native("a.TMP.keep"));
  std::string overwritten;
  const std::string block = Sample(4096 + 7).substr(7);
  while (overwritten.size() < 9000) overwritten += block;
  overwritten.resize(9000);
  folder.Put("a.txt", overwritten);
  fs::create_hard_link(folder.Native("a.txt"), folder.Native("Kq3ZT8rm2XW7pLN4-1.TMP"));
  fs::rename(folder.Native("a.TMP.keep"), folder.Native("a.TMP"));
  // An encryption in place, refused with these words.
  const auto refusal = [this](const std::string& words) {
    TScriptedUi ui;
    ui.Answers = {true, true};
    EXPECT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request()),
              TCommandOutcome::Refused);
    EXPECT_TRUE(Says(ui, words)) << Utf8FromText(ui.Errors.at(0));
    return ui;
  };
  const TScriptedUi twin = refusal("Kq3ZT8rm2XW7pLN4-1.TMP\" are two names of one file");
  EXPECT_TRUE(Says(twin, "complete encrypted file that matches"));

  // A crash between moving that original aside and deleting it: the name is
  // gone, the set-aside file is named as safe to delete. A file of the same
  // name pattern and a fitting size that is not an overwritten original (it
  // does not repeat the overwrite's block) is the user's and is not named.
  fs::remove(folder.Native("a.txt"));
  std::string users = Sample(9000);
  users[5000] ^= 0x5A;  // Sample repeats every 256 bytes, and so every 4096
  folder.Put("W5M1RT9QX2C8ZJ7D-1.TMP", users);
  const TScriptedUi aside = refusal("Kq3ZT8rm2XW7pLN4-1.TMP\" is the original of");
  EXPECT_TRUE(Says(aside, "can be deleted"));
  EXPECT_FALSE(Says(aside, "W5M1RT9QX2C8ZJ7D"));
  EXPECT_EQ(folder.Get("Kq3ZT8rm2XW7pLN4-1.TMP"), overwritten);
  EXPECT_EQ(folder.Get("a.TMP"), encrypted);
}

// A name whose work file would pass the folder's longest name is refused
// before any work, in place and with -o, and nothing is made.
TEST_F(CommandHoldTest, ANameTooLongForItsWorkFileIsRefusedBeforeAnyWork) {
  namespace fs = std::filesystem;
  const std::string longName(253, 'n');  // fits; "<it>.TMP" does not
  folder.Put("a.txt", Sample(5000));
  folder.Put(longName, Sample(5000));
  {
    TScriptedUi ui;
    ui.Answers = {true, true};
    TCommandRequest request = Request();
    request.OutputName = folder.Path("e.enc");
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Done);
  }
  fs::rename(folder.Native("e.enc"), folder.Native(longName + "e"));  // an encrypted one
  const struct {
    const char* Name;
    bool Encrypt;
    std::string Input, Output;
  } cases[] = {{"encrypt in place", true, longName, ""},
               {"decrypt in place", false, longName + "e", ""},
               {"encrypt -o", true, "a.txt", longName}};
  const std::vector<std::string> before = folder.Names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Output == longName) fs::remove(folder.Native(longName));
    TCommandRequest request = Request();
    request.FileName = folder.Path(c.Input);
    if (!c.Output.empty()) request.OutputName = folder.Path(c.Output);
    TScriptedUi ui;
    ui.Answers = {true, true};
    EXPECT_EQ(c.Encrypt ? RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request)
                        : RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Refused);
    EXPECT_TRUE(Says(ui, "is too long")) << Utf8FromText(ui.Errors.at(0));
    EXPECT_TRUE(Says(ui, "-o NEWNAME"));
    EXPECT_TRUE(ui.Questions.empty());
  }
  std::vector<std::string> expected = before;
  expected.erase(std::find(expected.begin(), expected.end(), longName));
  EXPECT_EQ(folder.Names(), expected);
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));
}

// Bytes added to an encrypted file while it is decrypted were never read:
// that is another program's doing, not a wrong password.
TEST_F(CommandHoldTest, AFileAppendedToWhileItIsDecryptedIsChangedNotAWrongPassword) {
  folder.Put("a.txt", Sample(9000));
  {
    TScriptedUi ui;
    ui.Answers = {true, true};
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request()),
              TCommandOutcome::Done);
  }
  const std::string encrypted = folder.Get("a.txt");
  TFaultyFileSystem faulty(SystemFileSystem());
  bool tried = false, appended = false;
  faulty.BeforeCall = [&](int, const TFileCall& call) {
    if (tried || call.Operation != "flush" || call.Path != folder.Path("a.TMP")) return;
    tried = true;
    std::ofstream out(folder.Native("a.txt"), std::ios::binary | std::ios::app);
    out << "added by another program";
    out.close();
    appended = out.good();
  };
  TScriptedUi ui;
  ui.Answers = {true};
  const TCommandOutcome outcome = RunCommand(TCommandKind::Decrypt, ui, faulty, Request());
#ifdef _WIN32
  if (!appended) return;  // the held file kept the other program out
#endif
  ASSERT_TRUE(appended);
  EXPECT_EQ(outcome, TCommandOutcome::Failed);
  EXPECT_TRUE(Says(ui, "changed or replaced by another program")) << Utf8FromText(ui.Errors[0]);
  EXPECT_FALSE(Says(ui, "password is wrong"));
  EXPECT_EQ(folder.Get("a.txt"), encrypted + "added by another program");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

#ifndef _WIN32
// The plain text of a decryption is readable by its owner alone while it is
// written, and the result has exactly the encrypted file's permissions.
TEST_F(CommandHoldTest, PlainTextIsNeverMoreReadableThanTheFileItCameFrom) {
  namespace fs = std::filesystem;
  for (const auto permissions : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
    SCOPED_TRACE(std::to_string(int(permissions)));
    Clear();
    folder.Put("a.txt", Sample(9000));
    fs::permissions(folder.Native("a.txt"), permissions);
    TScriptedUi encrypting;
    encrypting.Answers = {true, true};
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, encrypting, SystemFileSystem(), Request()),
              TCommandOutcome::Done);
    EXPECT_EQ(fs::status(folder.Native("a.txt")).permissions(), permissions);

    TFaultyFileSystem watching(SystemFileSystem());
    std::vector<fs::perms> whileWritten;
    watching.BeforeCall = [&](int, const TFileCall& call) {
      if (call.Operation == "write" && call.Path == folder.Path("a.TMP"))
        whileWritten.push_back(fs::status(folder.Native("a.TMP")).permissions());
    };
    TScriptedUi decrypting;
    decrypting.Answers = {true};
    ASSERT_EQ(RunCommand(TCommandKind::Decrypt, decrypting, watching, Request()),
              TCommandOutcome::Done);
    ASSERT_FALSE(whileWritten.empty());
    for (const fs::perms seen : whileWritten) EXPECT_EQ(seen, fs::perms(0600));
    EXPECT_EQ(fs::status(folder.Native("a.txt")).permissions(), permissions);
    EXPECT_EQ(folder.Get("a.txt"), Sample(9000));
  }
}
#endif

#ifdef _WIN32
// The hidden and system attributes go with the content through both
// directions; a read-only file is refused in place and stays as it was.
TEST_F(CommandHoldTest, AttributesAreKeptAndAReadOnlyFileIsNotReplaced) {
  const std::wstring name = folder.Native("a.txt").wstring();
  folder.Put("a.txt", Sample(5000));
  const DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), marks));
  TScriptedUi encrypting;
  encrypting.Answers = {true, true};
  ASSERT_EQ(RunCommand(TCommandKind::Encrypt, encrypting, SystemFileSystem(), Request()),
            TCommandOutcome::Done);
  EXPECT_EQ(GetFileAttributesW(name.c_str()) & marks, marks) << "after encrypting";
  TScriptedUi decrypting;
  decrypting.Answers = {true};
  ASSERT_EQ(RunCommand(TCommandKind::Decrypt, decrypting, SystemFileSystem(), Request()),
            TCommandOutcome::Done);
  EXPECT_EQ(GetFileAttributesW(name.c_str()) & marks, marks) << "after decrypting";
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));
  EXPECT_TRUE(encrypting.Infos.at(0).find(u"Note") == TText::npos)
      << Utf8FromText(encrypting.Infos.at(0));

  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  TScriptedUi refused;
  refused.Answers = {true, true};
  EXPECT_EQ(RunCommand(TCommandKind::Encrypt, refused, SystemFileSystem(), Request()),
            TCommandOutcome::Refused);
  EXPECT_TRUE(Says(refused, "is read-only"));
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

}  // namespace
