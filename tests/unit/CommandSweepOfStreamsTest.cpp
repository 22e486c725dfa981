// Sweeps over every write the tool makes on its standard streams: standard
// output, standard error or both stop taking them at each write in turn (the
// reader of a pipe quits, a log's disk fills up, a stream was closed). The run
// stops as at Ctrl+C: every file is done or as it was (a destroy that began
// has finished), nothing of the tool's is left unnamed, what was not done is
// said on the stream that still works, and the exit status says the run was
// cut short. The single file with --progress meets the lost stream in every
// phase, its destroy among them.
#include <gtest/gtest.h>

#include <sstream>

#include "BatchTestSupport.h"
#include "cli/CliApp.h"
#include "cli/StopRequest.h"

namespace {

// Takes `writes` writes, then fails every later one, as a pipe does once its
// reader has quit; a negative count never fails.
class TClosingBuffer : public std::streambuf {
 public:
  explicit TClosingBuffer(int writes) : left_(writes) {}
  std::string Taken;
  std::vector<std::string> Pieces;  // each write, in order
  std::string Refused;              // the first write that was not taken
  int Writes = 0;
  bool Closed() const { return closed_; }

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (left_ == 0) {
      if (!closed_) Refused.assign(bytes, std::size_t(count));
      closed_ = true;
      return 0;
    }
    if (left_ > 0) --left_;
    ++Writes;
    Taken.append(bytes, std::size_t(count));
    Pieces.emplace_back(bytes, std::size_t(count));
    return count;
  }
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char byte = traits_type::to_char_type(ch);
    return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
  }
  int sync() override { return closed_ ? -1 : 0; }

 private:
  int left_;
  bool closed_ = false;
};

struct TStreamCase {
  const char* Name;
  bool Encrypt;
  std::size_t Files;
  bool Progress;
  bool OutputCloses, ErrorCloses;
};

const TStreamCase kCases[] = {
    {"encrypt 3, output closes", true, 3, false, true, false},
    {"encrypt 3 --progress, error closes", true, 3, true, false, true},
    {"encrypt 3 --progress, both close", true, 3, true, true, true},
    {"decrypt 3, output closes", false, 3, false, true, false},
    {"decrypt 3 --progress, error closes", false, 3, true, false, true},
    {"encrypt 1 --progress, error closes", true, 1, true, false, true},
    {"encrypt 1 --progress, output closes", true, 1, true, true, false},
    {"decrypt 1 --progress, error closes", false, 1, true, false, true},
};

struct TStreamRun {
  int Status;
  TClosingBuffer Out, Err;
  TStreamRun(int outWrites, int errWrites) : Status(-1), Out(outWrites), Err(errWrites) {}
};

class CommandSweepOfStreamsTest : public BatchFixture {
 protected:
  void TearDown() override {
    ForgetStopRequest();
    BatchFixture::TearDown();
  }

  // The tool as a user runs it on the case's files, in place, with --yes.
  void Run(const TStreamCase& c, TStreamRun& run) {
    Prepare(c.Encrypt);
    folder.Put("pw", "hemligt\n");
    std::vector<std::string> args = {
        "--english",       c.Encrypt ? "encrypt" : "decrypt", "--cipher", "aes128",
        "--password-file", Utf8FromText(folder.Path("pw")),   "--yes"};
    if (c.Progress) args.push_back("--progress");
    for (std::size_t i = 0; i < c.Files; ++i) args.push_back(Utf8FromText(folder.Path(kNames[i])));
    ForgetStopRequest();
    std::istringstream in;
    std::ostream out(&run.Out), err(&run.Err);
    run.Status = RunCli(args, in, out, err);
  }

