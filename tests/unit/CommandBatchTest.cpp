// Batches of three files: one key for all, the first checked file of a decrypt
// deciding whether any other is read, a stop that begins no further file,
// files that share a work file's name, and the clashes found before a batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crypto/SecurityToolz.h"
#include "engine/CheckBlock.h"
#include "engine/FileFormat.h"
#include "platform/FileNames.h"
#include "platform/SystemFacts.h"
#include "platform/Toolz.h"

#include "BatchTestSupport.h"
#include "TestSupport.h"

namespace {

class CommandBatchTest : public BatchFixture {};

struct TRoundTripCase {
  const char* Name;
  unsigned Parallel;
};

TEST_F(CommandBatchTest, EveryFileRoundTripsWithOneKey) {
  const TRoundTripCase cases[] = {{"two at a time, as the tool runs them", 2},
                                  {"one at a time, as the window runs them", 1}};
  for (const auto& c : cases) {
    Prepare(true);
    for (const TCommandKind kind : {TCommandKind::Encrypt, TCommandKind::Decrypt}) {
      const bool encrypt = kind == TCommandKind::Encrypt;
      std::vector<TCommandRequest> requests = Requests(u"");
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
    std::vector<TCommandRequest> requests = Requests(u"fel lösenord");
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

// The first file checked may offer another setting than the requests'; the
// one the user takes serves every later file, and no later file offers one.
TEST_F(CommandBatchTest, OnlyTheFirstCheckedFileOffersAnotherSetting) {
  // The front end of a window: the setting taken is the first file's.
  struct TTakingUi : TRecordingBatchUi {
    using TRecordingBatchUi::TRecordingBatchUi;
    const TCipherItem* SettingTaken() override {
      return Files[0] && !Files[0]->Found.empty() ? Files[0]->Found.front() : nullptr;
    }
  };
  struct TCase {
    const char* Name;
    int Chosen;          // the requests' setting
    int SecondMadeWith;  // the setting the second file was encrypted with
    TCommandOutcome Second;
  };
  const TCase cases[] = {{"another setting opens them all", 2, kAes128, TCommandOutcome::Done},
                         {"the chosen one opens the first", kAes128, 2, TCommandOutcome::Rejected}};
  for (const auto& c : cases) {
    Prepare(false);
    {
      folder.Put("plain", plain[1]);
      TScriptedUi encrypting;
      encrypting.Answers = {true, true};
      ASSERT_EQ(RunCommand(TCommandKind::Encrypt, encrypting, SystemFileSystem(),
                           CommandFixture::Request("plain", c.SecondMadeWith)),
                TCommandOutcome::Done);
      folder.Put(kNames[1], folder.Get("plain"));
      std::filesystem::remove(folder.Native("plain"));
    }
    std::vector<TCommandRequest> requests = Requests();
    for (auto& request : requests) {
      request.CipherIndex = c.Chosen;
      request.OfferOtherSettings = true;
    }
    TTakingUi ui(3);
    const TBatchResult result =
        RunBatch(TCommandKind::Decrypt, requests, ui, SystemFileSystem(), 2);
    EXPECT_EQ(result.Outcomes[0], TCommandOutcome::Done) << c.Name;
    EXPECT_EQ(result.Outcomes[1], c.Second) << c.Name;
    EXPECT_EQ(result.Outcomes[2], TCommandOutcome::Done) << c.Name;
    EXPECT_EQ(ui.Files[0]->Questions.size(), c.Chosen == kAes128 ? 1u : 2u)
        << c.Name << ": the first file's offer";
    for (std::size_t i = 1; i < 3; ++i)
      EXPECT_EQ(ui.Files[i]->Questions.size(), 1u) << c.Name << ": file " << i << " offered";
    EXPECT_EQ(folder.Get(kNames[0]), plain[0]) << c.Name;
    EXPECT_EQ(folder.Get(kNames[2]), plain[2]) << c.Name;
    EXPECT_EQ(folder.Names().size(), 3u) << c.Name;
  }
}

// A file whose length no encryption gives is damaged whatever the password:
// it is reported, and the next file is the first one checked.
TEST_F(CommandBatchTest, AFirstFileOfImpossibleLengthSaysNothingOfThePassword) {
  struct TCase {
    const char* Name;
    TCommandKind Kind;
    bool FindSetting;
    bool RightPassword;
    TBatchEnd End;
    TCommandOutcome Second, Third;
  };
  const TCase cases[] = {
      {"decrypt", TCommandKind::Decrypt, false, true, TBatchEnd::Finished, TCommandOutcome::Done,
       TCommandOutcome::Done},
      {"decrypt finding the setting", TCommandKind::Decrypt, true, true, TBatchEnd::Finished,
       TCommandOutcome::Done, TCommandOutcome::Done},
      {"verify", TCommandKind::Verify, false, true, TBatchEnd::Finished, TCommandOutcome::Done,
       TCommandOutcome::Done},
      {"decrypt, wrong password", TCommandKind::Decrypt, false, false, TBatchEnd::FirstRejected,
       TCommandOutcome::Rejected, TCommandOutcome::NotStarted},
  };
  for (const auto& c : cases) {
    Prepare(false);
    folder.Put(kNames[0], encrypted[0] + "abc");  // three bytes more: no whole block
    std::vector<TCommandRequest> requests = Requests(c.RightPassword ? u"" : u"fel");
    for (auto& request : requests) request.FindSetting = c.FindSetting;
    TRecordingBatchUi ui(3);
    const TBatchResult result = RunBatch(c.Kind, requests, ui, SystemFileSystem(), 2);
    EXPECT_EQ(result.End, c.End) << c.Name;
    EXPECT_EQ(result.Outcomes[0], TCommandOutcome::Rejected) << c.Name;
    EXPECT_EQ(result.Outcomes[1], c.Second) << c.Name;
    EXPECT_EQ(result.Outcomes[2], c.Third) << c.Name;
    EXPECT_EQ(folder.Get(kNames[0]), encrypted[0] + "abc") << c.Name;
    if (c.Kind == TCommandKind::Decrypt && c.Third == TCommandOutcome::Done) {
      EXPECT_EQ(folder.Get(kNames[2]), plain[2]) << c.Name;
    }
  }
}

// Records when each file begins and ends, from both of the batch's threads.
class TOverlapUi : public TRecordingBatchUi {
 public:
  using TRecordingBatchUi::TRecordingBatchUi;
  TCommandUi& BeginFile(std::size_t index) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    Running.insert(index);
    for (const std::size_t other : Running)
      if (other != index) Overlapped.insert({std::min(index, other), std::max(index, other)});
    return TRecordingBatchUi::BeginFile(index);
  }
  void EndFile(std::size_t index, TCommandOutcome outcome) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    Running.erase(index);
    TRecordingBatchUi::EndFile(index, outcome);
  }
  std::set<std::size_t> Running;
  std::set<std::pair<std::size_t, std::size_t>> Overlapped;

 private:
  std::mutex mutex_;
};

// "r.doc", "r.pdf" and "r.txt" all work in "r.TMP": the batch runs them one
// after the other, while a file of another name runs beside them.
TEST_F(CommandBatchTest, FilesSharingAWorkFileNameNeverRunAtOnce) {
  const char* names[] = {"r.doc", "r.pdf", "other.txt", "R.txt"};
  std::vector<TCommandRequest> requests;
  for (int i = 0; i < 4; ++i) {
    folder.Put(names[i], Content(i % 3));
    requests.push_back(Request(u"", names[i]));
  }
  // "R.TMP" is "r.TMP" wherever names ignore case, and is taken for it everywhere.
  const std::size_t files = 4;
  TOverlapUi ui(files);
  const TBatchResult result = RunBatch(TCommandKind::Encrypt, requests, ui, SystemFileSystem(), 2);
  EXPECT_EQ(result.End, TBatchEnd::Finished);
  for (std::size_t i = 0; i < files; ++i) {
    EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done) << names[i];
    EXPECT_EQ(DecryptedContentOf(names[i]), Content(int(i % 3))) << names[i];
  }
  for (const auto& pair : ui.Overlapped) {
    EXPECT_TRUE(pair.first == 2 || pair.second == 2)
        << names[pair.first] << " and " << names[pair.second] << " ran at once";
  }
  EXPECT_EQ(folder.Names().size(), files) << "nothing beside the files";
}

// Holds each file at its first progress report until `Wanted` files have been
// in hand at once (or a few seconds have passed, so that a batch running fewer
// fails instead of hanging), and records the most files in hand at once.
class TInHandUi : public TBatchUi {
 public:
  TInHandUi(std::size_t files, std::size_t wanted, bool firstAlone)
      : Wanted(wanted), firstAlone_(firstAlone), files_(files) {}

