// The encrypt and decrypt commands on real files in a temporary folder, driven
// by a scripted user, with faults injected into the file system.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/CommandKey.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"
#include "engine/FileFormat.h"
#include "platform/Language.h"

namespace {

class CommandTest : public CommandFixture {
 protected:
  // Encrypts in place, answering Yes to both questions.
  TCommandOutcome Encrypt(const std::string& file, int cipher = kAes128) {
    TScriptedUi ui;
    ui.Answers = {true, true};
    return RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request(file, cipher));
  }
};

TEST_F(CommandTest, EveryCipherItemRoundTripsInPlace) {
  const std::string plain = Sample(4097);
  const int blockSizes[] = {16, 16, 8, 8, 8};
  for (int item = 0; item < 5; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    folder.Put("report.docx", plain);
    TScriptedUi ui;
    ui.Answers = {true, true};
    TCommandRequest request = Request("report.docx", item);
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Done);
    const std::string encrypted = folder.Get("report.docx");
    EXPECT_EQ(int64_t(encrypted.size()), EncryptedFileSize(4097, blockSizes[item]));
    EXPECT_EQ(encrypted.substr(0, 8), "$$-EN-$$");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.docx"}) << "nothing left beside it";
    ASSERT_EQ(ui.Infos.size(), 1u);
    EXPECT_EQ(ui.Infos[0].rfind(u"Done! Speed for the encryption: ", 0), 0u);
    EXPECT_NE(std::find(ui.Statuses.begin(), ui.Statuses.end(), u"Verifying..."),
              ui.Statuses.end());
    EXPECT_EQ(ui.BusyDepth, 0);

    TScriptedUi back;
    back.Answers = {true};
    ASSERT_EQ(RunCommand(TCommandKind::Decrypt, back, SystemFileSystem(), request),
              TCommandOutcome::Done);
    EXPECT_EQ(folder.Get("report.docx"), plain);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.docx"});
    ASSERT_EQ(back.Infos.size(), 1u);
    EXPECT_EQ(back.Infos[0].rfind(u"Done! Speed for the decryption: ", 0), 0u);
  }
}

// The window is served while the key is made (it takes a second or more), and
// the key made on that other thread is the one made on this thread.
TEST_F(CommandTest, TheKeyIsMadeWhileTheUserInterfaceIsServed) {
  // Puts the real derivation back for this test. A memoised key could come back at once, and there
  // would be no wait during which the user interface is served.
  SetCommandKeyDeriver(nullptr);
  TScriptedUi ui;
  TCommandKey key;
  DeriveCommandKey(ui, Request("any.txt", kAes128), key);
  uint8_t expected[16];
  // Makes the same key directly on this thread for comparison. The password is plain ASCII, so its
  // narrow form here stands for the same characters as the UTF-16 text in the request.
  DeriveKeyForItem(CipherItems[kAes128], "hemligt", expected);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key.Bytes), 16),
            std::string(reinterpret_cast<char*>(expected), 16));
  // Asks for several pumps: a single one before or after the work would not show that the window
  // was served during it.
  EXPECT_GT(ui.Pumps, 2);
  EXPECT_EQ(ui.Statuses, std::vector<TText>{u"Creating key..."});
}

