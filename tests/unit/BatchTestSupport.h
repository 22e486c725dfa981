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
#include "commands/CommandKey.h"
#include "commands/Commands.h"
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

class BatchFixture : public CommandFixture {
 protected:
  static constexpr const char* kNames[3] = {"a.txt", "b.txt", "c.txt"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      plain[i] = Content(i);
      folder.Put("plain", plain[i]);
      TScriptedUi ui;
      ui.Answers = {true};
      EXPECT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(),
                           CommandFixture::Request("plain", kAes128, u"hemligt", "encrypted")),
                TCommandOutcome::Done);
      encrypted[i] = folder.Get("encrypted");
      Clear();
    }
  }

  // Three contents of different sizes, each of several chunks.
  static std::string Content(int i) {
    return Sample(9000 + 1000 * std::size_t(i), 131, 7 + 17 * i);
  }

  // The folder before a batch: the three plain files, or their encrypted forms.
  void Prepare(bool encrypt) {
    Clear();
    for (int i = 0; i < 3; ++i) folder.Put(kNames[i], encrypt ? plain[i] : encrypted[i]);
  }

  // The batch's request for `name`; an empty password is the test's own.
  TCommandRequest Request(const TText& password, const std::string& name = "") const {
    return CommandFixture::Request(name, kAes128, password.empty() ? u"hemligt" : password);
  }

  std::vector<TCommandRequest> Requests(const TText& password = u"") const {
    std::vector<TCommandRequest> requests;
    for (const char* name : kNames) requests.push_back(Request(password, name));
    return requests;
  }

  std::string plain[3], encrypted[3];
};
