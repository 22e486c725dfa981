#include "app/WindowBatch_win.h"

#include <memory>

#include "app/BatchTexts.h"
#include "app/FormToolz.h"
#include "app/MessageBoxes.h"
#include "app/WindowCommandUi_win.h"
#include "app/WindowLogic.h"
#include "commands/Batch.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"

namespace {

class TWindowBatch;

// One file's side of the window: the status lines and the progress as a
// single command has them; its questions are the batch's, its messages are
// kept for the summary, and the busy state lasts from the first file's
// start to the summary.
class TBatchFileUi : public TWindowCommandUi {
 public:
  TBatchFileUi(TfrmMain& form, TWindowBatch& batch) : TWindowCommandUi(form), batch_(batch) {}

  bool Confirm(TQuestion question, const TText& text) override;
  void ErrorBox(const TText& text, const std::string& detail) override;
  // A file's speed says little among many; the summary counts it as done, and
  // shows what its result could not be given.
  void InfoBox(const TText&) override {}
  void DoneBox(const TText&, const TText& note) override;
  void BeginWork() override;
  void WorkEnded() override {}
  void CommandEnded() override {}
  bool StopRequested() override;

 private:
  TWindowBatch& batch_;
};

class TWindowBatch : public TBatchUi {
 public:
  TWindowBatch(TfrmMain& form, TCommandKind kind, std::size_t count, std::size_t unfit,
               TText warning)
      : form_(form), kind_(kind), count_(count), unfit_(unfit), warning_(std::move(warning)) {
    messages_.resize(count);
  }

  TCommandUi& BeginFile(std::size_t index) override {
    current_ = index;
    file_ = std::make_unique<TBatchFileUi>(form_, *this);
    form_.SetFileCounter(FileCounterText(index + 1, count_));
    form_.SetPercentText(u"");
    return *file_;
  }
  void EndFile(std::size_t, TCommandOutcome) override {}
  bool StopRequested() override { return declined_ || form_.StopRequested(); }

  // The first file that passed its checks asks for all: the files before it
  // were refused, and are skipped with the files that do not fit.
  bool AskFirst(TBatchFileUi& ui) {
    if (asked_) return agreed_;
    asked_ = true;
    working_ = count_ - current_;
    ui.WarnBeforeQuestion(warning_);
    agreed_ = ui.Ask(BatchQuestion(kind_, working_, unfit_ + current_));
    declined_ = !agreed_;
    return agreed_;
  }
  bool AskFinal() {
    if (finalAsked_) return finalAgreed_;
    finalAsked_ = true;
    finalAgreed_ = ConfirmBox(form_.Handle(), BatchFinalQuestion(working_));
    declined_ = !finalAgreed_;
    return finalAgreed_;
  }
  void Keep(const TText& text) {
    TText& kept = messages_[current_];
    kept += (kept.empty() ? TText() : TText(u" ")) + text;
  }
  void EnterBusy() {
    if (busy_) return;
    busy_ = true;
    form_.EnterBusyState();
  }

  const TText& Messages(std::size_t index) const { return messages_[index]; }
  bool Asked() const { return asked_; }
  bool Declined() const { return declined_; }
  bool Busy() const { return busy_; }

