// Another program at work in the same folders, before every file-system call
// a command makes: its work file is replaced or removed, or the input's or the
// output's folder is moved away and a link to a folder of someone else's is
// put in its place. No run may write, rename or delete anything in that other
// folder, take a file it did not make for its own, lose the user's data, or
// report success unless the result is at the given name and correct.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/CommandKey.h"
#include "commands/CommandReports.h"
#include "commands/Commands.h"
#include "platform/Language.h"

#ifndef _WIN32

namespace {

namespace fs = std::filesystem;

std::string Plain() {
  return Sample(10000, 37, 11);
}

struct TScenario {
  const char* Name;
  bool Encrypt;
  bool ToOutput;  // into a folder of its own, "out"
};

const TScenario kScenarios[] = {
    {"encrypt in place", true, false},
    {"encrypt -o", true, true},
    {"decrypt in place", false, false},
    {"decrypt -o", false, true},
};

enum class TSwap { ReplaceWorkFile, RemoveWorkFile, LinkForInputFolder, LinkForOutputFolder };

const struct {
  TSwap Swap;
  const char* Name;
} kSwaps[] = {
    {TSwap::ReplaceWorkFile, "work file replaced"},
    {TSwap::RemoveWorkFile, "work file removed"},
    {TSwap::LinkForInputFolder, "input folder swapped for a link"},
    {TSwap::LinkForOutputFolder, "output folder swapped for a link"},
};

const char kForeignWork[] = "a file of another program's";

using TFolderContent = std::map<std::string, std::string>;

TFolderContent ContentOf(const fs::path& folder) {
  TFolderContent content;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::ifstream in(entry.path(), std::ios::binary);
    content[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return content;
}

class CommandSweepOfSwapsTest : public CommandFixture {
 protected:
  void SetUp() override {
    Prepare(kScenarios[0]);
    TScriptedUi ui;
    ui.Answers = {true, true};
    ASSERT_EQ(RunCommand(TCommandKind::Encrypt, ui, SystemFileSystem(), Request(kScenarios[0])),
              TCommandOutcome::Done);
    encrypted = Read(In() / "x.txt");
  }

  fs::path Base() const { return folder.Native(""); }
  fs::path In() const { return Base() / "in"; }
  fs::path Out() const { return Base() / "out"; }
  fs::path Foreign() const { return Base() / "foreign"; }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
  }

  TCommandRequest Request(const TScenario& s) const {
    return CommandFixture::Request("in/x.txt", kAes128, u"hemligt",
                                   s.ToOutput ? "out/out.bin" : "");
  }

  // The input in its folder, an empty output folder, and a folder of someone
  // else's holding files under every name the command uses.
  void Prepare(const TScenario& s) {
    for (const auto& entry : fs::directory_iterator(Base())) fs::remove_all(entry.path());
    fs::create_directories(In());
    fs::create_directories(Out());
    fs::create_directories(Foreign());
    Write(In() / "x.txt", s.Encrypt ? Plain() : encrypted);
    for (const char* name : {"x.txt", "x.TMP", "out.bin", "out.TMP"})
      Write(Foreign() / name, std::string("belongs to someone else: ") + name);
  }

  // What a file decrypts to with the test's password; empty when it does not.
  std::string DecryptedContentOf(const fs::path& path) const {
    return CommandFixture::DecryptedContentOf(
        path.lexically_relative(Base().parent_path()).string());
  }

  static bool HoldsPlainText(const std::string& content) {
    return !content.empty() && Plain().compare(0, content.size(), content) == 0;
  }

  // Makes the swap; false when there is nothing to swap at this point.
  bool Swap(TSwap swap, const TScenario& s) {
    const fs::path work = s.ToOutput ? Out() / "out.TMP" : In() / "x.TMP";
    std::error_code error;
    switch (swap) {
      case TSwap::ReplaceWorkFile:
        if (!fs::exists(work)) return false;
        Write(work.parent_path() / "replacement.new", kForeignWork);
        fs::rename(work.parent_path() / "replacement.new", work, error);
        return !error;
      case TSwap::RemoveWorkFile: return fs::remove(work, error);
      case TSwap::LinkForInputFolder:
      case TSwap::LinkForOutputFolder: {
        const fs::path moved = swap == TSwap::LinkForInputFolder ? In() : Out();
        fs::rename(moved, moved.string() + ".moved", error);
        if (error) return false;
        fs::create_directory_symlink(Foreign(), moved, error);
        return !error;
      }
    }
    return false;
  }

  std::string encrypted;
};

TEST_F(CommandSweepOfSwapsTest, ASwapBeforeEveryCallNeverTouchesAnotherProgramsFiles) {
  for (const TScenario& s : kScenarios) {
    Prepare(s);
    TFaultyFileSystem counter(SystemFileSystem());
    counter.ForwardFlushes = false;
    {
      TScriptedUi ui;
      ui.Answers = {true, true};
      ASSERT_EQ(s.Encrypt ? RunCommand(TCommandKind::Encrypt, ui, counter, Request(s))
                          : RunCommand(TCommandKind::Decrypt, ui, counter, Request(s)),
                TCommandOutcome::Done)
          << s.Name;
    }
    const int calls = counter.Calls() + 4;

    for (const auto& swap : kSwaps) {
      if (swap.Swap == TSwap::LinkForOutputFolder && !s.ToOutput) continue;
      for (int n = 1; n <= calls; ++n) {
        const std::string trace =
            std::string(s.Name) + ", " + swap.Name + " before call " + std::to_string(n);
        Prepare(s);
        const TFolderContent foreign = ContentOf(Foreign());
        TFaultyFileSystem faulty(SystemFileSystem());
        faulty.ForwardFlushes = false;
        // A folder swapped before the command opened it is where the name
        // leads when the command starts: that folder is the one it was given.
        const fs::path swappedFolder = swap.Swap == TSwap::LinkForOutputFolder ? Out() : In();
        bool swapped = false, opened = false, placed = false, confirmed = false,
             afterConfirmed = false;
        faulty.BeforeCall = [&](int number, const TFileCall& call) {
          if (number == n && opened) {
            swapped = Swap(swap.Swap, s);
            afterConfirmed = confirmed;
          }
          if (call.Operation == "open-folder" && fs::path(call.Path) == swappedFolder / "")
            opened = true;
          // The result is in place and its folder proven: what comes later
          // happens to a finished file.
          if (call.Operation == "move-open" || call.Operation == "replace-open") placed = true;
          if (call.Operation == "check-folder" && placed) confirmed = true;
        };
        TScriptedUi ui;
        ui.Answers = {true, true};
        const TCommandOutcome outcome =
            s.Encrypt ? RunCommand(TCommandKind::Encrypt, ui, faulty, Request(s))
                      : RunCommand(TCommandKind::Decrypt, ui, faulty, Request(s));
        if (!swapped) continue;
        const bool done = outcome == TCommandOutcome::Done;
        EXPECT_EQ(ContentOf(Foreign()), foreign) << trace << ": another program's folder";
        EXPECT_EQ(done, ui.Infos.size() == 1) << trace;

        // Where the command's folders are now.
        const bool inputMoved = swap.Swap == TSwap::LinkForInputFolder;
        const bool outputMoved = swap.Swap == TSwap::LinkForOutputFolder;
        const fs::path heldIn = inputMoved ? fs::path(In().string() + ".moved") : In();
        const fs::path heldOut = outputMoved ? fs::path(Out().string() + ".moved") : Out();
        const fs::path given = s.ToOutput ? Out() / "out.bin" : In() / "x.txt";
        const fs::path result = s.ToOutput ? heldOut / "out.bin" : heldIn / "x.txt";
        if (done && !afterConfirmed) {
          const std::string there =
              s.Encrypt ? DecryptedContentOf(given) : (fs::exists(given) ? Read(given) : "");
          EXPECT_EQ(there, Plain()) << trace << ": success, but not at the name given";
        }

        // The user's data is where it was, or where the result went, or in a
        // file a message names.
        const std::string x = Read(heldIn / "x.txt");
        if (s.Encrypt) {
          bool kept = x == Plain() || DecryptedContentOf(result) == Plain();
          for (const fs::path& place : {heldIn, heldOut})
            for (const auto& [name, content] : ContentOf(place))
              if (Mentions(ui, name) && DecryptedContentOf(place / name) == Plain()) kept = true;
          EXPECT_TRUE(kept) << trace << ": the data is nowhere the message says";
        } else {
          EXPECT_TRUE(x == encrypted || (!s.ToOutput && x == Plain())) << trace;
        }

        // A replaced work file is another program's: it stays as it was put.
        const fs::path work = s.ToOutput ? heldOut / "out.TMP" : heldIn / "x.TMP";
        if (swap.Swap == TSwap::ReplaceWorkFile) {
          EXPECT_EQ(Read(work), kForeignWork) << trace << ": the other program's file";
        }

        // Nothing of the command's own stays unnamed; no plain text but the result.
        for (const fs::path& place : {heldIn, heldOut}) {
          for (const auto& [name, content] : ContentOf(place)) {
            const fs::path path = place / name;
            if (path == heldIn / "x.txt" || path == result) continue;
            if (content == kForeignWork) continue;
            EXPECT_TRUE(Mentions(ui, name)) << trace << ": " << name << " left behind unnamed";
            if (!s.Encrypt) {
              EXPECT_FALSE(HoldsPlainText(content)) << trace << ": plain text in " << name;
            }
          }
        }
        EXPECT_EQ(ui.BusyDepth, 0) << trace;
      }
    }
  }
}

}  // namespace

#endif  // _WIN32
