// Several files in one run of the tool: one password, one question naming the
// count, one key, each file's line as it ends, and a summary.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/StandardStreams.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"
#include "cli/TerminalUi.h"
#include "commands/Batch.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

namespace {

TText Number(std::size_t n) {
  return TextFromUtf8(std::to_string(n));
}

// "2 of 3 files"
std::string FilesOf(std::size_t count, std::size_t total) {
  return PickUtf8(Number(count) + u" av " + Number(total) + u" filer",
                  Number(count) + u" of " + Number(total) + u" files");
}

// --output-dir DIR: each result takes its file's name in DIR.
TText ResultInFolder(const std::string& folder, const std::string& file) {
  // The folder must not be empty, as back() is called on it; RunFileBatch calls this only when
  // --output-dir was given. The folder part of the file is dropped, so a/x.txt and b/x.txt both
  // lead to x.txt in DIR, which is the SameResult clash.
  TText result = TextFromUtf8(folder);
  // A separator is added only where the folder does not end in one, in the style the folder
  // already uses: C:\out gets a backslash, while out gets a slash.
  if (result.back() != u'/' && result.back() != u'\\')
    result += result.find(u'\\') != TText::npos ? u'\\' : u'/';
  return result + SplitPath(TextFromUtf8(file)).Name;
}

// A file named twice, a file that is another's work file, or two results that
// would take one name: the batch is refused before anything is read.
[[nodiscard]] int RefuseClashes(const std::vector<TCommandRequest>& requests,
                                const TFileOptions& options, std::ostream& err) {
  // The indices in the clash refer to requests, which RunFileBatch builds with one entry for each
  // of options.files in the same order, so they serve for both lists.
  const TBatchClash clash = FindBatchClash(SystemFileSystem(), requests);
  const std::string& first = options.files[clash.First];
  const std::string& second = options.files[clash.Second];
  switch (clash.Kind) {
    case TBatchClashKind::None: break;
    case TBatchClashKind::NamedTwice:
      // One spelling given twice needs one name in the message; two spellings of one file, such as
      // a.txt and ./a.txt, need both so that the user can find them.
      if (first == second)
        return Fail(err, ExitUsage,
                    PickUtf8(Quoted(second) + u" är angiven två gånger",
                             Quoted(second) + u" is named twice"),
                    NothingWasChanged());
      return Fail(err, ExitUsage,
                  PickUtf8(Quoted(first) + u" och " + Quoted(second) + u" är samma fil",
                           Quoted(first) + u" and " + Quoted(second) + u" are the same file"),
                  NothingWasChanged(), PickUtf8(u"ange varje fil en gång", u"name each file once"));
    case TBatchClashKind::WorkFileOfAnother:
      return Fail(err, ExitUsage,
                  PickUtf8(Quoted(second) + u" är den temporära filen som " + Quoted(first) +
                               u" behöver, och båda är med i körningen",
                           Quoted(second) + u" is the temporary file that " + Quoted(first) +
                               u" needs, and both are in this run"),
                  NothingWasChanged(),
                  PickUtf8(u"kör de två var för sig", u"run the two separately"));
    case TBatchClashKind::SameResult: {
      const TText& result = requests[clash.Second].OutputName;
      return Fail(err, ExitUsage,
                  PickUtf8(u"två av filerna skulle få resultatet " + Quoted(result),
                           u"two of the files would have the same result " + Quoted(result)),
                  NothingWasChanged(),
                  PickUtf8(u"kör filerna med samma namn var för sig",
                           u"run the files with the same name separately"));
    }
  }
  return 0;
}

// 0, or ExitUsage after a message when --output-dir does not name a folder:
// every file would fail at its last step otherwise.
[[nodiscard]] int RefuseOutputFolder(const std::string& folder, std::ostream& err) {
  if (folder.empty()) return 0;
  TPathKind kind = TPathKind::Missing;
  try {
    kind = SystemFileSystem().KindOf(TextFromUtf8(folder));
  } catch (const TFileError&) {
    return 0;  // the files' commands say what is wrong with it
  }
  if (kind == TPathKind::Folder) return 0;
  const TText quoted = Quoted(folder);
  return Fail(err, ExitUsage,
              kind == TPathKind::Missing || kind == TPathKind::BrokenLink
                  ? PickUtf8(u"mappen " + quoted + u" för --output-dir finns inte",
                             u"the folder " + quoted + u" of --output-dir does not exist")
                  : PickUtf8(quoted + u" för --output-dir är ingen mapp",
                             quoted + u" of --output-dir is not a folder"),
              NothingWasChanged());
}

// The batch's side of the terminal: each file gets a ui of its own that keeps
// its messages; a file's report is written when it ends, with the count of
// files done on a progress line between the reports.
class TBatchTerminal : public TBatchUi {
 public:
  // Keeps references to the options and the streams, so these must outlive the terminal. The bar
  // is shown on request or when standard error is a terminal.
  TBatchTerminal(TCommandKind command, const TFileOptions& options, std::ostream& out,
                 std::ostream& err)
      : command_(command),
        options_(options),
        out_(out),
        err_(err),
        showProgress_(options.progress || StderrIsTerminal()) {
    // One empty slot for each file, made before the batch runs: BeginFile and EndFile only fill
    // and clear the slot at their index, and the vector itself does not grow.
    slots_.resize(options.files.size());
    DrawProgress();
  }