  TCommandUi& BeginFile(std::size_t index) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_[index] = std::make_unique<TFileUi>(*this, !(firstAlone_ && index == 0));
    files_[index]->Answers = {true, true};
    Most = std::max(Most, ++inHand_);
    if (inHand_ >= Wanted) reached_ = true;
    reachedOrEnded_.notify_all();
    return *files_[index];
  }
  void EndFile(std::size_t index, TCommandOutcome outcome) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    --inHand_;
    Ended[index] = outcome;
  }
  bool StopRequested() override { return false; }

  const std::size_t Wanted;
  std::size_t Most = 0;
  std::map<std::size_t, TCommandOutcome> Ended;

 private:
  class TFileUi : public TScriptedUi {
   public:
    TFileUi(TInHandUi& batch, bool held) : batch_(batch), held_(held) {}
    void Report(int percent, int total) override {
      if (held_) batch_.Hold();
      held_ = false;
      TScriptedUi::Report(percent, total);
    }

   private:
    TInHandUi& batch_;
    bool held_;
  };

  void Hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    reachedOrEnded_.wait_for(lock, std::chrono::seconds(5), [this] { return reached_; });
  }

  const bool firstAlone_;
  std::vector<std::unique_ptr<TFileUi>> files_;
  std::mutex mutex_;
  std::condition_variable reachedOrEnded_;
  std::size_t inHand_ = 0;
  bool reached_ = false;
};

