// Sweeps over every file-system call of a batch of three files: each call
// failing in turn, the program dying before each one, and another program
// changing the file of each call. One file's failure never touches another,
// every file is intact or done, and what the batch reports of each file is true.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BatchTestSupport.h"

namespace {

struct TBatchScenario {
  const char* Name;
  bool Encrypt;
  unsigned Parallel;
};

const TBatchScenario kScenarios[] = {
    {"encrypt, two at a time", true, 2},
    {"decrypt, two at a time", false, 2},
    {"encrypt, one at a time", true, 1},
    {"decrypt, one at a time", false, 1},
};

const TFileErrorKind kFaultKinds[] = {TFileErrorKind::InUse, TFileErrorKind::AccessDenied,
                                      TFileErrorKind::DiskFull, TFileErrorKind::Other};

class CommandSweepOfBatchesTest : public BatchFixture {
 protected:
  TBatchResult Run(const TBatchScenario& s, TFileSystem& fs, TRecordingBatchUi& ui) {
    std::vector<TCommandRequest> requests = Requests(u"");
    return RunBatch(s.Encrypt ? TCommandKind::Encrypt : TCommandKind::Decrypt, requests, ui, fs,
                    s.Parallel);
  }

  int CallsOfACleanRun(const TBatchScenario& s) {
    Prepare(s.Encrypt);
    TFaultyFileSystem counter(SystemFileSystem());
    counter.ForwardFlushes = false;
    TRecordingBatchUi ui(3);
    const TBatchResult result = Run(s, counter, ui);
    for (const TCommandOutcome outcome : result.Outcomes)
      EXPECT_EQ(outcome, TCommandOutcome::Done) << s.Name;
    // A little more with threads racing.
    return counter.Calls() + 8;
  }

  // Is any message of the batch naming `name`?
  static bool AnyMentions(const TRecordingBatchUi& ui, const std::string& name) {
    for (const auto& file : ui.Files)
      if (file && Mentions(*file, name)) return true;
    return false;
  }

  // What a batch must leave after one failed call, whichever file it hit; a
  // file not begun is as it was. `mostNotDone`: the files one failure may end
  // (a stop ends those in hand).
  void ExpectEveryFileSafe(const TBatchScenario& s, const TBatchResult& result,
                           const TRecordingBatchUi& ui, const std::string& trace,
                           int mostNotDone = 1) {
    int notDone = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string file = trace + ", " + kNames[i];
      const TCommandOutcome outcome = result.Outcomes[i];
      const std::string there = folder.Exists(kNames[i]) ? folder.Get(kNames[i]) : "";
      if (outcome == TCommandOutcome::NotStarted) {
        EXPECT_EQ(there, s.Encrypt ? plain[i] : encrypted[i]) << file << ": not begun, but touched";
        continue;
      }
      {
        ASSERT_TRUE(ui.Files[i]) << file;
        EXPECT_EQ(ui.Ended.at(i), outcome) << file << ": the front end was told another outcome";
        EXPECT_EQ(ui.Files[i]->BusyDepth, 0) << file;
      }
      if (outcome == TCommandOutcome::Done) {
        EXPECT_EQ(s.Encrypt ? DecryptedContentOf(kNames[i]) : there, plain[i])
            << file << ": reported done, but it is not";
        continue;
      }
      ++notDone;
      if (s.Encrypt && there != plain[i]) {
        // The original is gone or overwritten: its encrypted copy is named.
        bool kept = DecryptedContentOf(kNames[i]) == plain[i];
        for (const auto& name : folder.Names())
          if (Mentions(*ui.Files[i], name) && DecryptedContentOf(name) == plain[i]) kept = true;
        EXPECT_TRUE(kept) << file << ": the data is nowhere the message says";
      } else if (!s.Encrypt) {
        EXPECT_EQ(there, encrypted[i]) << file << ": the encrypted file after a failure";
      }
    }
    EXPECT_LE(notDone, mostNotDone) << trace << ": one failed call touched more than one file";
    for (const auto& name : folder.Names()) {
      if (name == kNames[0] || name == kNames[1] || name == kNames[2]) continue;
      EXPECT_TRUE(AnyMentions(ui, name)) << trace << ": " << name << " left behind unnamed";
      if (!s.Encrypt) {
        const std::string content = folder.Get(name);
        for (const std::string& p : plain)
          EXPECT_FALSE(!content.empty() && p.compare(0, content.size(), content) == 0)
              << trace << ": plain text in " << name;
      }
    }
  }
};