  // The reference is valid until EndFile resets the slot at this index, so the command must not
  // use it afterwards. Messages go to the slot's own string streams, so files in progress together
  // do not mix their lines.
  TCommandUi& BeginFile(std::size_t index) override {
    TTerminalSetup setup;
    setup.AssumeYes = true;  // asked once for the batch
    setup.Command = command_;
    setup.File = options_.files[index];
    slots_[index] = std::make_unique<TSlot>(setup);
    return slots_[index]->Ui;
  }

  // Closes the progress line first so that the report does not land on the bar, then folds the
  // file's status into status_ and counts the file in exactly one of done_, skipped_, stopped_ and
  // failed_. Must follow BeginFile for the same index, since it reads the slot.
  void EndFile(std::size_t index, TCommandOutcome outcome) override {
    EndProgressLine();
    TSlot& slot = *slots_[index];
    const std::string& file = options_.files[index];
    status_ =
        MoreSeriousStatus(status_, ReportOutcome(outcome, file, command_, slot.Ui, err_, true));
    if (outcome == TCommandOutcome::Done) {
      ++done_;
      std::string said = slot.Out.str();
      while (!said.empty() && said.back() == '\n') said.pop_back();
      // Where standard output is gone, the file's line goes to standard error.
      if (command_ == TCommandKind::Verify)
        Say(out_, MatchesPasswordAndSetting(file, slot.Ui.FoundSetting()) + "\n");
      else
        Say(out_, Utf8FromText(Quoted(file)) + ": " + said + "\n");
    } else if (outcome == TCommandOutcome::Refused || outcome == TCommandOutcome::Cancelled) {
      ++skipped_;
    } else if (outcome == TCommandOutcome::Stopped) {
      // Left as it was at the user's request: neither failed nor skipped.
      ++stopped_;
    } else {
      ++failed_;
    }
    // Sends the file's line on before the bar is drawn on the other stream, so that the two appear
    // in order on a terminal.
    out_.flush();
    slots_[index].reset();
    ++ended_;
    DrawProgress();
  }

  // The :: is needed: without it the name would find this member, which would call itself without
  // end.
  bool StopRequested() override { return ::StopRequested(); }

  // Says which files were not begun and why; the summary; the exit status.
  int Finish(const TBatchResult& result) {
    EndProgressLine();
    std::vector<std::string> notStarted;
    for (std::size_t i = 0; i < result.Outcomes.size(); ++i)
      if (result.Outcomes[i] == TCommandOutcome::NotStarted)
        notStarted.push_back(options_.files[i]);
    if (!notStarted.empty()) {
      TCliReport report;
      int status = ExitStopped;
      if (result.End == TBatchEnd::FirstRejected) {
        status = ExitRejected;
        report.Errors.push_back(
            PickUtf8(u"den första filen gick inte att öppna med detta lösenord "
                     u"och denna inställning, så inga fler filer prövades",
                     u"the first file did not open with this password and "
                     u"setting, so no other file was tried"));
      } else if (result.End == TBatchEnd::OutOfOpenFiles) {
        status = ExitIoFailure;
        report.Errors.push_back(
            PickUtf8(u"systemet kan inte hålla fler filer öppna, så inga fler filer påbörjades",
                     u"the system cannot keep more files open, so no further file was started"));
      } else {
        report.Errors.push_back(StoppedOnRequest());
      }
      std::string names;
      for (const std::string& file : notStarted)
        names += (names.empty() ? "" : ", ") + Utf8FromText(Quoted(file));
      report.Data =
          PickUtf8(u"inte påbörjade, som de var: ", u"not started, left as they were: ") + names;
      // A batch whose finished files all succeeded still ends with a failing status when some
      // files were not started.
      status_ = MoreSeriousStatus(status_, Report(err_, status, report));
      // Files that were not started reach skipped_ only here. With 5 files, 2 done and 3 not
      // started, the summary reads 2 of 5 files, 3 skipped.
      skipped_ += notStarted.size();
    }
    Say(out_, Summary() + "\n");
    return status_;
  }

 private:
  // Quiet holds no text, so a read from it meets the end of input instead of taking what the user
  // types. The streams are declared before Ui because members are built in that order and Ui is
  // handed the streams.
  struct TSlot {
    explicit TSlot(const TTerminalSetup& setup) : Ui(Quiet, Out, Err, setup) {}
    std::istringstream Quiet;
    std::ostringstream Out, Err;
    TTerminalUi Ui;
  };