  // `lastPhase`: the line of the last phase in a clean run, empty where it is
  // not written to the stream that is lost; a loss before it must stop the
  // single file's command before that phase. How many progress lines come
  // before it varies from run to run, so the line itself is looked for.
  void ExpectSafe(const TStreamCase& c, const TStreamRun& run, int lostAt,
                  const std::string& lastPhase, const std::string& trace) {
    const bool outLost = run.Out.Closed(), errLost = run.Err.Closed();
    // What reached the user, on either stream, before or after a loss.
    const std::string said = run.Out.Taken + run.Err.Taken;
    const std::string context = trace + "\n--- said:\n" + said;
    if (!outLost && !errLost) {
      EXPECT_EQ(run.Status, ExitSuccess) << context;
      return;
    }
    EXPECT_TRUE(run.Status == ExitStopped || run.Status == ExitIoFailure)
        << context << "\nstatus " << run.Status;

    std::size_t done = 0, asBefore = 0;
    for (std::size_t i = 0; i < c.Files; ++i) {
      const std::string there = folder.Exists(kNames[i]) ? folder.Get(kNames[i]) : "";
      const bool isDone = c.Encrypt ? DecryptedContentOf(kNames[i]) == plain[i] : there == plain[i];
      const bool untouched = there == (c.Encrypt ? plain[i] : encrypted[i]);
      EXPECT_TRUE(isDone || untouched) << context << "\n" << kNames[i] << ": left halfway";
      done += isDone;
      asBefore += untouched;
    }
    // Nothing more is begun once a stream is lost: at a file's step (its
    // phase), or at the next file (while a write fails at its end, the files
    // in hand, as many as the tool runs at a time here, go on).
    if (c.Files == 1) {
      const bool lostBeforeLastPhase = !lastPhase.empty() &&
                                       run.Err.Taken.find(lastPhase) == std::string::npos &&
                                       run.Err.Refused.find(lastPhase) == std::string::npos;
      EXPECT_TRUE(!lostBeforeLastPhase || asBefore == 1) << context << ": went on after the loss";
    } else {
      EXPECT_LE(done, std::size_t(lostAt) + FilesAtOnceHere())
          << context << ": went on after the loss";
    }
    for (const auto& name : folder.Names()) {
      bool given = name == "pw";
      for (const char* file : kNames) given = given || name == file;
      if (!given) {
        EXPECT_NE(said.find(name), std::string::npos) << context << "\n" << name << " unnamed";
      }
    }
    if (outLost && errLost) return;

    // The stream that still works says why the run ended and how it ended.
    const std::string working = outLost ? run.Err.Taken : run.Out.Taken;
    EXPECT_TRUE(working.find("could not be written") != std::string::npos ||
                working.find("cannot write to standard") != std::string::npos)
        << context << ": no word of the lost stream on the other";
    if (c.Files == 1) return;
    const std::string summary = std::string(c.Encrypt ? "encrypted: " : "decrypted: ") +
                                std::to_string(done) + " of 3 files";
    EXPECT_NE(said.find(summary), std::string::npos)
        << context << ": no summary \"" << summary << "\"";
    // Every file left as it was is named as not started, but the files in
    // hand that were stopped (as many at a time as the tool runs here).
    std::size_t named = 0;
    const std::string notStarted = "not started, left as they were: ";
    const std::size_t list = said.find(notStarted);
    if (list != std::string::npos) {
      const std::string names = said.substr(list, said.find('\n', list) - list);
      for (std::size_t i = 0; i < c.Files; ++i)
        if (names.find(Utf8FromText(folder.Path(kNames[i]))) != std::string::npos) ++named;
    }
    EXPECT_LE(asBefore - named, std::size_t(FilesAtOnceHere()))
        << context << ": files left as they were without a word";
  }
};

TEST_F(CommandSweepOfStreamsTest, ALostStreamAtEveryWriteStopsTheRunSafelyAndSaysSo) {
  for (const TStreamCase& c : kCases) {
    TStreamRun clean(-1, -1);
    Run(c, clean);
    ASSERT_EQ(clean.Status, ExitSuccess) << c.Name << "\n" << clean.Err.Taken;
    const int writes =
        std::max(c.OutputCloses ? clean.Out.Writes : 0, c.ErrorCloses ? clean.Err.Writes : 0);
    std::string lastPhase;
    for (const std::string& piece : clean.Err.Pieces) {
      const std::size_t end = piece.find("...\n");
      if (end == std::string::npos) continue;
      const std::size_t start = piece.find_last_of("\r\n", end);
      const std::size_t from = start == std::string::npos ? 0 : start + 1;
      lastPhase = piece.substr(from, end + 4 - from);
    }
    ASSERT_FALSE(c.Files == 1 && c.ErrorCloses && lastPhase.empty()) << c.Name;
    // With threads racing a run may write a little more.
    for (int k = 0; k <= writes + 2; ++k) {
      TStreamRun run(c.OutputCloses ? k : -1, c.ErrorCloses ? k : -1);
      Run(c, run);
      ExpectSafe(c, run, k, c.ErrorCloses ? lastPhase : std::string(),
                 std::string(c.Name) + ", lost after " + std::to_string(k) + " writes");
    }
  }
}

}  // namespace
