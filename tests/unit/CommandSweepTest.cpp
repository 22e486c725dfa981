// Sweeps over every file-system call a command makes: each one failing in
// turn, the program dying before each one, and another program changing the
// file before each one. After every run the folder must hold the user's data
// where the messages say, nothing of the command's own that no message names,
// and never decrypted plain text beside an encrypted file that is still whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/CommandKey.h"
#include "commands/Commands.h"
#include "engine/FileFormat.h"
#include "platform/Language.h"

namespace {

constexpr int kAes256 = 1, kBlowfish384 = 4;

std::string Plain() {
  return Sample(10000);
}

// The ways a command is run: in place or to a new file; a decrypt may find
// its setting (the tool without --cipher), or be offered the right one after
// its chosen one failed (the window), which removes one work file and makes
// another.
struct TScenario {
  const char* Name;
  bool Encrypt;
  bool ToOutput;
  bool FindSetting = false;
  bool OfferedSetting = false;
};

const TScenario kScenarios[] = {
    {"encrypt in place", true, false},
    {"encrypt -o", true, true},
    {"decrypt in place", false, false},
    {"decrypt -o", false, true},
    {"decrypt in place, setting found", false, false, true},
    {"decrypt in place, setting offered", false, false, false, true},
};

const TFileErrorKind kFaultKinds[] = {TFileErrorKind::InUse, TFileErrorKind::AccessDenied,
                                      TFileErrorKind::DiskFull, TFileErrorKind::Other};

class CommandSweepTest : public CommandFixture {
 protected:
  // Every message names files in this folder: each must show the folder's
  // hostile name escaped, on every path a run can take.
  CommandSweepTest() : CommandFixture(kHostileName) {}

  void SetUp() override {
    // The encrypted input of the decrypt scenarios, made once.
    folder.Put("x.txt", Plain());
    TScriptedUi ui;
    ui.Answers = {true, true};
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request(false)),
              TCommandOutcome::Done);
    encrypted = folder.Get("x.txt");
    Clear();
  }

  TCommandRequest Request(bool toOutput) const {
    return CommandFixture::Request("x.txt", kAes128, u"hemligt", toOutput ? "out.bin" : "");
  }

  // The folder as a scenario starts: the plain file to encrypt, or its
  // encrypted form to decrypt.
  void Prepare(const TScenario& s) {
    Clear();
    folder.Put("x.txt", s.Encrypt ? Plain() : encrypted);
  }

  TCommandOutcome Run(const TScenario& s, TFileSystem& fs, TScriptedUi& ui) {
    ui.Answers = {true, true};
    TCommandRequest request = Request(s.ToOutput);
    request.FindSetting = s.FindSetting;
    request.OfferOtherSettings = s.OfferedSetting;
    // Not the file's setting: the tool's default, or the window's wrong choice.
    if (s.FindSetting) request.CipherIndex = kAes256;
    if (s.OfferedSetting) request.CipherIndex = kBlowfish384;
    return s.Encrypt ? RunCommand(TCommandKind::Encrypt, ui, fs, request)
                     : RunCommand(TCommandKind::Decrypt, ui, fs, request);
  }

  // A file holds decrypted plain text when it is a non-empty beginning of it.
  static bool HoldsPlainText(const std::string& content) {
    return !content.empty() && Plain().compare(0, content.size(), content) == 0;
  }

  // What every run must leave behind, whatever failed.
  void ExpectSafeFolder(const TScenario& s, TCommandOutcome outcome, const TScriptedUi& ui,
                        const std::string& trace) {
    const std::string x = folder.Exists("x.txt") ? folder.Get("x.txt") : "";
    const bool done = outcome == TCommandOutcome::Done;
    ExpectShownSafely(ui, trace);
    if (done) {
      EXPECT_EQ(ui.Infos.size(), 1u) << trace << ": the speed report";
    } else {
      EXPECT_TRUE(ui.Infos.empty()) << trace << ": \"Done!\" after a failure";
    }

    if (s.Encrypt) {
      if (s.ToOutput) {
        EXPECT_EQ(x, Plain()) << trace << ": the input of -o is never touched";
        if (done) {
          EXPECT_EQ(DecryptedContentOf("out.bin"), Plain()) << trace;
        }
      } else if (done) {
        EXPECT_EQ(DecryptedContentOf("x.txt"), Plain()) << trace;
      } else if (x != Plain()) {
        // The original is gone or overwritten: a kept encrypted copy must be named.
        bool kept = DecryptedContentOf("x.txt") == Plain();
        for (const auto& name : folder.Names())
          if (name != "x.txt" && Mentions(ui, name) && DecryptedContentOf(name) == Plain())
            kept = true;
        EXPECT_TRUE(kept) << trace << ": the data is nowhere the message says";
      }
    } else {
      if (s.ToOutput || !done) {
        EXPECT_EQ(x, encrypted) << trace << ": the encrypted file";
      }
      if (done) {
        EXPECT_EQ(folder.Get(s.ToOutput ? "out.bin" : "x.txt"), Plain()) << trace;
      }
    }

    for (const auto& name : folder.Names()) {
      if (name == "x.txt" || (done && name == "out.bin")) continue;
      EXPECT_TRUE(Mentions(ui, name)) << trace << ": " << name << " left behind unnamed";
      if (!s.Encrypt) {
        EXPECT_FALSE(HoldsPlainText(folder.Get(name))) << trace << ": plain text in " << name;
      }
    }
  }

  // How many calls a clean run makes (a little more with threads racing).
  int CallsOfACleanRun(const TScenario& s) {
    Prepare(s);
    TFaultyFileSystem counter(SystemFileSystem());
    counter.ForwardFlushes = false;

    TScriptedUi ui;
    EXPECT_EQ(Run(s, counter, ui), TCommandOutcome::Done) << s.Name;
    return counter.Calls() + 4;
  }

  std::string encrypted;
};