 private:
  TfrmMain& form_;
  TCommandKind kind_;
  std::size_t count_, unfit_;
  TText warning_;
  std::vector<TText> messages_;
  std::unique_ptr<TBatchFileUi> file_;
  std::size_t current_ = 0, working_ = 0;
  bool asked_ = false, agreed_ = false, finalAsked_ = false, finalAgreed_ = false;
  bool declined_ = false, busy_ = false;
};

// The batch asks its own two questions in place of each file's; it offers no
// other setting.
bool TBatchFileUi::Confirm(TQuestion question, const TText&) {
  switch (question) {
    case TQuestion::Begin: return batch_.AskFirst(*this);
    case TQuestion::DestroyOriginal: return batch_.AskFinal();
    case TQuestion::OtherSetting: break;
  }
  return false;
}

void TBatchFileUi::ErrorBox(const TText& text, const std::string&) {
  batch_.Keep(text);
}

void TBatchFileUi::DoneBox(const TText&, const TText& note) {
  const std::size_t start = note.find_first_not_of(u' ');
  if (start != TText::npos) batch_.Keep(note.substr(start));
}

void TBatchFileUi::BeginWork() {
  batch_.EnterBusy();
}

bool TBatchFileUi::StopRequested() {
  return batch_.StopRequested();
}

// Every file refused for one reason before any question (the passwords do
// not match, say): the reason, once, as a single file would give it.
bool RefusedForOneReason(const std::vector<TBatchFileReport>& files) {
  const TText* reason = nullptr;
  for (const TBatchFileReport& file : files) {
    if (!file.Fits) continue;
    if (file.Outcome != TCommandOutcome::Refused || (reason && *reason != file.Messages))
      return false;
    reason = &file.Messages;
  }
  return reason != nullptr;
}

}  // namespace

void RunWindowBatch(TfrmMain& form, TCommandKind kind, const std::vector<TText>& files,
                    const TCommandRequest& common) {
  const TCommandButton fitting =
      kind == TCommandKind::Encrypt ? TCommandButton::Encrypt : TCommandButton::Decrypt;
  TFileSystem& fs = SystemFileSystem();
  std::vector<TBatchFileReport> reports;
  std::vector<std::size_t> reportOf;
  std::vector<TCommandRequest> requests;
  std::vector<TFileStamp> listed;
  for (const TText& given : files) {
    // A short name would become the result's name for good.
    const TText file = WithLongNames(given);
    // One file under two names (".\a.txt" and "a.txt") is done once, under the first.
    try {
      const TFileStamp stamp = fs.StampOf(file);
      bool seen = false;
      for (const TFileStamp& other : listed) seen = seen || other.IsSameFile(stamp);
      if (seen) continue;
      listed.push_back(stamp);
    } catch (const TFileError&) {
      // Missing or unreadable: its command says so.
    }
    TBatchFileReport report;
    report.Name = file;
    report.Fits = ChooseCommandButton(fs, file) == fitting;
    if (report.Fits) {
      TCommandRequest request = common;
      request.FileName = file;
      requests.push_back(std::move(request));
      reportOf.push_back(reports.size());
    }
    reports.push_back(report);
  }

  // A file of the list that another one would be worked in is taken for what
  // an earlier run left: nothing runs until the list is set right.
  const TBatchClash clash = FindBatchClash(fs, requests);
  if (clash.Kind == TBatchClashKind::WorkFileOfAnother) {
    RestoreCursor();
    ::ErrorBox(form.Handle(),
               WorkFileClashText(requests[clash.Second].FileName, requests[clash.First].FileName));
    return;
  }

  TWindowBatch batch(
      form, kind, requests.size(), files.size() - requests.size(),
      kind == TCommandKind::Encrypt ? WeakCipherWarning(common.CipherIndex) : TText());
  TBatchResult result;
  if (!requests.empty()) result = RunBatch(kind, requests, batch, fs, 1);
  for (std::size_t i = 0; i < reportOf.size(); ++i) {
    reports[reportOf[i]].Outcome = result.Outcomes[i];
    reports[reportOf[i]].Messages = batch.Messages(i);
  }

  form.SetFileCounter(u"");
  form.SetStatusText(u"");
  form.SetPercentText(u"");
  RestoreCursor();
  if (!batch.Asked() && RefusedForOneReason(reports)) {
    ::ErrorBox(form.Handle(), reports[reportOf.front()].Messages);
  } else if (!batch.Declined()) {
    const TBatchSummary summary =
        BatchSummary(kind, reports, form.StopRequested() ? TBatchEnd::Stopped : result.End);
    if (summary.AnyFailed)
      ::ErrorBox(form.Handle(), summary.Text);
    else
      ::InfoBox(form.Handle(), summary.Text);
  }
  if (batch.Busy()) form.LeaveBusyState();
}
