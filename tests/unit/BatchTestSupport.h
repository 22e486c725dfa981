// A batch of three files in a temporary folder, run with a scripted user per
// file, and what each file holds afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/Batch.h"
#include "commands/CommandCheckBlock.h"
#include "commands/CommandSteps.h"
#include "platform/Language.h"

// The front end of a test: every question answered yes, each file's messages
// kept, and the order of the calls the batch makes recorded.
class TRecordingBatchUi : public TBatchUi {
 public:
  explicit TRecordingBatchUi(std::size_t files) : Files(files) {}

  TCommandUi& BeginFile(std::size_t index) override {
    EXPECT_FALSE(Files[index]) << "file " << index << " begun twice";
    Files[index] = std::make_unique<TScriptedUi>();
    Files[index]->Answers = {true, true};
    Files[index]->Stop = &StopAll;
    if (StopAll || RanOutOfOpenFiles()) BegunAfterStop = true;
    Begun.push_back(index);
    if (StopAfterBegun > 0 && Begun.size() >= StopAfterBegun) Stop = true;
    return *Files[index];
  }
  void EndFile(std::size_t index, TCommandOutcome outcome) override { Ended[index] = outcome; }
  bool StopRequested() override { return Stop || StopAll; }

  std::vector<std::unique_ptr<TScriptedUi>> Files;
  std::vector<std::size_t> Begun;
  std::map<std::size_t, TCommandOutcome> Ended;
  std::size_t StopAfterBegun = 0;  // asks to stop once this many files were begun
  bool Stop = false;
  // A stop that every file's command sees too, set from any thread.
  std::atomic<bool> StopAll{false};
  // A file was begun after StopAll, or after the system ran out of open files.
  bool BegunAfterStop = false;
};

class BatchFixture : public ::testing::Test {
 protected:
  static constexpr int kAes128 = 0;
  static constexpr const char* kNames[3] = {"a.txt", "b.txt", "c.txt"};

  void SetUp() override {
    SetSwedish(false);
    SetCommandKeyDeriver(MemoisedDeriveKey);
    SetCommandCheckBlockDeriver(MemoisedDeriveCheckBlock);
    for (int i = 0; i < 3; ++i) {
      plain[i] = Content(i);
      folder.Put("plain", plain[i]);
      TScriptedUi ui;
      ui.Answers = {true};
      TCommandRequest request = Request(u"");
      request.FileName = folder.Path("plain");
      request.OutputName = folder.Path("encrypted");
      EXPECT_EQ(EncryptCommand(ui, SystemFileSystem(), request), TCommandOutcome::Done);
      encrypted[i] = folder.Get("encrypted");
      Clear();
    }
  }
  void TearDown() override {
    SetCommandKeyDeriver(nullptr);
    SetCommandCheckBlockDeriver(nullptr);
  }

  // Three contents of different sizes, each of several chunks.
  static std::string Content(int i) {
    std::string text(9000 + 1000 * std::size_t(i), '\0');
    for (std::size_t k = 0; k < text.size(); ++k) text[k] = char((k * 131 + 7 + 17 * i) & 0xFF);
    return text;
  }

  void Clear() {
    for (const auto& name : folder.Names()) std::filesystem::remove(folder.Native(name));
  }

  // The folder before a batch: the three plain files, or their encrypted forms.
  void Prepare(bool encrypt) {
    Clear();
    for (int i = 0; i < 3; ++i) folder.Put(kNames[i], encrypt ? plain[i] : encrypted[i]);
  }

  TCommandRequest Request(const TText& password, bool overlap = false) {
    TCommandRequest request;
    request.Password = request.RepeatPassword = password.empty() ? u"hemligt" : password;
    request.CipherIndex = kAes128;
    request.OverlapWork = overlap;
    return request;
  }

  std::vector<TCommandRequest> Requests(const TText& password = u"", bool overlap = false) {
    std::vector<TCommandRequest> requests;
    for (const char* name : kNames) {
      requests.push_back(Request(password, overlap));
      requests.back().FileName = folder.Path(name);
    }
    return requests;
  }

  // The plain content an encrypted file in the folder decrypts to; empty when it
  // does not decrypt with the test's password.
  std::string DecryptedContentOf(const std::string& name) {
    return ::DecryptedContentOf(folder, name, Request(u""));
  }

  TTempFolder folder;
  std::string plain[3], encrypted[3];
};
