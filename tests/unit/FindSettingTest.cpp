// Decrypting and verifying without a setting named, and the window's offer of
// another setting: the final-block test, the order in which settings are
// tried, and the promises of the commands on the way.
#include <gtest/gtest.h>

#include <cstring>

#include "BatchTestSupport.h"
#include "CommandTestSupport.h"
#include "commands/Batch.h"
#include "commands/CommandKey.h"
#include "commands/Commands.h"
#include "commands/FindSetting.h"
#include "crypto/CipherItems.h"
#include "crypto/SecurityToolz.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"
#include "engine/FinalBlock.h"
#include "platform/Language.h"

namespace {

constexpr int kAes256 = 1, kBlowfish128 = 2, kBlowfish384 = 4;

const char16_t kWrongPassword[] =
    u"An error occurred. Either the password is wrong or the file is damaged. Also make sure "
    u"that the same algorithm and strength were used at encryption.";

class TStringSink : public TByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    Bytes.append(static_cast<const char*>(data), size);
  }
  std::string Bytes;
};

class TStringSource : public TByteSource {
 public:
  explicit TStringSource(const std::string& bytes) : bytes_(bytes) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  int64_t Size() override { return int64_t(bytes_.size()); }
  int64_t Position() override { return int64_t(position_); }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

// A whole encrypted file of `plain` under `key`, with a chosen plain first
// block, so that its body is known in advance.
const uint8_t kZeroBlock[16] = {};

std::string EncryptedFile(const std::string& plain, const TCommandKey& key,
                          const uint8_t* firstBlock = kZeroBlock) {
  TStringSource source(plain);
  TStringSink body;
  EXPECT_TRUE(
      TransformFileWithFirstBlock(key, TDirection::Encrypt, nullptr, source, body, 0, firstBlock));
  TMD5Context md5;
  uint8_t digest[16], check[16];
  MD5Init(md5);
  MD5Update(md5, reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()));
  MD5Final(md5, digest);
  DeriveCommandCheckBlock(digest, key, check);
  return std::string(EncryptedSignature, SignatureSize) +
         std::string(reinterpret_cast<const char*>(check), 16) + body.Bytes;
}

class FindSettingTest : public CommandFixture {
 protected:
  void SetUp() override {
    TScriptedUi ui;
    TCommandRequest request;
    request.Password = u"hemligt";
    EXPECT_EQ(keys.Derive(ui, request), 3) << "one derivation per key length";
  }

  const TCommandKey& Key(int index) const { return keys.Of(CipherItems[index]); }

  TCommandRequest Request(const std::string& file, const TText& password = u"hemligt") const {
    TCommandRequest request = CommandFixture::Request(file, kAes256, password);
    request.FindSetting = true;
    return request;
  }

  // Encrypts `plain` as "file" with the command and the setting `index`.
  std::string PutEncrypted(const std::string& name, const std::string& plain, int index) {
    folder.Put(name, plain);
    TScriptedUi ui;
    ui.Answers = {true, true};
    TCommandRequest request = Request(name);
    request.FindSetting = false;
    request.CipherIndex = index;
    EXPECT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Done);
    return folder.Get(name);
  }

  std::vector<const TCipherItem*> Ranked(const std::string& name) {
    const std::unique_ptr<TFile> file = SystemFileSystem().Open(folder.Path(name), TOpenMode::Read);
    return RankSettings(*file, keys);
  }

  TSettingKeys keys;
};

// Each setting's own key reads its final block as written, at every place the
// count can take; a padding byte changed leaves only the count, a count at or
// above the block size nothing.
TEST_F(FindSettingTest, FinalBlockFitsWhatTheWriterMade) {
  for (int index = 0; index < CipherItemCount; ++index) {
    const TCommandKey& key = Key(index);
    const int b = CipherBlockSize(key.Cipher);
    for (const int size : {1, b - 2, b - 1, b, b + 1, 2 * b - 1, 4097}) {
      SCOPED_TRACE(std::string(CipherItems[index].Name) + ", " + std::to_string(size) + " bytes");
      const std::string file = EncryptedFile(Sample(std::size_t(size)), key);
      std::string lastTwo = file.substr(file.size() - 2 * std::size_t(b));
      const auto fit = [&] {
        return ReadFinalBlock(key, reinterpret_cast<const uint8_t*>(lastTwo.data())).Fit;
      };
      const int r = size % b;
      const TFinalBlockReading reading =
          ReadFinalBlock(key, reinterpret_cast<const uint8_t*>(lastTwo.data()));
      EXPECT_EQ(reading.Fit, TFinalBlockFit::Exact);
      EXPECT_EQ(reading.Matched, b - r) << "the count and the zeros";
      // F = D(final) xor the block before it: a byte of that block changes F's.
      if (r < b - 1) {
        lastTwo[std::size_t(r)] ^= 0x01;
        EXPECT_EQ(fit(), TFinalBlockFit::Count);
        lastTwo[std::size_t(r)] ^= 0x01;
      }
      lastTwo[std::size_t(b - 1)] ^= 0x80;
      EXPECT_EQ(fit(), TFinalBlockFit::None);
    }
  }
}