// A batch runs as many files at once as it is given, more than the two of a
// machine of two cores, and never more; a decrypt's first file still runs alone.
TEST_F(CommandBatchTest, ABatchRunsAsManyFilesAtOnceAsItIsGiven) {
  struct TCase {
    TCommandKind Kind;
    unsigned Parallel;
  };
  const TCase cases[] = {{TCommandKind::Encrypt, 1},
                         {TCommandKind::Encrypt, 2},
                         {TCommandKind::Encrypt, 5},
                         {TCommandKind::Decrypt, 4},
                         {TCommandKind::Verify, 3}};
  const std::size_t files = 8;
  std::vector<std::string> names, contents;
  for (std::size_t i = 0; i < files; ++i) {
    names.push_back("f" + std::to_string(i) + ".bin");
    contents.push_back(Content(int(i % 3)));
  }
  for (const auto& c : cases) {
    const bool encrypt = c.Kind == TCommandKind::Encrypt;
    const std::string name = std::string(encrypt ? "encrypt" : "decrypt or verify") + " at " +
                             std::to_string(c.Parallel);
    Clear();
    for (std::size_t i = 0; i < files; ++i)
      folder.Put(names[i], encrypt ? contents[i] : encrypted[i % 3]);
    std::vector<TCommandRequest> requests;
    for (const auto& file : names) requests.push_back(Request(u"", file));
    TInHandUi ui(files, c.Parallel, !encrypt);
    const TBatchResult result = RunBatch(c.Kind, requests, ui, SystemFileSystem(), c.Parallel);
    EXPECT_EQ(result.End, TBatchEnd::Finished) << name;
    EXPECT_EQ(ui.Most, c.Parallel) << name << ": the most files in hand at once";
    for (std::size_t i = 0; i < files; ++i) {
      EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done) << name << ", file " << i;
      if (encrypt) {
        EXPECT_EQ(DecryptedContentOf(names[i]), contents[i]) << name;
      } else {
        const bool decrypted = c.Kind == TCommandKind::Decrypt;
        EXPECT_EQ(folder.Get(names[i]), decrypted ? plain[i % 3] : encrypted[i % 3]) << name;
      }
    }
  }
}

