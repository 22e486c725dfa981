// Batches of three files: one key for all, the first checked file of a decrypt
// deciding whether any other is read, and a stop that begins no further file.
#include <gtest/gtest.h>

#include <algorithm>

#include "BatchTestSupport.h"

namespace {

class CommandBatchTest : public BatchFixture {};

struct TRoundTripCase {
  const char* Name;
  bool Overlap;
  unsigned Parallel;
};

TEST_F(CommandBatchTest, EveryFileRoundTripsWithOneKey) {
  const TRoundTripCase cases[] = {{"the tool's way", true, 2}, {"the window's way", false, 1}};
  for (const auto& c : cases) {
    Prepare(true);
    for (const TCommandKind kind : {TCommandKind::Encrypt, TCommandKind::Decrypt}) {
      const bool encrypt = kind == TCommandKind::Encrypt;
      std::vector<TCommandRequest> requests = Requests(u"", c.Overlap);
      TRecordingBatchUi ui(3);
      const TBatchResult result = RunBatch(kind, requests, ui, SystemFileSystem(), c.Parallel);
      EXPECT_EQ(result.End, TBatchEnd::Finished) << c.Name;
      EXPECT_EQ(result.KeyDerivations, 1) << c.Name;
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done) << c.Name << ", file " << i;
        EXPECT_EQ(ui.Ended[i], TCommandOutcome::Done) << c.Name << ", file " << i;
        EXPECT_EQ(ui.Files[i]->Infos.size(), 1u) << c.Name << ": the file's own report";
      }
      EXPECT_EQ(folder.Names().size(), 3u) << c.Name << ": nothing beside the files";
      for (std::size_t i = 0; i < 3; ++i) {
        const std::string content = encrypt ? DecryptedContentOf(kNames[i]) : folder.Get(kNames[i]);
        EXPECT_EQ(content, plain[i]) << c.Name;
      }
      for (const auto& request : requests) EXPECT_EQ(request.SharedKey, nullptr);
    }
  }
}

// With a wrong password the first file that is checked fails; no later file is
// opened at all, so none of them gets even a temporary file.
TEST_F(CommandBatchTest, AWrongPasswordEndsADecryptAtTheFirstCheckedFile) {
  struct TCase {
    const char* Name;
    bool FirstIsPlain;  // a file the decrypt refuses comes before the first check
    TCommandKind Kind;
  };
  const TCase cases[] = {{"decrypt", false, TCommandKind::Decrypt},
                         {"decrypt after a refused file", true, TCommandKind::Decrypt},
                         {"verify", false, TCommandKind::Verify}};
  for (const auto& c : cases) {
    Prepare(false);
    if (c.FirstIsPlain) folder.Put(kNames[0], plain[0]);
    const std::size_t checked = c.FirstIsPlain ? 1 : 0;
    TFaultyFileSystem watched(SystemFileSystem());
    std::vector<TText> opened;
    watched.BeforeOpen = [&](const TText& path, TOpenMode) { opened.push_back(path); };
    std::vector<TCommandRequest> requests = Requests(u"fel lösenord", true);
    TRecordingBatchUi ui(3);
    const TBatchResult result = RunBatch(c.Kind, requests, ui, watched, 2);

    EXPECT_EQ(result.End, TBatchEnd::FirstRejected) << c.Name;
    if (c.FirstIsPlain) {
      EXPECT_EQ(result.Outcomes[0], TCommandOutcome::Refused) << c.Name;
    }
    EXPECT_EQ(result.Outcomes[checked], TCommandOutcome::Rejected) << c.Name;
    for (std::size_t i = checked + 1; i < 3; ++i) {
      EXPECT_EQ(result.Outcomes[i], TCommandOutcome::NotStarted) << c.Name;
      EXPECT_EQ(folder.Get(kNames[i]), encrypted[i]) << c.Name;
      EXPECT_EQ(std::count(opened.begin(), opened.end(), folder.Path(kNames[i])), 0)
          << c.Name << ": " << kNames[i] << " was opened";
    }
    EXPECT_EQ(folder.Names().size(), 3u) << c.Name;
  }
}

// What a result could not be given reaches the front end apart from the speed
// report, so a batch that shows no speed still shows it; one message otherwise.
TEST_F(CommandBatchTest, EachFileSaysWhatItsResultCouldNotBeGiven) {
  Prepare(true);
  TFaultyFileSystem losing(SystemFileSystem());
  losing.ProtectionLost = ProtectionOwner;
  std::vector<TCommandRequest> requests = Requests();
  TRecordingBatchUi ui(3);
  const TBatchResult result = RunBatch(TCommandKind::Encrypt, requests, ui, losing, 2);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done);
    ASSERT_EQ(ui.Files[i]->Notes.size(), 1u) << kNames[i];
    const std::string note = Utf8FromText(ui.Files[i]->Notes[0]);
    EXPECT_NE(note.find(std::string(kNames[i]) + " could not be given the original's owner"),
              std::string::npos)
        << note;
    ASSERT_EQ(ui.Files[i]->Infos.size(), 1u);
    EXPECT_EQ(ui.Files[i]->Infos[0].find(ui.Files[i]->Notes[0]),
              ui.Files[i]->Infos[0].size() - ui.Files[i]->Notes[0].size())
        << "the single message ends with the note";
  }
}

TEST_F(CommandBatchTest, AStopBeginsNoFurtherFile) {
  for (const unsigned parallel : {1u, 2u}) {
    Prepare(true);
    std::vector<TCommandRequest> requests = Requests();
    TRecordingBatchUi ui(3);
    ui.StopAfterBegun = 1;
    const TBatchResult result =
        RunBatch(TCommandKind::Encrypt, requests, ui, SystemFileSystem(), parallel);
    EXPECT_EQ(result.End, TBatchEnd::Stopped);
    EXPECT_EQ(ui.Begun.size(), 1u);
    EXPECT_EQ(result.Outcomes[0], TCommandOutcome::Done);
    for (std::size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(result.Outcomes[i], TCommandOutcome::NotStarted);
      EXPECT_EQ(folder.Get(kNames[i]), plain[i]) << "untouched";
    }
  }
}

}  // namespace