TEST_F(CommandSweepOfBatchesTest, EveryFailingCallHitsOneFileAndLeavesEveryFileSafe) {
  for (const TBatchScenario& s : kScenarios) {
    const int calls = CallsOfACleanRun(s);
    for (int n = 1; n <= calls; ++n) {
      Prepare(s.Encrypt);
      TFaultyFileSystem faulty(SystemFileSystem());
      faulty.ForwardFlushes = false;
      const TFileErrorKind kind = kFaultKinds[n % 4];
      faulty.BeforeCall = [n, kind](int number, const TFileCall& call) {
        if (number == n) throw InjectedError(kind, call.Path);
      };
      TRecordingBatchUi ui(3);
      const TBatchResult result = Run(s, faulty, ui);
      ExpectEveryFileSafe(s, result, ui, std::string(s.Name) + ", call " + std::to_string(n));
    }
  }
}

// A stop asked for before call n (Ctrl+C, a signal, a lost standard stream),
// or the system out of open files at call n: the files in hand reach their
// safe point, no further file is begun, and the batch says why it ended. A
// stopped file is as it was (a destroy that began has finished); the file
// whose call failed is safe and its data named.
TEST_F(CommandSweepOfBatchesTest, AStopOrNoMoreOpenFilesAtEveryCallEndsTheBatchSafely) {
  for (const bool outOfFiles : {false, true}) {
    for (const TBatchScenario& s : kScenarios) {
      const int calls = CallsOfACleanRun(s);
      for (int n = 1; n <= calls; ++n) {
        const std::string trace =
            std::string(s.Name) +
            (outOfFiles ? ", no more open files at call " : ", stop before call ") +
            std::to_string(n);
        Prepare(s.Encrypt);
        TFaultyFileSystem faulty(SystemFileSystem());
        faulty.ForwardFlushes = false;
        TRecordingBatchUi ui(3);
        faulty.BeforeCall = [&](int number, const TFileCall& call) {
          if (number != n) return;
          if (outOfFiles) ThrowFileProblem(TFileErrorKind::TooManyOpen, 24, "open", call.Path);
          ui.StopAll = true;
        };
        const TBatchResult result = Run(s, faulty, ui);
        ExpectEveryFileSafe(s, result, ui, trace, outOfFiles ? 1 : int(s.Parallel));
        bool anyNotStarted = false;
        for (std::size_t i = 0; i < 3; ++i) {
          const TCommandOutcome outcome = result.Outcomes[i];
          anyNotStarted = anyNotStarted || outcome == TCommandOutcome::NotStarted;
          if (outOfFiles || outcome == TCommandOutcome::Done) continue;
          EXPECT_EQ(folder.Get(kNames[i]), s.Encrypt ? plain[i] : encrypted[i])
              << trace << ", " << kNames[i] << ": stopped halfway";
        }
        if (anyNotStarted && result.End != TBatchEnd::FirstRejected) {
          EXPECT_EQ(result.End, outOfFiles ? TBatchEnd::OutOfOpenFiles : TBatchEnd::Stopped)
              << trace;
        }
        if (!outOfFiles) {
          EXPECT_EQ(folder.Names().size(), 3u) << trace << ": something left beside the files";
        }
        // On one thread the order is certain (on two a file may be begun as
        // the other's call fails).
        if (s.Parallel == 1) {
          EXPECT_FALSE(ui.BegunAfterStop) << trace << ": a file was begun after the end";
        }
      }
    }
  }
}

// The program dies before call n: every file is whole under its name, done, or
// (while it was being encrypted) whole in its work file beside it.
TEST_F(CommandSweepOfBatchesTest, AKillBeforeEveryCallLeavesEveryFileWhole) {
  for (const TBatchScenario& s : kScenarios) {
    const int calls = CallsOfACleanRun(s);
    for (int n = 1; n <= calls; ++n) {
      const std::string trace = std::string(s.Name) + ", killed before call " + std::to_string(n);
      Prepare(s.Encrypt);
      TFaultyFileSystem dying(SystemFileSystem());
      dying.ForwardFlushes = false;
      dying.CrashBeforeCall = n;
      TRecordingBatchUi ui(3);
      (void)Run(s, dying, ui);
      if (!dying.Crashed()) continue;
      for (std::size_t i = 0; i < 3; ++i) {
        const std::string there = folder.Exists(kNames[i]) ? folder.Get(kNames[i]) : "";
        const std::string work = std::string(kNames[i]).substr(0, 1) + ".TMP";
        if (s.Encrypt) {
          const bool whole = there == plain[i] || DecryptedContentOf(kNames[i]) == plain[i] ||
                             (folder.Exists(work) && DecryptedContentOf(work) == plain[i]);
          EXPECT_TRUE(whole) << trace << ", " << kNames[i] << ": the data is lost";
        } else {
          EXPECT_TRUE(there == encrypted[i] || there == plain[i]) << trace << ", " << kNames[i];
        }
      }
    }
  }
}

