// One file sent through the batch runner must look to its user exactly as the
// command called on its own: the same questions, phases, messages and result,
// every call of the ui on the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/Batch.h"

namespace {

// Records on which thread the command spoke to its front end.
class TThreadUi : public TScriptedUi {
 public:
  std::vector<std::thread::id> Threads;

  bool Confirm(TQuestion question, const TText& text) override {
    Threads.push_back(std::this_thread::get_id());
    return TScriptedUi::Confirm(question, text);
  }
  void ErrorBox(const TText& text, const std::string& detail) override {
    Threads.push_back(std::this_thread::get_id());
    TScriptedUi::ErrorBox(text, detail);
  }
  void InfoBox(const TText& text) override {
    Threads.push_back(std::this_thread::get_id());
    TScriptedUi::InfoBox(text);
  }
  void BeginWork() override {
    Threads.push_back(std::this_thread::get_id());
    TScriptedUi::BeginWork();
  }
  void CommandEnded() override {
    Threads.push_back(std::this_thread::get_id());
    TScriptedUi::CommandEnded();
  }
};

constexpr int kAes128 = 0, kAes256 = 1;

// How the setting is had: the one named, found by the command, or the named
// one and then another offered.
enum TLookup { kNamed, kFind, kOffer };

struct TOneFileCase {
  const char* Name;
  TCommandKind Kind;  // encrypt a plain file, or decrypt or verify an encrypted one
  const char* Password;
  int Setting;
  TLookup Lookup;
  std::deque<bool> Answers;
};

class CommandOneFileTest : public CommandFixture,
                           public ::testing::WithParamInterface<TOneFileCase> {
 protected:
  void SetUp() override {
    folder.Put("f", plain_);
    TScriptedUi ui;
    ui.Answers = {true};
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(),
                         Request("f", kAes128, u"hemligt", "f.enc")),
              TCommandOutcome::Done);
    encrypted_ = folder.Get("f.enc");
  }

  TCommandRequest RequestOf(const TOneFileCase& c) const {
    TCommandRequest request = Request("work", c.Setting, TextFromUtf8(c.Password));
    request.FindSetting = c.Lookup == kFind;
    request.OfferOtherSettings = c.Lookup == kOffer;
    return request;
  }

  void PutStart(const TOneFileCase& c) const {
    folder.Put("work", c.Kind == TCommandKind::Encrypt ? plain_ : encrypted_);
  }

  // What the file holds, read as its user would: the plain content it gives.
  std::string Content(const TOneFileCase& c) const {
    const std::string now = folder.Get("work");
    if (now == plain_ || now == encrypted_ || c.Kind != TCommandKind::Encrypt) return now;
    return DecryptedContentOf("work", c.Setting);
  }

  const std::string plain_ = Sample(12345);
  std::string encrypted_;
};

TEST_P(CommandOneFileTest, LooksAsTheCommandOnItsOwn) {
  const TOneFileCase& c = GetParam();
  PutStart(c);
  TThreadUi alone;
  alone.Answers = c.Answers;
  const TCommandOutcome aloneOutcome = RunCommand(c.Kind, alone, SystemFileSystem(), RequestOf(c));
  const std::string aloneResult = Content(c);

  PutStart(c);
  TThreadUi batched;
  batched.Answers = c.Answers;
  const TCommandOutcome outcome = RunOneFile(c.Kind, batched, SystemFileSystem(), RequestOf(c));

  // Each case reaches every question its script answers.
  EXPECT_EQ(alone.Kinds.size(), c.Answers.size());
  EXPECT_EQ(outcome, aloneOutcome);
  EXPECT_EQ(batched.Kinds, alone.Kinds);
  EXPECT_EQ(batched.Questions, alone.Questions);
  EXPECT_EQ(batched.Statuses, alone.Statuses);
  EXPECT_EQ(batched.Errors, alone.Errors);
  EXPECT_EQ(batched.Infos.size(), alone.Infos.size());  // a report holds the speed
  EXPECT_EQ(batched.Found, alone.Found);
  EXPECT_EQ(batched.BusyDepth, 0);
  EXPECT_EQ(Content(c), aloneResult);
  EXPECT_FALSE(batched.Threads.empty());
  for (const std::thread::id& thread : batched.Threads)
    EXPECT_EQ(thread, std::this_thread::get_id()) << "a ui call on another thread";
  EXPECT_FALSE(folder.Exists("work.TMP"));
}

using K = TCommandKind;
INSTANTIATE_TEST_SUITE_P(
    EachCase, CommandOneFileTest,
    ::testing::Values(
        TOneFileCase{"EncryptInPlace", K::Encrypt, "hemligt", kAes128, kNamed, {true, true}},
        TOneFileCase{"EncryptDeclined", K::Encrypt, "hemligt", kAes128, kNamed, {false}},
        TOneFileCase{
            "EncryptKeepsTheOriginal", K::Encrypt, "hemligt", kAes128, kNamed, {true, false}},
        TOneFileCase{"Decrypt", K::Decrypt, "hemligt", kAes128, kNamed, {true}},
        TOneFileCase{"DecryptWrongPassword", K::Decrypt, "annat", kAes128, kNamed, {true}},
        TOneFileCase{"DecryptFindsItsSetting", K::Decrypt, "hemligt", kAes256, kFind, {true}},
        TOneFileCase{"DecryptOffersTheOther", K::Decrypt, "hemligt", kAes256, kOffer, {true, true}},
        TOneFileCase{"DecryptOtherDeclined", K::Decrypt, "hemligt", kAes256, kOffer, {true, false}},
        TOneFileCase{"VerifyFindsItsSetting", K::Verify, "hemligt", kAes256, kFind, {}},
        TOneFileCase{"VerifyWrongPassword", K::Verify, "annat", kAes128, kNamed, {}}),
    [](const ::testing::TestParamInfo<TOneFileCase>& param) { return param.param.Name; });

using CommandOneFileStopTest = CommandFixture;

// A stop asked for before the file begins leaves it untouched and unasked.
TEST_F(CommandOneFileStopTest, AStopBeforeTheFileBeginsTouchesNothing) {
  folder.Put("f", "plain text");
  const std::atomic<bool> stop{true};
  TScriptedUi ui;
  ui.Answers = {true, true};
  ui.Stop = &stop;
  EXPECT_EQ(RunOneFile(TCommandKind::Encrypt, ui, SystemFileSystem(), Request("f")),
            TCommandOutcome::NotStarted);
  EXPECT_TRUE(ui.Questions.empty());
  EXPECT_TRUE(ui.Statuses.empty());
  EXPECT_EQ(folder.Get("f"), "plain text");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"f"});
}

}  // namespace