TEST_F(CommandSweepTest, EveryFailingCallLeavesTheDataSafeAndNamed) {
  for (const TScenario& s : kScenarios) {
    const int calls = CallsOfACleanRun(s);
    for (int n = 1; n <= calls; ++n) {
      Prepare(s);
      TFaultyFileSystem faulty(SystemFileSystem());
      faulty.ForwardFlushes = false;
      const TFileErrorKind kind = kFaultKinds[n % 4];
      faulty.BeforeCall = [n, kind](int number, const TFileCall& call) {
        if (number == n) throw InjectedError(kind, call.Path);
      };
      TScriptedUi ui;
      const TCommandOutcome outcome = Run(s, faulty, ui);
      ExpectSafeFolder(s, outcome, ui, std::string(s.Name) + ", call " + std::to_string(n));
      EXPECT_EQ(ui.BusyDepth, 0);
    }
  }
}

// A stop asked for before call n (Ctrl+C, a termination signal, a lost
// standard stream): the command ends at its next safe point. The file is then
// as it was, with nothing beside it, or done: a destroy that has begun always
// finishes.
TEST_F(CommandSweepTest, AStopBeforeEveryCallLeavesTheFileAsItWasOrDone) {
  for (const TScenario& s : kScenarios) {
    const int calls = CallsOfACleanRun(s);
    for (int n = 1; n <= calls; ++n) {
      const std::string trace = std::string(s.Name) + ", stop before call " + std::to_string(n);
      Prepare(s);
      TFaultyFileSystem faulty(SystemFileSystem());
      faulty.ForwardFlushes = false;
      std::atomic<bool> stop{false};
      faulty.BeforeCall = [n, &stop](int number, const TFileCall&) {
        if (number == n) stop = true;
      };
      TScriptedUi ui;
      ui.Stop = &stop;
      const TCommandOutcome outcome = Run(s, faulty, ui);
      ExpectSafeFolder(s, outcome, ui, trace);
      EXPECT_EQ(ui.BusyDepth, 0) << trace;
      if (outcome == TCommandOutcome::Done) continue;
      EXPECT_TRUE(outcome == TCommandOutcome::Stopped || outcome == TCommandOutcome::Cancelled)
          << trace << ": outcome " << int(outcome);
      EXPECT_EQ(folder.Get("x.txt"), s.Encrypt ? Plain() : encrypted)
          << trace << ": stopped halfway";
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.txt"}) << trace << ": left beside it";
    }
  }
}