// A body of an odd number of Blowfish blocks cannot be AES: no AES key is
// asked, and the settings left are Blowfish ones, the writer's first.
TEST_F(FindSettingTest, BodySizeRulesOutTheOtherBlockSize) {
  const std::string plain = Sample(9);  // C0, one whole block, the final block: 24 bytes
  folder.Put("odd.enc", EncryptedFile(plain, Key(kBlowfish128)));
  const std::vector<const TCipherItem*> ranked = Ranked("odd.enc");
  ASSERT_FALSE(ranked.empty());
  EXPECT_EQ(ranked.front(), &CipherItems[kBlowfish128]);
  for (const TCipherItem* item : ranked) EXPECT_EQ(item->Cipher, TBlockCipher::Blowfish);
}

// A file of `plain` made with the setting `right`, whose first block is
// chosen so that the wrong setting's key reads its final block as an exact
// fit too (about 1 first block in 256 gives that).
std::string FileThatAlsoFits(const TSettingKeys& keys, const std::string& plain, int right,
                             int wrong) {
  const TCommandKey& wrongKey = keys.Of(CipherItems[wrong]);
  const std::size_t lastTwo = 2 * std::size_t(CipherBlockSize(wrongKey.Cipher));
  uint8_t first[16] = {};
  for (uint32_t seed = 0; seed < 1u << 20; ++seed) {
    std::memcpy(first, &seed, sizeof seed);
    const std::string file = EncryptedFile(plain, keys.Of(CipherItems[right]), first);
    const auto* end = reinterpret_cast<const uint8_t*>(file.data() + file.size() - lastTwo);
    if (ReadFinalBlock(wrongKey, end).Fit == TFinalBlockFit::Exact) return file;
  }
  ADD_FAILURE() << "no first block found";
  return std::string();
}

// Of two exact fits, the one with more bytes to match is tried first, ahead
// of the order of the list: a wrong key's fit nearly always rests on a count
// of b - 1 alone. (17 bytes under Blowfish: a body of 32, which AES could
// have written too.)
TEST_F(FindSettingTest, TheStrongerExactFitIsTriedFirst) {
  folder.Put("short.enc", FileThatAlsoFits(keys, Sample(17), kBlowfish384, kAes128));
  const std::vector<const TCipherItem*> ranked = Ranked("short.enc");
  ASSERT_GE(ranked.size(), 2u);
  EXPECT_EQ(ranked[0], &CipherItems[kBlowfish384]);
  EXPECT_EQ(ranked[1], &CipherItems[kAes128]);
}

// The settings whose final block is exactly as written are tried first; a
// file whose padding is not zero still opens, after them. Here a 3-byte AES
// file has a padding byte of C0 changed (which reaches no output), and a
// wrong Blowfish key reads its last 16 bytes as an exact final block: that
// setting is tried first, fails its full check and leaves nothing, and the
// AES one opens the file.
TEST_F(FindSettingTest, ExactFitsAreTriedBeforeCountOnlyFits) {
  const std::string plain = "abc";
  std::string file = FileThatAlsoFits(keys, plain, kAes128, kBlowfish384);
  file[HeaderSize + 5] ^= 0x40;  // C0 at a padding position of F
  folder.Put("report.enc", file);
  const std::vector<const TCipherItem*> ranked = Ranked("report.enc");
  ASSERT_FALSE(ranked.empty());
  EXPECT_EQ(ranked.front(), &CipherItems[kBlowfish384]);
  EXPECT_NE(std::find(ranked.begin(), ranked.end(), &CipherItems[kAes128]), ranked.end());

  TScriptedUi ui;
  ui.Answers = {true};
  TCommandRequest request = Request("report.enc");
  ASSERT_EQ(RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request),
            TCommandOutcome::Done);
  EXPECT_EQ(folder.Get("report.enc"), plain);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.enc"});
  EXPECT_EQ(ui.Found, std::vector<const TCipherItem*>{&CipherItems[kAes128]});
  EXPECT_GE(
      std::count(ui.Statuses.begin(), ui.Statuses.end(), PhaseText(TCommandPhase::Decrypting)), 2)
      << "the wrong setting's full check, then the right one's";
}

// Every setting is found by both commands and named to the front end.
TEST_F(FindSettingTest, DecryptAndVerifyFindEverySetting) {
  const std::string plain = Sample(4097);
  for (int index = 0; index < CipherItemCount; ++index) {
    SCOPED_TRACE(CipherItems[index].Name);
    const std::string encrypted = PutEncrypted("data.bin", plain, index);
    const std::vector<const TCipherItem*> found{&CipherItems[index]};
    TScriptedUi verifyUi;
    TCommandRequest request = Request("data.bin");
    EXPECT_EQ(RunCommand(TCommandKind::Verify, verifyUi, SystemFileSystem(), request),
              TCommandOutcome::Done);
    EXPECT_EQ(verifyUi.Found, found);
    EXPECT_EQ(folder.Get("data.bin"), encrypted);

    TScriptedUi ui;
    ui.Answers = {true};
    ASSERT_EQ(RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Done);
    EXPECT_EQ(folder.Get("data.bin"), plain);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(ui.Found, found);
  }
}