  // Counts of zero are left out except for done_, so a full success reads encrypted: 3 of 3 files
  // with nothing after it.
  std::string Summary() const {
    const std::size_t total = options_.files.size();
    std::string line;
    switch (command_) {
      case TCommandKind::Encrypt: line = PickUtf8(u"krypterade: ", u"encrypted: "); break;
      case TCommandKind::Decrypt: line = PickUtf8(u"dekrypterade: ", u"decrypted: "); break;
      case TCommandKind::Verify: line = PickUtf8(u"stämmer: ", u"matching: "); break;
    }
    line += FilesOf(done_, total);
    if (failed_ > 0)
      line += PickUtf8(u", " + Number(failed_) + u" misslyckades",
                       u", " + Number(failed_) + u" failed");
    if (skipped_ > 0)
      line += PickUtf8(u", " + Number(skipped_) + u" överhoppade",
                       u", " + Number(skipped_) + u" skipped");
    if (stopped_ > 0)
      line +=
          PickUtf8(u", " + Number(stopped_) + u" stoppade", u", " + Number(stopped_) + u" stopped");
    return line;
  }

  // Starts with a carriage return and leaves the line without a newline; lineOpen_ records that,
  // so EndProgressLine can finish the line before other text is written.
  void DrawProgress() {
    if (!showProgress_) return;
    const std::size_t total = slots_.size();
    // Integer division rounds down, so the bar is full only when ended_ equals total: 1 of 3 gives
    // 40 / 3 = 13 marks and 27 blanks. An empty batch counts as full, which also avoids dividing
    // by zero.
    const std::size_t width = 40, filled = total == 0 ? width : ended_ * width / total;
    err_ << "\r  [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
         << FilesOf(ended_, total) << std::flush;
    lineOpen_ = true;
  }

  void EndProgressLine() {
    if (lineOpen_) err_ << "\n";
    lineOpen_ = false;
  }

  TCommandKind command_;
  const TFileOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  bool showProgress_;
  bool lineOpen_ = false;
  // Indexed like options_.files; null before BeginFile and again after EndFile.
  std::vector<std::unique_ptr<TSlot>> slots_;
  // ended_ drives the bar; the other four divide the files by outcome for the summary.
  std::size_t ended_ = 0, done_ = 0, failed_ = 0, skipped_ = 0, stopped_ = 0;
  int status_ = ExitSuccess;
};

// The one question of a batch that changes files in place; true to go on.
// Otherwise `status` is set after the report.
bool AskForBatch(TCommandKind command, const TFileOptions& options, std::istream& in,
                 std::ostream& out, std::ostream& err, int& status) {
  // Verify writes nothing and --output-dir leaves the originals as they are, so neither needs
  // consent.
  if (command == TCommandKind::Verify || !options.outputDir.empty()) return true;
  TTerminalSetup setup;
  setup.AssumeYes = options.yes;
  setup.InputIsTerminal = StdinIsTerminal();
  TTerminalUi ui(in, out, err, setup);
  const TText count = Number(options.files.size());
  const TText folders = Number(options.folders);
  // Folders are named only if some were counted: 12 files and 2 folders ask about 12 files in 2
  // folders.
  const TText inFolders = options.folders == 0   ? TText()
                          : options.folders == 1 ? PickText(u" i 1 mapp", u" in 1 folder")
                                                 : PickText(u" i " + folders + u" mappar",
                                                            u" in " + folders + u" folders");
  const TText question = command == TCommandKind::Encrypt
                             ? PickText(u"Kryptera " + count + u" filer" + inFolders +
                                            u"? Varje originalfil förstörs när den är "
                                            u"krypterad.",
                                        u"Encrypt " + count + u" files" + inFolders +
                                            u"? Each original is destroyed once it is "
                                            u"encrypted.")
                             : PickText(u"Dekryptera " + count + u" filer" + inFolders + u"?",
                                        u"Decrypt " + count + u" files" + inFolders + u"?");
  if (ui.Ask(question)) return true;
  TCliReport report = ui.TakeReport();
  status = ExitUsage;
  // A stop during the question also ends it without a yes; it is reported as stopped rather than
  // with the status of a refusal.
  if (::StopRequested()) {
    report.Errors.push_back(StoppedOnRequest());
    status = ExitStopped;
  }
  report.Data = NothingWasChanged();
  status = Report(err, status, report);
  return false;
}

}  // namespace

// Builds one request for each file from the common one, then refuses what can be refused before it
// asks, and asks before it starts any file. A run that ends at a check or at the question
// therefore leaves the files as they were.
int RunFileBatch(TCommandKind command, const TFileOptions& options, const TCommandRequest& common,
                 std::istream& in, std::ostream& out, std::ostream& err) {
  std::vector<TCommandRequest> requests(options.files.size(), common);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    requests[i].FileName = TextFromUtf8(options.files[i]);
    if (!options.outputDir.empty())
      requests[i].OutputName = ResultInFolder(options.outputDir, options.files[i]);
  }
  int status = RefuseOutputFolder(options.outputDir, err);
  if (status == ExitSuccess) status = RefuseClashes(requests, options, err);
  // AskForBatch is reached only when the checks have passed, and it sets status only when it
  // returns false.
  if (status != ExitSuccess || !AskForBatch(command, options, in, out, err, status)) return status;

  // Made after the question, since the constructor may already draw the bar.
  TBatchTerminal terminal(command, options, out, err);
  const TBatchResult result =
      RunBatch(command, requests, terminal, SystemFileSystem(), FilesAtOnceHere());
  return terminal.Finish(result);
}