// The program dies before call n: nothing of it runs any more. The folder must
// hold the data, and the next run must say truthfully what a work file is.
TEST_F(CommandSweepTest, AKillBeforeEveryCallLeavesTheDataAndTheNextRunTellsTheTruth) {
  for (const TScenario& s : kScenarios) {
    const int calls = CallsOfACleanRun(s);
    const std::string work = s.ToOutput ? "out.TMP" : "x.TMP";
    for (int n = 1; n <= calls; ++n) {
      const std::string trace = std::string(s.Name) + ", killed before call " + std::to_string(n);
      Prepare(s);
      TFaultyFileSystem dying(SystemFileSystem());
      dying.ForwardFlushes = false;
      dying.CrashBeforeCall = n;
      TScriptedUi ui;
      Run(s, dying, ui);
      if (!dying.Crashed()) continue;

      const std::string x = folder.Exists("x.txt") ? folder.Get("x.txt") : "";
      const std::string left = folder.Exists(work) ? folder.Get(work) : "";
      if (s.Encrypt) {
        const bool whole = x == Plain() || DecryptedContentOf("x.txt") == Plain() ||
                           (folder.Exists(work) && DecryptedContentOf(work) == Plain());
        EXPECT_TRUE(whole) << trace << ": the data is lost";
      } else {
        EXPECT_TRUE(x == encrypted || x == Plain()) << trace;
      }
      if (!folder.Exists(work)) continue;

      ExpectShownSafely(ui, trace);
      TScriptedUi next;
      Run(s, SystemFileSystem(), next);
      ExpectShownSafely(next, trace + ", the next run");
      ASSERT_FALSE(next.Errors.empty()) << trace;
      const std::string said = Utf8FromText(next.Errors[0]);
      EXPECT_NE(said.find(work), std::string::npos) << trace << ": " << said;
      std::string expected;
      // Beside an intact original, a work file with a whole block after C0
      // (and one more that could be the final block) is an interrupted
      // encryption of it.
      const bool beginning = x == Plain() && left.size() >= 24 + 3 * 16;
      if (s.Encrypt)
        expected = DecryptedContentOf(work) == Plain() ? "complete encrypted file that matches"
                   : left.compare(0, 8, EncryptedSignature) != 0 ? "is not encrypted"
                   : beginning                                   ? "beginning of an encryption"
                                                                 : "does not match";
      else
        expected = left == Plain() ? "complete decrypted content" : "incomplete";
      EXPECT_NE(said.find(expected), std::string::npos) << trace << ": " << said;
      EXPECT_EQ(folder.Exists(work) ? folder.Get(work) : "", left) << trace << ": touched";
      // Whatever else the run left (the overwritten original under its
      // set-aside name) is named too.
      for (const auto& name : folder.Names()) {
        if (name == "x.txt" || name == work) continue;
        EXPECT_NE(said.find(name), std::string::npos) << trace << ": " << name << " unnamed";
      }
    }
  }
}

// Another program replaces the file, or appends to it, before call n. Where
// the system lets it (nothing holds a file against that here), no run may
// report success while that change is lost.
TEST_F(CommandSweepTest, AFileChangedByAnotherProgramBeforeEveryCallIsNeverLost) {
  const std::string tail = "written by another program";
  for (const TScenario& s : kScenarios) {
    if (s.ToOutput) continue;  // the input of -o is only read
    const int calls = CallsOfACleanRun(s);
    for (const bool replace : {true, false}) {
      for (int n = 1; n <= calls; ++n) {
        const std::string trace = std::string(s.Name) + (replace ? ", replaced" : ", appended") +
                                  " before call " + std::to_string(n);
        Prepare(s);
        const std::string before = folder.Get("x.txt");
        TFaultyFileSystem faulty(SystemFileSystem());
        faulty.ForwardFlushes = false;
        bool changed = false;
        faulty.BeforeCall = [&, n](int number, const TFileCall&) {
          if (number != n) return;
          std::error_code error;
          if (replace) {
            folder.Put("other.new", tail);
            std::filesystem::rename(folder.Native("other.new"), folder.Native("x.txt"), error);
            std::filesystem::remove(folder.Native("other.new"));
          } else {
            std::ofstream out(folder.Native("x.txt"), std::ios::binary | std::ios::app);
            out << tail;
            out.close();
            if (!out) error = std::make_error_code(std::errc::permission_denied);
          }
          changed = !error;
        };
        TScriptedUi ui;
        const TCommandOutcome outcome = Run(s, faulty, ui);
        ExpectShownSafely(ui, trace);
        if (!changed) continue;
        // The change is there as written, under the name, or encrypted there
        // when it came before the first read.
        const std::string x = folder.Exists("x.txt") ? folder.Get("x.txt") : "";
        const std::string wanted = replace ? tail : before + tail;
        const bool endsWithTail =
            x.size() >= tail.size() && x.compare(x.size() - tail.size(), tail.size(), tail) == 0;
        const bool kept =
            x == wanted || endsWithTail || (s.Encrypt && DecryptedContentOf("x.txt") == wanted);
        EXPECT_TRUE(kept) << trace << (outcome == TCommandOutcome::Done ? ": success" : "")
                          << " while the change is lost";
      }
    }
  }
}

}  // namespace