// Another program at work before call n, on the file that call is about: it
// appends to that file, or puts a file of its own in the place of its work file.
// The change is never lost, a file of its own is never taken or removed, and
// every other file of the batch is done. POSIX only: on Windows the files a
// command holds are shared with no writer and no rename, so the other program's
// changes fail there (the single command's sweep shows what is left of them).
#ifndef _WIN32
TEST_F(CommandSweepOfBatchesTest, AnotherProgramBeforeEveryCallLosesNothingAndTouchesOneFile) {
  const std::string tail = "written by another program";
  for (const TBatchScenario& s : kScenarios) {
    const int calls = CallsOfACleanRun(s);
    for (const bool replaceWork : {false, true}) {
      for (int n = 1; n <= calls; ++n) {
        const std::string trace = std::string(s.Name) +
                                  (replaceWork ? ", work file replaced" : ", appended") +
                                  " before call " + std::to_string(n);
        Prepare(s.Encrypt);
        std::string before[3];
        for (int i = 0; i < 3; ++i) before[i] = folder.Get(kNames[i]);
        TFaultyFileSystem faulty(SystemFileSystem());
        faulty.ForwardFlushes = false;
        int changed = -1;
        faulty.BeforeCall = [&](int number, const TFileCall& call) {
          if (number != n) return;
          const std::string path = Utf8FromText(call.Path);
          for (int i = 0; i < 3; ++i) {
            const std::string work = std::string(1, kNames[i][0]) + ".TMP";
            if (path != Utf8FromText(folder.Path(kNames[i])) &&
                path != Utf8FromText(folder.Path(work)))
              continue;
            std::error_code error;
            if (replaceWork) {
              if (!folder.Exists(work)) return;
              folder.Put("theirs.new", tail);
              std::filesystem::rename(folder.Native("theirs.new"), folder.Native(work), error);
            } else {
              std::ofstream out(folder.Native(kNames[i]), std::ios::binary | std::ios::app);
              out << tail;
              out.close();
              if (!out) error = std::make_error_code(std::errc::permission_denied);
            }
            if (!error) changed = i;
            return;
          }
        };
        TRecordingBatchUi ui(3);
        const TBatchResult result = Run(s, faulty, ui);
        if (changed < 0) continue;

        for (int i = 0; i < 3; ++i) {
          const std::string file = trace + ", " + kNames[i];
          const std::string there = folder.Exists(kNames[i]) ? folder.Get(kNames[i]) : "";
          if (i != changed) {
            // A decrypt's first file changed before it was read is a damaged
            // file: the batch ends there and leaves the later files unread.
            if (result.End == TBatchEnd::FirstRejected && i > changed) {
              EXPECT_EQ(result.Outcomes[i], TCommandOutcome::NotStarted) << file;
              EXPECT_EQ(there, before[i]) << file << ": touched after the batch ended";
            } else {
              EXPECT_EQ(result.Outcomes[i], TCommandOutcome::Done)
                  << file << ": not the changed one";
            }
            continue;
          }
          const std::string work = std::string(1, kNames[i][0]) + ".TMP";
          if (replaceWork) {
            EXPECT_EQ(folder.Exists(work) ? folder.Get(work) : "", tail)
                << file << ": the other program's file was taken or removed";
            const std::string plainNow = s.Encrypt ? DecryptedContentOf(kNames[i]) : there;
            // Once the original is destroyed the held work file is the data's
            // last copy: it is saved under another name, which the message gives.
            bool safe = there == before[i] || plainNow == plain[i];
            for (const auto& name : folder.Names())
              if (s.Encrypt && Mentions(*ui.Files[i], name) && DecryptedContentOf(name) == plain[i])
                safe = true;
            EXPECT_TRUE(safe) << file << ": the data is nowhere the message says";
            if (result.Outcomes[i] == TCommandOutcome::Done) {
              EXPECT_EQ(plainNow, plain[i]) << file << ": done, but not correct";
            }
          } else {
            // As written under the name (after the command, or before its
            // first read, which then encrypted it).
            const std::string wanted = before[i] + tail;
            const bool endsWithTail =
                there.size() >= tail.size() &&
                there.compare(there.size() - tail.size(), tail.size(), tail) == 0;
            const bool kept = there == wanted || endsWithTail ||
                              (s.Encrypt && DecryptedContentOf(kNames[i]) == wanted);
            EXPECT_TRUE(kept) << file
                              << (result.Outcomes[i] == TCommandOutcome::Done ? ": success" : "")
                              << " while the change is lost";
          }
        }
      }
    }
  }
}
#endif

}  // namespace