std::string BlockHex(const uint8_t* digest, const uint8_t* key, int32_t keyLength) {
  uint8_t block[CheckBlockSize];
  DeriveCheckBlock(digest, key, keyLength, block);
  return ToHex(block, sizeof block);
}

// Files on several threads with two keys, of which one begins as the other: each
// block is the one DeriveCheckBlock gives, and each key's draws were made once.
TEST(BatchCheckBlocks, EachKeysDrawsAreMadeOnceForAllItsFiles) {
  uint8_t keys[2][32];
  for (int i = 0; i < 32; ++i) keys[0][i] = keys[1][i] = uint8_t(3 * i);
  const int32_t lengths[2] = {16, 32};
  uint8_t digests[6][MD5DigestSize];
  for (int f = 0; f < 6; ++f) MD5ByteString(Sample(100 + std::size_t(f)), digests[f]);
  TBatchCheckBlocks checkBlocks;
  std::string blocks[6];
  std::vector<std::thread> threads;
  for (int f = 0; f < 6; ++f)
    threads.emplace_back([&, f] {
      uint8_t block[CheckBlockSize];
      checkBlocks.Derive(digests[f], keys[f % 2], lengths[f % 2], block);
      blocks[f] = ToHex(block, sizeof block);
    });
  for (auto& thread : threads) thread.join();
  for (int f = 0; f < 6; ++f)
    EXPECT_EQ(blocks[f], BlockHex(digests[f], keys[f % 2], lengths[f % 2])) << "file " << f;
  EXPECT_EQ(checkBlocks.Draws(), 2);
}

// The check blocks a batch writes and checks come from the batch's draws, not
// from the test's memo: an encrypt writes each file's own block, and a decrypt
// and a verify accept it.
TEST_F(CommandBatchTest, TheBatchsCheckBlocksAreEachFilesOwn) {
  SetCommandCheckBlockDeriver(nullptr);
  struct TRestore {
    ~TRestore() { SetCommandCheckBlockDeriver(MemoisedDeriveCheckBlock); }
  } restore;
  const TCipherItem& item = CipherItems[kAes128];
  uint8_t key[48];
  MemoisedDeriveKey(item, ToByteString(u"hemligt"), key);
  for (const TCommandKind kind :
       {TCommandKind::Encrypt, TCommandKind::Decrypt, TCommandKind::Verify}) {
    const bool encrypt = kind == TCommandKind::Encrypt;
    Prepare(encrypt);
    std::vector<TCommandRequest> requests = Requests(u"");
    TRecordingBatchUi ui(3);
    const TBatchResult result = RunBatch(kind, requests, ui, SystemFileSystem(), 3);
    EXPECT_EQ(result.End, TBatchEnd::Finished);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done) << "file " << i;
      uint8_t digest[MD5DigestSize];
      MD5ByteString(plain[i], digest);
      const std::string stored = folder.Get(kNames[i]).substr(SignatureSize, CheckBlockSize);
      if (encrypt)
        EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(stored.data()), CheckBlockSize),
                  BlockHex(digest, key, int32_t(item.KeyBytes)))
            << "file " << i;
      else
        EXPECT_EQ(folder.Get(kNames[i]), kind == TCommandKind::Decrypt ? plain[i] : encrypted[i]);
    }
  }
}