// With no setting that opens the file the outcome and the message are those of
// a wrong password, and the file and its folder are as they were: an empty
// body (every setting's check block compared), a damaged one, and one that
// fits no block size.
TEST_F(FindSettingTest, NoSettingOpensTheFile) {
  struct TCase {
    const char* Name;
    std::size_t PlainSize;
    const char16_t* Password;
    int CutBytes;
  };
  const TCase cases[] = {
      {"wrong password", 100, u"fel", 0},
      {"wrong password, empty body", 0, u"fel", 0},
      {"3 bytes cut from the end", 100, u"hemligt", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string encrypted = PutEncrypted("data.bin", Sample(c.PlainSize), kBlowfish128);
    encrypted.resize(encrypted.size() - std::size_t(c.CutBytes));
    folder.Put("data.bin", encrypted);
    for (const bool verify : {false, true}) {
      TScriptedUi ui;
      ui.Answers = {true};
      TCommandRequest request = Request("data.bin", c.Password);
      const TCommandOutcome outcome =
          verify ? RunCommand(TCommandKind::Verify, ui, SystemFileSystem(), request)
                 : RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request);
      EXPECT_EQ(outcome, TCommandOutcome::Rejected);
      EXPECT_EQ(ui.Errors, std::vector<TText>{kWrongPassword});
      EXPECT_TRUE(ui.Found.empty());
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"data.bin"});
      EXPECT_EQ(folder.Get("data.bin"), encrypted);
    }
  }
}

// The window's offer: the chosen setting fails, another opens the file, and
// the user is asked. Yes decrypts with it; No leaves the file as it was and
// nothing beside it; no setting at all gives the wrong password's message
// without a question.
TEST_F(FindSettingTest, WindowOffersTheSettingThatOpensTheFile) {
  const std::string plain = Sample(5000);
  const TText question = u"The file opens with AES 128-bit (CBC). Decrypt it with that setting?";
  struct TCase {
    const char* Name;
    const char16_t* Password;
    bool Yes;
    TCommandOutcome Outcome;
  };
  const TCase cases[] = {
      {"yes", u"hemligt", true, TCommandOutcome::Done},
      {"no", u"hemligt", false, TCommandOutcome::Cancelled},
      {"no setting", u"fel", true, TCommandOutcome::Rejected},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string encrypted = PutEncrypted("report.docx", plain, kAes128);
    TScriptedUi ui;
    ui.Answers = {true, c.Yes};
    TCommandRequest request = Request("report.docx", c.Password);
    request.FindSetting = false;
    request.OfferOtherSettings = true;
    request.CipherIndex = kBlowfish384;
    EXPECT_EQ(RunCommand(TCommandKind::Decrypt, ui, SystemFileSystem(), request), c.Outcome);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.docx"});
    EXPECT_EQ(folder.Get("report.docx"), c.Outcome == TCommandOutcome::Done ? plain : encrypted);
    if (c.Outcome == TCommandOutcome::Rejected) {
      EXPECT_EQ(ui.Questions.size(), 1u) << "only the first question";
      EXPECT_EQ(ui.Errors, std::vector<TText>{kWrongPassword});
      continue;
    }
    ASSERT_EQ(ui.Questions.size(), 2u);
    EXPECT_EQ(ui.Questions[1], question);
    EXPECT_TRUE(ui.Errors.empty());
    EXPECT_EQ(ui.Found.size(), c.Yes ? 1u : 0u);
  }
}

class FindSettingBatchTest : public BatchFixture {};

// Each file of a batch finds its own setting from the three keys, derived once.
TEST_F(FindSettingBatchTest, EachFileFindsItsOwnSetting) {
  const int settings[3] = {kAes128, kBlowfish128, kBlowfish384};
  Clear();
  for (int i = 0; i < 3; ++i) {
    folder.Put(kNames[i], plain[i]);
    TScriptedUi ui;
    ui.Answers = {true, true};
    TCommandRequest request = Request(u"", kNames[i]);
    request.CipherIndex = settings[i];
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), request),
              TCommandOutcome::Done);
  }
  std::vector<TCommandRequest> requests = Requests(u"");
  for (auto& request : requests) request.FindSetting = true;
  TRecordingBatchUi ui(3);
  const TBatchResult result = RunBatch(TCommandKind::Decrypt, requests, ui, SystemFileSystem());
  EXPECT_EQ(result.KeyDerivations, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done) << "file " << i;
    EXPECT_EQ(folder.Get(kNames[i]), plain[i]);
    EXPECT_EQ(ui.Files[i]->Found, std::vector<const TCipherItem*>{&CipherItems[settings[i]]});
  }
}

}  // namespace
