// What a command promises about the files it holds: the order in which its
// work reaches the disk, the lock a second run finds, the protection of a
// plain work file, and a true word for a file that another program changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/CommandCheckBlock.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "platform/Language.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr int kAes128 = 0;

std::string Sample(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = char((i * 29 + 3) & 0xFF);
  return text;
}

class CommandHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSwedish(false);
    SetCommandKeyDeriver(MemoisedDeriveKey);
    SetCommandCheckBlockDeriver(MemoisedDeriveCheckBlock);
  }
  void TearDown() override {
    SetCommandKeyDeriver(nullptr);
    SetCommandCheckBlockDeriver(nullptr);
  }

  TCommandRequest Request(bool overlap = false) {
    TCommandRequest request;
    request.FileName = folder.Path("a.txt");
    request.Password = request.RepeatPassword = u"hemligt";
    request.CipherIndex = kAes128;
    request.OverlapWork = overlap;
    return request;
  }

  static bool Says(const TScriptedUi& ui, const std::string& words) {
    for (const TText& text : ui.Errors)
      if (Utf8FromText(text).find(words) != std::string::npos) return true;
    return false;
  }

  TTempFolder folder;
};

// A power cut must never find the original overwritten while the encrypted
// file or its name is not yet on the disk: the work file is flushed, then its
// folder, and only then is the original written to.
TEST_F(CommandHoldTest, TheFolderIsFlushedBetweenTheWorkFileAndTheFirstWriteToTheOriginal) {
  for (const bool overlap : {false, true}) {
    SCOPED_TRACE(overlap ? "tool" : "window");
    for (const auto& name : folder.Names()) std::filesystem::remove(folder.Native(name));
    folder.Put("a.txt", Sample(9000));
    TFaultyFileSystem recording(SystemFileSystem());
    recording.ForwardFlushes = false;
    std::vector<TFileCall> calls;
    recording.BeforeCall = [&](int, const TFileCall& call) { calls.push_back(call); };
    TScriptedUi ui;
    ui.Answers = {true, true};
    ASSERT_EQ(EncryptCommand(ui, recording, Request(overlap)), TCommandOutcome::Done);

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
  EXPECT_EQ(EncryptCommand(second, SystemFileSystem(), Request()), TCommandOutcome::Refused);
  EXPECT_TRUE(Says(second, "Another run is working on")) << Utf8FromText(second.Errors.at(0));
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));

  firstRun->Close();
  EXPECT_EQ(folder.Get("a.TMP"), "$$-EN-$$");
  TScriptedUi later;
  later.Answers = {true, true};
  EXPECT_EQ(EncryptCommand(later, SystemFileSystem(), Request()), TCommandOutcome::Refused);
  EXPECT_TRUE(Says(later, "already exists")) << Utf8FromText(later.Errors.at(0));
  EXPECT_FALSE(Says(later, "Another run"));
}

// Bytes added to an encrypted file while it is decrypted were never read:
// that is another program's doing, not a wrong password.
TEST_F(CommandHoldTest, AFileAppendedToWhileItIsDecryptedIsChangedNotAWrongPassword) {
  folder.Put("a.txt", Sample(9000));
  {
    TScriptedUi ui;
    ui.Answers = {true, true};
    ASSERT_EQ(EncryptCommand(ui, SystemFileSystem(), Request()), TCommandOutcome::Done);
  }
  const std::string encrypted = folder.Get("a.txt");
  for (const bool overlap : {false, true}) {
    SCOPED_TRACE(overlap ? "tool" : "window");
    folder.Put("a.txt", encrypted);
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
    const TCommandOutcome outcome = DecryptCommand(ui, faulty, Request(overlap));
#ifdef _WIN32
    if (!appended) continue;  // the held file kept the other program out
#endif
    ASSERT_TRUE(appended);
    EXPECT_EQ(outcome, TCommandOutcome::Failed);
    EXPECT_TRUE(Says(ui, "changed or replaced by another program")) << Utf8FromText(ui.Errors[0]);
    EXPECT_FALSE(Says(ui, "password is wrong"));
    EXPECT_EQ(folder.Get("a.txt"), encrypted + "added by another program");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  }
}

#ifndef _WIN32
// The plain text of a decryption is readable by its owner alone while it is
// written, and the result has exactly the encrypted file's permissions.
TEST_F(CommandHoldTest, PlainTextIsNeverMoreReadableThanTheFileItCameFrom) {
  namespace fs = std::filesystem;
  for (const auto permissions : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
    SCOPED_TRACE(std::to_string(int(permissions)));
    for (const auto& name : folder.Names()) fs::remove(folder.Native(name));
    folder.Put("a.txt", Sample(9000));
    fs::permissions(folder.Native("a.txt"), permissions);
    TScriptedUi encrypting;
    encrypting.Answers = {true, true};
    ASSERT_EQ(EncryptCommand(encrypting, SystemFileSystem(), Request()), TCommandOutcome::Done);
    EXPECT_EQ(fs::status(folder.Native("a.txt")).permissions(), permissions);

    TFaultyFileSystem watching(SystemFileSystem());
    std::vector<fs::perms> whileWritten;
    watching.BeforeCall = [&](int, const TFileCall& call) {
      if (call.Operation == "write" && call.Path == folder.Path("a.TMP"))
        whileWritten.push_back(fs::status(folder.Native("a.TMP")).permissions());
    };
    TScriptedUi decrypting;
    decrypting.Answers = {true};
    ASSERT_EQ(DecryptCommand(decrypting, watching, Request()), TCommandOutcome::Done);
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
  ASSERT_EQ(EncryptCommand(encrypting, SystemFileSystem(), Request()), TCommandOutcome::Done);
  EXPECT_EQ(GetFileAttributesW(name.c_str()) & marks, marks) << "after encrypting";
  TScriptedUi decrypting;
  decrypting.Answers = {true};
  ASSERT_EQ(DecryptCommand(decrypting, SystemFileSystem(), Request()), TCommandOutcome::Done);
  EXPECT_EQ(GetFileAttributesW(name.c_str()) & marks, marks) << "after decrypting";
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));
  EXPECT_TRUE(encrypting.Infos.at(0).find(u"Note") == TText::npos)
      << Utf8FromText(encrypting.Infos.at(0));

  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  TScriptedUi refused;
  refused.Answers = {true, true};
  EXPECT_EQ(EncryptCommand(refused, SystemFileSystem(), Request()), TCommandOutcome::Refused);
  EXPECT_TRUE(Says(refused, "is read-only"));
  EXPECT_EQ(folder.Get("a.txt"), Sample(5000));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

}  // namespace