TEST_F(CommandTest, ValidationRefusesInOrderAndChangesNothing) {
  folder.Put("plain.txt", "content");
  folder.Put("locked.txt", "$$-EN-$$ and more");
  folder.Put("busy.txt", "content");
  folder.Put("busy.TMP", "someone else's");
  struct Case {
    bool encrypt;
    std::string file;
    TText password, repeat;
    TText expected;
  };
  const Case cases[] = {
      {true, "missing.txt", u"a", u"a", u"Specify an existing file that is not already encrypted."},
      {true, "locked.txt", u"a", u"a", u"Specify an existing file that is not already encrypted."},
      {false, "plain.txt", u"a", u"a", u"Specify an existing file that is encrypted."},
      {true, "plain.txt", u"", u"a", u"Specify the password."},
      {true, "plain.txt", u"a", u"", u"Specify the password."},
      {true, "plain.txt", u"pa\u20ACss", u"pa\u20ACss",
       u"The password can only contain ANSI chars."},
      {true, "plain.txt", u"Pass", u"pass", u"Passwords do not match."},
      {true, "busy.txt", u"a", u"a",
       u"The temporary file (.TMP) that will be used already exists."},
  };
  for (const auto& c : cases) {
    TScriptedUi ui;
    ui.Answers = {true, true};
    TCommandRequest request = Request(c.file);
    request.Password = c.password;
    request.RepeatPassword = c.repeat;
    const auto outcome = c.encrypt
                             ? RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request)
                             : RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request);
    EXPECT_EQ(outcome, TCommandOutcome::Refused) << c.file;
    ASSERT_EQ(ui.Errors.size(), 1u) << c.file;
    // A work file found is described after the sentence that names it.
    EXPECT_EQ(ui.Errors[0].substr(0, c.expected.size() - 1),
              c.expected.substr(0, c.expected.size() - 1))
        << c.file;
    EXPECT_TRUE(ui.Questions.empty()) << "asked after a refusal";
  }
  EXPECT_EQ(folder.Get("busy.TMP"), "someone else's");
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"busy.TMP", "busy.txt", "locked.txt", "plain.txt"}));

  // A Latin-1 letter is a valid password character.
  TScriptedUi ui;
  TCommandRequest request = Request("plain.txt", kAes128, u"caf\u00E9");
  EXPECT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request),
            TCommandOutcome::Cancelled);
  EXPECT_TRUE(ui.Errors.empty());
}

TEST_F(CommandTest, AnsweringNoChangesNothing) {
  folder.Put("a.txt", "plain content");
  TScriptedUi first;  // No to "Continue?"
  EXPECT_EQ(RunCommand(TCommandKind::Encrypt, first, SystemFileSystem(), Request("a.txt")),
            TCommandOutcome::Cancelled);
  EXPECT_EQ(first.Questions, std::vector<TText>{u""});
  EXPECT_EQ(first.BusyDepth, 0);

  TScriptedUi second;  // Yes, then No to destroying the original
  second.Answers = {true, false};
  EXPECT_EQ(RunCommand(TCommandKind::Encrypt, second, SystemFileSystem(), Request("a.txt")),
            TCommandOutcome::Cancelled);
  EXPECT_EQ(second.Questions.size(), 2u);
  EXPECT_TRUE(second.Infos.empty()) << "no speed report";
  EXPECT_EQ(folder.Get("a.txt"), "plain content");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(CommandTest, WrongPasswordOrSettingLeavesTheEncryptedFile) {
  folder.Put("a.txt", Sample(5000));
  ASSERT_EQ(Encrypt("a.txt"), TCommandOutcome::Done);
  const std::string encrypted = folder.Get("a.txt");
  const struct {
    TText password;
    int cipher;
  } wrong[] = {{u"fel", kAes128}, {u"hemligt", 2}};
  for (const auto& w : wrong) {
    TScriptedUi ui;
    ui.Answers = {true};
    TCommandRequest request = Request("a.txt", w.cipher, w.password);
    EXPECT_EQ(RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Rejected);
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_EQ(ui.Errors[0].rfind(u"An error occurred. Either the password is wrong", 0), 0u);
    EXPECT_TRUE(ui.Infos.empty());
    EXPECT_EQ(folder.Get("a.txt"), encrypted);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  }
}

TEST_F(CommandTest, DamagedFilesAreRejected) {
  folder.Put("a.txt", Sample(100));
  ASSERT_EQ(Encrypt("a.txt"), TCommandOutcome::Done);
  const std::string good = folder.Get("a.txt");
  // The check block, C0, a middle block, the final block; a truncated body; a
  // body that is not whole blocks; a file that ends inside the header.
  std::vector<std::string> damaged;
  for (std::size_t at :
       {std::size_t(8), std::size_t(23), std::size_t(30), std::size_t(60), good.size() - 1}) {
    std::string copy = good;
    copy[at] ^= 0x40;
    damaged.push_back(copy);
  }
  damaged.push_back(good.substr(0, good.size() - 16));
  damaged.push_back(good.substr(0, good.size() - 3));
  for (std::size_t length : {8, 12, 23, 24, 30}) damaged.push_back(good.substr(0, length));
  for (const auto& content : damaged) {
    folder.Put("a.txt", content);
    TScriptedUi ui;
    ui.Answers = {true};
    EXPECT_EQ(RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), Request("a.txt")),
              TCommandOutcome::Rejected)
        << content.size();
    EXPECT_EQ(folder.Get("a.txt"), content);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  }
}