TEST(BatchFilesAtOnce, OneAProcessorAsFarAsMemoryGoesAndNeverNone) {
  const int64_t mib = int64_t(1) << 20;
  struct TCase {
    const char* Name;
    unsigned Processors;
    int64_t Available;
    unsigned Expected;
  };
  const TCase cases[] = {
      {"plenty of memory", 15, 64 * 1024 * mib, 15},
      {"one processor", 1, 64 * 1024 * mib, 1},
      {"no processor told", 0, 64 * 1024 * mib, 1},
      {"memory for five", 8, 5 * 2 * kBatchFileBytes, 5},
      {"memory for less than one", 8, kBatchFileBytes, 1},
      {"no memory to spare", 8, 0, 1},
      {"memory unknown", 15, -1, 2},
      {"memory unknown, one processor", 1, -1, 1},
      {"the most memory there is", 64, INT64_MAX, 64},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilesAtOnce(c.Processors, c.Available), c.Expected) << c.Name;
  const unsigned here = FilesAtOnceHere();
  EXPECT_GE(here, 1u);
  EXPECT_LE(here, UsableProcessors());
}

// The clashes a front end refuses before anything is read: by what the files
// are, not by how their names are written.
TEST_F(CommandBatchTest, ClashesAreFoundByWhatTheFilesAre) {
  Prepare(true);
  std::filesystem::create_directory(folder.Native("sub"));
  folder.Put("x.TMP", "left by someone");
  folder.Put("A.TXT", "another file, where names keep their case");
  const bool folds = NamesIgnoreCase();
  struct TCase {
    const char* Name;
    std::vector<std::string> Files;
    std::vector<std::string> Results;  // empty: in place
    TBatchClashKind Kind;
    std::size_t First, Second;
  };
  const TCase cases[] = {
      {"three files", {"a.txt", "b.txt", "c.txt"}, {}, TBatchClashKind::None, 0, 0},
      {"the same name", {"a.txt", "b.txt", "a.txt"}, {}, TBatchClashKind::NamedTwice, 0, 2},
      {"written three ways",
       {"a.txt", "./a.txt", "sub/../a.txt"},
       {},
       TBatchClashKind::NamedTwice,
       0,
       1},
      {"written two ways, later",
       {"b.txt", "a.txt", "sub/../a.txt"},
       {},
       TBatchClashKind::NamedTwice,
       1,
       2},
      {"names in another case",
       {"a.txt", "A.TXT"},
       {},
       folds ? TBatchClashKind::NamedTwice : TBatchClashKind::None,
       0,
       folds ? 1u : 0u},
      {"missing twice", {"gone", "gone"}, {}, TBatchClashKind::None, 0, 0},
      {"the work file of another",
       {"x.txt", "x.TMP"},
       {},
       TBatchClashKind::WorkFileOfAnother,
       0,
       1},
      {"the work file of a later one",
       {"x.TMP", "b.txt", "x.txt"},
       {},
       TBatchClashKind::WorkFileOfAnother,
       2,
       0},
      {"one result", {"a.txt", "b.txt"}, {"out/r", "out/r"}, TBatchClashKind::SameResult, 0, 1},
      {"results in another case",
       {"a.txt", "b.txt"},
       {"out/r", "out/R"},
       folds ? TBatchClashKind::SameResult : TBatchClashKind::None,
       0,
       folds ? 1u : 0u},
  };
  folder.Put("x.txt", "plain");
  for (const auto& c : cases) {
    std::vector<TCommandRequest> requests;
    for (std::size_t i = 0; i < c.Files.size(); ++i) {
      requests.push_back(Request(u"", c.Files[i]));
      if (!c.Results.empty()) requests.back().OutputName = folder.Path(c.Results[i]);
    }
    const TBatchClash clash = FindBatchClash(SystemFileSystem(), requests);
    EXPECT_EQ(clash.Kind, c.Kind) << c.Name;
    if (c.Kind != TBatchClashKind::None) {
      EXPECT_EQ(clash.First, c.First) << c.Name;
      EXPECT_EQ(clash.Second, c.Second) << c.Name;
    }
  }
}

}  // namespace