TEST_F(CommandTest, OutputNameLeavesTheInputAlone) {
  folder.Put("in.txt", "keep me");
  TScriptedUi ui;
  ui.Answers = {true};
  TCommandRequest request = Request("in.txt");
  request.OutputName = folder.Path("out.bin");
  ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request),
            TCommandOutcome::Done);
  EXPECT_EQ(folder.Get("in.txt"), "keep me");
  EXPECT_EQ(ui.Questions.size(), 1u) << "nothing is destroyed, so nothing more is asked";

  TScriptedUi back;
  back.Answers = {true};
  TCommandRequest decrypt = Request("out.bin");
  decrypt.OutputName = folder.Path("again.txt");
  ASSERT_EQ(RunCommand(TCommandKind::Decrypt, back, SystemFileSystem(), decrypt),
            TCommandOutcome::Done);
  EXPECT_EQ(folder.Get("again.txt"), "keep me");

  // An existing output is refused.
  TScriptedUi refused;
  EXPECT_EQ(RunCommand(TCommandKind::Decrypt, refused, SystemFileSystem(), decrypt),
            TCommandOutcome::Refused);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"again.txt", "in.txt", "out.bin"}));
}

// ---- Faults -------------------------------------------------------------------

class CommandFaultTest : public CommandTest {
 protected:
  TCommandOutcome EncryptWith(TFaultyFileSystem& files, TScriptedUi& ui) {
    ui.Answers = {true, true};
    return RunCommand(TCommandKind::Encrypt, ui, files, Request("a.txt"));
  }
  // Notes in `reader` the opening of the first reader made of `path`: the
  // digest's, which the command makes first.
  void WatchDigestReader(const TText& path, std::atomic<int>& reader) {
    faulty.BeforeCall = [&reader, path](int number, const TFileCall& call) {
      int none = 0;
      if (call.Operation == "reopen" && call.Path == path)
        reader.compare_exchange_strong(none, number);
    };
  }
  TFaultyFileSystem faulty{SystemFileSystem()};
};

TEST_F(CommandFaultTest, FullDiskWhileEncryptingKeepsTheOriginalAndCleansUp) {
  folder.Put("a.txt", Sample(9000));
  faulty.CreatedFileBudget = 5000;
  TScriptedUi ui;
  EXPECT_EQ(EncryptWith(faulty, ui), TCommandOutcome::Failed);
  EXPECT_EQ(ui.Errors, std::vector<TText>{u"The disk is full. Free some space and try again. "
                                          u"The file is unchanged."});
  EXPECT_TRUE(ui.Infos.empty());
  EXPECT_EQ(folder.Get("a.txt"), Sample(9000));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ui.BusyDepth, 0);
}

TEST_F(CommandFaultTest, AFileThatFailsVerificationNeverReplacesTheOriginal) {
  folder.Put("a.txt", Sample(9000));
  faulty.CorruptCreatedAt = 24 + 16 + 4000;  // inside the body
  TScriptedUi ui;
  EXPECT_EQ(EncryptWith(faulty, ui), TCommandOutcome::Failed);
  EXPECT_EQ(ui.Questions.size(), 1u) << "not asked to destroy";
  ASSERT_EQ(ui.Errors.size(), 1u);
  EXPECT_NE(ui.Errors[0].find(u"verification"), TText::npos);
  EXPECT_EQ(folder.Get("a.txt"), Sample(9000));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

// The command writes the check block last, once the new file has
// been checked: the first write after the check began fails.
TEST_F(CommandFaultTest, AFailureToWriteTheCheckBlockLaterKeepsTheOriginal) {
  folder.Put("a.txt", Sample(9000));
  bool checking = false;
  faulty.BeforeCall = [&](int, const TFileCall& call) {
    if (call.Operation == "reopen" && call.Path == folder.Path("a.TMP")) checking = true;
    if (checking && call.Operation == "write" && call.Path == folder.Path("a.TMP"))
      throw InjectedError(TFileErrorKind::AccessDenied, call.Path);
  };
  TScriptedUi ui;
  EXPECT_EQ(EncryptWith(faulty, ui), TCommandOutcome::Failed);
  ASSERT_EQ(ui.Errors.size(), 1u);
  EXPECT_NE(ui.Errors[0].find(u"was denied"), TText::npos);
  EXPECT_NE(ui.Errors[0].find(u"The file is unchanged."), TText::npos);
  EXPECT_EQ(folder.Get("a.txt"), Sample(9000));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

namespace {

// The key is known only once the digest has read so many bytes.
std::atomic<std::size_t> g_digested{0};
std::size_t g_digestedBeforeKey = 0;
void KeyAfterTheDigest(const TCipherItem& item, const TByteString& password, uint8_t* key) {
  while (g_digested < g_digestedBeforeKey)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  MemoisedDeriveKey(item, password, key);
}

}  // namespace

// The digest of the command reads the plain file on its own thread,
// through the first reader made of the held file; the cipher takes its blocks
// where they are still there, and reads the rest through a reader of its own.
// If that read saw other bytes than the digest's, the check block would not
// fit the body: the fingerprints of the two reads must catch it. The key, and
// so the cipher, waits until the digest has read the whole file, so that the
// file's start is no longer in the digest's blocks.
TEST_F(CommandFaultTest, APlainFileThatDiffersBetweenTheTwoReadsFailsTheCheck) {
  const std::size_t size = std::size_t(3) << 20;
  folder.Put("a.txt", Sample(size));
  const TText plain = folder.Path("a.txt");
  std::atomic<int> digestReader{0};
  WatchDigestReader(plain, digestReader);
  g_digested = 0;
  g_digestedBeforeKey = size;
  faulty.AfterRead = [&](const TText& path, int opening, void* data, std::size_t got) {
    if (path != plain || opening != digestReader) return;
    if (g_digested == 0 && got > 4321) static_cast<char*>(data)[4321] ^= 0x20;
    g_digested += got;
  };
  SetCommandKeyDeriver(KeyAfterTheDigest);
  TScriptedUi ui;
  EXPECT_EQ(EncryptWith(faulty, ui), TCommandOutcome::Failed);
  SetCommandKeyDeriver(MemoisedDeriveKey);
  ASSERT_EQ(ui.Errors.size(), 1u);
  EXPECT_NE(ui.Errors[0].find(u"verification"), TText::npos);
  EXPECT_EQ(folder.Get("a.txt"), Sample(size));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

// Another program writes to the plain file while it is read. Where the digest
// and the cipher share one reading the body fits its check block all the same;
// the file's stamp shows the write, and no encrypted file is kept. Windows
// refuses the other program's write while the file is held: then the file is
// encrypted as it was.
TEST_F(CommandFaultTest, APlainFileWrittenWhileItIsReadIsNotEncrypted) {
  folder.Put("a.txt", Sample(9000));
  const TText plain = folder.Path("a.txt");
  std::atomic<int> digestReader{0};
  WatchDigestReader(plain, digestReader);
  std::atomic<bool> tried{false}, written{false};
  faulty.AfterRead = [&](const TText& path, int opening, void*, std::size_t) {
    if (path != plain || opening != digestReader || tried.exchange(true)) return;
    // Past the file system's coarse clock, so that the write moves the stamp.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::fstream file(Utf8FromText(path), std::ios::in | std::ios::out | std::ios::binary);
    if (!file.is_open()) return;
    file.seekp(100);
    file.put('X');
    file.close();
    written = bool(file);
  };
  TScriptedUi ui;
  const TCommandOutcome outcome = EncryptWith(faulty, ui);
  ASSERT_TRUE(tried);
  if (!written) {
    EXPECT_EQ(outcome, TCommandOutcome::Done);
    return;
  }
  EXPECT_EQ(outcome, TCommandOutcome::Failed);
  ASSERT_EQ(ui.Errors.size(), 1u);
  EXPECT_NE(ui.Errors[0].find(u"was changed by another program while it was read"), TText::npos);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

// The body is read back from the file as it is written; a byte that reads back
// otherwise than it was written (a bad disk, a driver) fails the new file,
// whichever part of the body it is in.
TEST_F(CommandFaultTest, ABodyThatReadsBackOtherwiseFailsTheCheck) {
  const std::string plain = Sample(700000);
  for (const std::size_t at : {std::size_t(0), std::size_t(300000), std::size_t(690000)}) {
    SCOPED_TRACE(at);
    folder.Put("a.txt", plain);
    const TText work = folder.Path("a.TMP");
    std::atomic<int> readBack{0};
    std::atomic<int64_t> position{0};
    faulty.BeforeCall = [&](int number, const TFileCall& call) {
      int none = 0;
      if (call.Operation == "reopen" && call.Path == work)
        readBack.compare_exchange_strong(none, number);
    };
    faulty.AfterRead = [&](const TText& path, int opening, void* data, std::size_t size) {
      if (path != work || opening != readBack) return;
      // Reads go on from the start of the body (offset 24).
      const int64_t start = position.fetch_add(int64_t(size));
      if (int64_t(at) >= start && int64_t(at) < start + int64_t(size))
        static_cast<char*>(data)[at - std::size_t(start)] ^= 0x01;
    };
    TScriptedUi ui;
    EXPECT_EQ(EncryptWith(faulty, ui), TCommandOutcome::Failed);
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_NE(ui.Errors[0].find(u"verification"), TText::npos);
    EXPECT_EQ(folder.Get("a.txt"), plain);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
  }
}

// Another program rewrites the plain file when the cipher's reader opens it,
// between the digest's read and the cipher's or during the digest's, as it
// happens: the new file fails its check (the fingerprints differ) or the read
// that saw the change fails, and nothing is replaced either way. On Windows the
// held file refuses the change, and the command goes through.
TEST_F(CommandFaultTest, APlainFileChangedBetweenItsTwoReadsFailsTheCheck) {
  folder.Put("a.txt", Sample(9000));
  // The command's own thread opens the cipher's reader, its second.
  const std::thread::id commandThread = std::this_thread::get_id();
  int commandReaders = 0;
  bool changed = false;
  faulty.BeforeCall = [&](int, const TFileCall& call) {
    if (std::this_thread::get_id() != commandThread || call.Path != folder.Path("a.txt")) return;
    if (call.Operation == "reopen" && ++commandReaders == 2) {
      folder.Put("a.txt", Sample(9001));
      changed = folder.Get("a.txt") == Sample(9001);
    }
  };
  TScriptedUi ui;
  const TCommandOutcome outcome = EncryptWith(faulty, ui);
#ifdef _WIN32
  ASSERT_FALSE(changed) << "a held file was written by another program";
  EXPECT_EQ(outcome, TCommandOutcome::Done);
  return;
#endif
  ASSERT_TRUE(changed);
  EXPECT_EQ(outcome, TCommandOutcome::Failed);
  ASSERT_EQ(ui.Errors.size(), 1u);
  // The cause is the other program, and the message names the file.
  EXPECT_NE(ui.Errors[0].find(u"changed"), TText::npos) << Utf8FromText(ui.Errors[0]);
  EXPECT_NE(ui.Errors[0].find(u"by another program"), TText::npos) << Utf8FromText(ui.Errors[0]);
  EXPECT_EQ(ui.Errors[0].find(u"verification"), TText::npos) << Utf8FromText(ui.Errors[0]);
  EXPECT_NE(ui.Errors[0].find(folder.Path("a.txt")), TText::npos) << Utf8FromText(ui.Errors[0]);
  EXPECT_EQ(folder.Get("a.txt"), Sample(9001));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(CommandFaultTest, ATemporaryFileThatAppearsLateIsNeverTouched) {
  folder.Put("a.txt", "plain");
  faulty.BeforeOpen = [this](const TText& path, TOpenMode mode) {
    // The hook runs just before the real open, after validation has found the name free. The
    // create then meets an existing file, which gives Failed where an earlier discovery would give
    // Refused.
    if (mode == TOpenMode::CreateNew) folder.Put("a.TMP", "appeared meanwhile");
    (void)path;
  };
  TScriptedUi ui;
  EXPECT_EQ(EncryptWith(faulty, ui), TCommandOutcome::Failed);
  // Cleaning up after the failure must not delete this file, since the command did not create it.
  EXPECT_EQ(folder.Get("a.TMP"), "appeared meanwhile");
  EXPECT_EQ(folder.Get("a.txt"), "plain");
}

TEST_F(CommandFaultTest, EachFailedStepOfDestroyingSaysWhereTheDataIs) {
  struct Case {
    const char* name;
    std::function<void(TFaultyFileSystem&)> arm;
    bool originalIntact;   // plain content still under its name
    bool encryptedAsTemp;  // the encrypted file still at a.TMP
    const char16_t* mentions;
  };
  const TText tmp = folder.Path("a.TMP");
  const Case cases[] = {
      {"open for overwriting",
       [](TFaultyFileSystem& f) {
         f.BeforeOpen = [](const TText& path, TOpenMode mode) {
           if (mode == TOpenMode::HoldToDestroy)
             throw InjectedError(TFileErrorKind::AccessDenied, path);
         };
       },
       true, false, u"unchanged"},
      {"overwriting",
       [](TFaultyFileSystem& f) {
         // The second write of the pass: the first 4096 bytes are gone.
         f.BeforeCall = [writes = 0](int, const TFileCall& call) mutable {
           if (call.Operation == "write" && call.Path.size() > 5 &&
               call.Path.substr(call.Path.size() - 5) == u"a.txt" && ++writes == 2)
             throw InjectedError(TFileErrorKind::Other, call.Path);
         };
       },
       false, true, u"a.TMP"},
      {"rename to a random name",
       [](TFaultyFileSystem& f) {
         f.BeforeMove = [](const TText& from, const TText&) {
           if (from.size() > 5 && from.substr(from.size() - 5) == u"a.txt")
             throw InjectedError(TFileErrorKind::AccessDenied, from);
         };
       },
       false, true, u"a.TMP"},
      {"move into place",
       [](TFaultyFileSystem& f) {
         f.BeforeMove = [](const TText& from, const TText&) {
           if (from.size() > 5 && from.substr(from.size() - 5) == u"a.TMP")
             throw InjectedError(TFileErrorKind::Other, from);
         };
       },
       false, true, u"a.TMP"},
  };
  for (const auto& c : cases) {
    folder.Put("a.txt", Sample(10000));
    TFaultyFileSystem f(SystemFileSystem());
    c.arm(f);
    TScriptedUi ui;
    EXPECT_EQ(EncryptWith(f, ui), TCommandOutcome::Failed) << c.name;
    EXPECT_TRUE(ui.Infos.empty()) << c.name << ": no false \"Done!\"";
    ASSERT_EQ(ui.Errors.size(), 1u) << c.name;
    EXPECT_NE(ui.Errors[0].find(c.mentions), TText::npos) << c.name;
    EXPECT_EQ(folder.Exists("a.txt") && folder.Get("a.txt") == Sample(10000), c.originalIntact)
        << c.name << ": " << Utf8FromText(ui.Errors[0]);
    EXPECT_EQ(folder.Exists("a.TMP"), c.encryptedAsTemp) << c.name;
    if (c.encryptedAsTemp) {
      // The kept file is the complete encrypted file: it decrypts to the original.
      TScriptedUi back;
      back.Answers = {true};
      TCommandRequest request = Request("a.TMP");
      request.OutputName = folder.Path("restored.txt");
      EXPECT_EQ(RunCommand(TCommandKind::Decrypt, back, SystemFileSystem(), request),
                TCommandOutcome::Done)
          << c.name << ": " << Utf8FromText(back.Errors.empty() ? TText() : back.Errors[0]);
      EXPECT_TRUE(folder.Get("restored.txt") == Sample(10000)) << c.name;
    }
    for (const auto& name : folder.Names()) std::filesystem::remove(folder.Native(name));
  }
  (void)tmp;
}

// The last move has happened when the folder cannot be put on the disk: the
// command has succeeded and says so, with a word about a power cut.
TEST_F(CommandFaultTest, AFolderThatCannotBeFlushedAfterTheLastMoveIsStillSuccess) {
  bool moved = false;
  faulty.BeforeCall = [&](int, const TFileCall& call) {
    if (call.Operation == "move-open" || call.Operation == "replace-open") moved = true;
    if (call.Operation == "flush-folder" && moved)
      throw InjectedError(TFileErrorKind::Other, call.Path);
  };
  for (const bool toOutput : {false, true}) {
    SCOPED_TRACE(toOutput ? "to a new file" : "in place");
    for (const auto& name : folder.Names()) std::filesystem::remove(folder.Native(name));
    folder.Put("a.txt", Sample(5000));
    TCommandRequest request = Request("a.txt");
    if (toOutput) request.OutputName = folder.Path("b.bin");
    TScriptedUi encrypting;
    encrypting.Answers = {true, true};
    EXPECT_EQ(RunCommand(TCommandKind::Encrypt, encrypting, faulty, request),
              TCommandOutcome::Done);
    ASSERT_EQ(encrypting.Errors.size(), 1u);
    EXPECT_NE(encrypting.Errors[0].find(u"power cut"), TText::npos);
    EXPECT_EQ(encrypting.Infos.size(), 1u);

    moved = false;
    TCommandRequest back = Request(toOutput ? "b.bin" : "a.txt");
    if (toOutput) back.OutputName = folder.Path("c.txt");
    TScriptedUi decrypting;
    decrypting.Answers = {true};
    EXPECT_EQ(RunCommand(TCommandKind::Decrypt, decrypting, faulty, back), TCommandOutcome::Done);
    EXPECT_EQ(decrypting.Errors.size(), 1u);
    EXPECT_EQ(folder.Get(toOutput ? "c.txt" : "a.txt"), Sample(5000));
  }
}

// Another program holds the file: whichever command is asked for, the user is
// told so, a file whose first bytes cannot be read is never taken for a plain
// one, and nothing is written.
TEST_F(CommandFaultTest, AFileInUseIsSaidToBeInUseAndNothingChanges) {
  folder.Put("plain.txt", Sample(3000));
  folder.Put("a.txt", Sample(3000));
  ASSERT_EQ(Encrypt("a.txt"), TCommandOutcome::Done);
  const std::string encrypted = folder.Get("a.txt");
  faulty.BeforeOpen = [](const TText& path, TOpenMode) {
    throw InjectedError(TFileErrorKind::InUse, path);
  };
  for (const bool encrypt : {true, false}) {
    for (const std::string file : {"plain.txt", "a.txt"}) {
      SCOPED_TRACE((encrypt ? "encrypt " : "decrypt ") + file);
      TScriptedUi ui;
      ui.Answers = {true, true};
      const TCommandOutcome outcome =
          encrypt ? RunCommand(TCommandKind::Encrypt, ui, faulty, Request(file))
                  : RunCommand(TCommandKind::Decrypt, ui, faulty, Request(file));
      EXPECT_EQ(outcome, TCommandOutcome::Failed);
      ASSERT_EQ(ui.Errors.size(), 1u);
      EXPECT_NE(ui.Errors[0].find(u"is in use by another program"), TText::npos);
      EXPECT_NE(ui.Errors[0].find(u"Nothing was changed."), TText::npos);
      EXPECT_TRUE(ui.Questions.empty());
    }
  }
  EXPECT_EQ(folder.Get("a.txt"), encrypted);
  EXPECT_EQ(folder.Get("plain.txt"), Sample(3000));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.txt", "plain.txt"}));
}

// The encrypted file is intact, so the decrypted plain text must not stay
// beside it: a retry works once the cause is gone.
TEST_F(CommandFaultTest, AFailedReplaceAfterDecryptionLeavesNoPlainText) {
  folder.Put("a.txt", Sample(3000));
  ASSERT_EQ(Encrypt("a.txt"), TCommandOutcome::Done);
  const std::string encrypted = folder.Get("a.txt");
  faulty.BeforeMove = [](const TText& from, const TText&) {
    throw InjectedError(TFileErrorKind::AccessDenied, from);
  };
  TScriptedUi ui;
  ui.Answers = {true};
  EXPECT_EQ(RunCommand(TCommandKind::Decrypt, ui, faulty, Request("a.txt")),
            TCommandOutcome::Failed);
  EXPECT_TRUE(ui.Infos.empty());
  ASSERT_EQ(ui.Errors.size(), 1u);
  EXPECT_NE(ui.Errors[0].find(u"The encrypted file is unchanged."), TText::npos);
  EXPECT_EQ(folder.Get("a.txt"), encrypted);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});

  TScriptedUi retry;
  retry.Answers = {true};
  EXPECT_EQ(RunCommand(TCommandKind::Decrypt, retry, SystemFileSystem(), Request("a.txt")),
            TCommandOutcome::Done);
  EXPECT_EQ(folder.Get("a.txt"), Sample(3000));
}

}  // namespace
