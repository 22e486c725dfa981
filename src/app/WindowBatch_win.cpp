#include "app/WindowBatch_win.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/BatchResultDialog_win.h"
#include "app/BatchTexts.h"
#include "app/FormToolz.h"
#include "app/MessageBoxes.h"
#include "app/WindowCommandUi_win.h"
#include "app/WindowLogic.h"
#include "commands/Batch.h"
#include "commands/FindSetting.h"
#include "crypto/CipherItems.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Toolz.h"

namespace {

// Runs `call` on the window's thread and waits for it: from another thread
// through a sent message, which the window's thread takes in its own loop or
// in the loop of a box it shows meanwhile. What the call threw is thrown here.
void OnWindowThread(HWND window, DWORD windowThread, const std::function<void()>& call) {
  if (GetCurrentThreadId() == windowThread) {
    call();
    return;
  }
  std::exception_ptr failure;
  const std::function<void()> guarded = [&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  SendMessageW(window, WM_WINDOW_CALL, 0, reinterpret_cast<LPARAM>(&guarded));
  if (failure) std::rethrow_exception(failure);
}

class TWindowBatch;

// One file's side of the window. Several files are in hand at once, each on
// a thread of the batch; the window shows the lowest-numbered one's phase and
// percentage, the others' are kept until their file is that one. Its
// questions are the batch's, its messages are kept for the summary, and the
// busy state lasts from the first file's start to the summary.
class TBatchFileUi : public TCommandUi, public TProgress {
 public:
  TBatchFileUi(TWindowBatch& batch, std::size_t index) : batch_(batch), index_(index) {}

  void ShowPhase(TCommandPhase phase) override;
  void StillWorking() override;
  bool Confirm(TQuestion question, const TText& text) override;
  void ErrorBox(const TText& text, const std::string& detail) override;
  // A file's speed says little among many; the summary counts it as done, and
  // shows what its result could not be given.
  void InfoBox(const TText&) override {}
  void DoneBox(const TText&, const TText& note) override;
  void BeginWork() override;
  void WorkEnded() override {}
  void CommandEnded() override {}
  TProgress* Progress() override { return this; }
  void Report(int percent, int kind) override;
  bool StopRequested() override;
  void SettingFound(const TCipherItem& item) override;

  std::size_t Index() const { return index_; }
  // The file's lines as the window would show them; guarded by the batch.
  TText Status, Percent;

 private:
  TWindowBatch& batch_;
  std::size_t index_;
};

class TWindowBatch : public TBatchUi {
 public:
  TWindowBatch(TfrmMain& form, TCommandKind kind, std::size_t count, std::size_t unfit,
               TText warning)
      : form_(form),
        window_(form.Handle()),
        windowThread_(GetCurrentThreadId()),
        kind_(kind),
        count_(count),
        unfit_(unfit),
        warning_(std::move(warning)) {
    messages_.resize(count);
    files_.resize(count);
    ended_.assign(count, false);
  }

  // Called by the batch with its own lock held, one file at a time.
  TCommandUi& BeginFile(std::size_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[index] = std::make_unique<TBatchFileUi>(*this, index);
    ShowLowest();
    return *files_[index];
  }
  void EndFile(std::size_t index, TCommandOutcome) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      files_[index].reset();
      ended_[index] = true;
      while (lowest_ < count_ && ended_[lowest_]) ++lowest_;
      ShowLowest();
    }
    fileEnded_.notify_all();
  }
  // While the window asks whether to stop, nothing goes on: no file begins,
  // and the files in hand wait at their next step, as a single command waits
  // below that question. The answer is read with the question, so that a
  // Yes is seen before any further file begins.
  bool StopRequested() override {
    for (;;) {
      if (declined_ || stop_) return true;
      bool asking = false, stopped = false;
      OnWindow([&] {
        asking = form_.StopQuestionOpen();
        stopped = form_.StopRequested();
      });
      if (stopped) stop_ = true;
      if (!asking) return stop_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  const TCipherItem* SettingTaken() override { return taken_; }

  // The window's thread takes the user's stop, where a batch thread may read it.
  void TakeStop() { stop_ = form_.StopRequested(); }
  // The batch runs on the window's thread: the window is served where a
  // command would serve it.
  void ServeHere() {
    if (GetCurrentThreadId() != windowThread_) return;
    ::PumpMessages();
    TakeStop();
  }

  // A file's lines: the window shows them when it is the lowest in hand.
  // status: null to keep the phase's line.
  void SetLines(TBatchFileUi& file, const TText* status, const TText& percent) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (status) file.Status = *status;
      file.Percent = percent;
      if (file.Index() == lowest_) ShowLowest();
    }
    ServeHere();
  }
  // The first file that passed its checks asks for all: the files before it
  // were refused, and are skipped with the files that do not fit. A file
  // that gets here while one before it is still being checked waits for that
  // one's question or its end; the others wait for the answer.
  bool AskFirst(TBatchFileUi& file) {
    std::unique_lock<std::mutex> asking(askMutex_);
    for (;;) {
      if (asked_) return agreed_;
      if (StopRequested()) return false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lowest_ >= file.Index()) break;
      }
      fileEnded_.wait_for(asking, std::chrono::milliseconds(20));
    }
    asked_ = true;
    working_ = count_ - file.Index();
    const TText question = BatchQuestion(kind_, working_, unfit_ + file.Index());
    agreed_ = AskOnWindow([&] {
      TWindowCommandUi ui(form_);
      ui.WarnBeforeQuestion(warning_);
      return ui.Ask(question);
    });
    declined_ = !agreed_;
    return agreed_;
  }
  bool AskFinal() {
    std::lock_guard<std::mutex> asking(askMutex_);
    if (finalAsked_) return finalAgreed_;
    finalAsked_ = true;
    const TText question = BatchFinalQuestion(working_);
    finalAgreed_ = AskConfirmBox(question);
    declined_ = !finalAgreed_;
    return finalAgreed_;
  }
  // The first file checked opens only with another setting than the list's:
  // whether every file of the batch is to be decrypted with it. No ends the
  // batch, as No to its first question does.
  bool AskOtherSetting(const TText& fileQuestion) {
    std::lock_guard<std::mutex> asking(askMutex_);
    const TCipherItem* offered = OfferedSetting(fileQuestion);
    const bool agreed = offered != nullptr && AskConfirmBox(BatchOtherSettingQuestion(*offered));
    declined_ = declined_ || !agreed;
    return agreed;
  }
  void TakeSetting(const TCipherItem& item) { taken_ = &item; }
  void Keep(std::size_t index, const TText& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    TText& kept = messages_[index];
    kept += (kept.empty() ? TText() : TText(u" ")) + text;
  }
  void EnterBusy() {
    if (busy_.exchange(true)) return;
    OnWindow([this] { form_.EnterBusyState(); });
  }

  const TText& Messages(std::size_t index) const { return messages_[index]; }
  bool Asked() const { return asked_; }
  bool Declined() const { return declined_; }
  bool Busy() const { return busy_; }

 private:
  // "File k of n" for the lowest-numbered file not yet ended, which only
  // grows, with that file's phase and percentage; nothing is sent when the
  // window shows them already. Called with mutex_ held, so that the lines
  // reach the window in the order they were meant.
  void ShowLowest() {
    TText counter, status, percent;
    if (lowest_ < count_) {
      counter = FileCounterText(lowest_ + 1, count_);
      if (const TBatchFileUi* file = files_[lowest_].get()) {
        status = file->Status;
        percent = file->Percent;
      }
    }
    if (counter == shownCounter_ && status == shownStatus_ && percent == shownPercent_) return;
    shownCounter_ = counter;
    shownStatus_ = status;
    shownPercent_ = percent;
    OnWindow([&] {
      form_.SetFileCounter(counter);
      form_.SetStatusText(status);
      form_.SetPercentText(percent);
    });
  }
  void OnWindow(const std::function<void()>& call) { OnWindowThread(window_, windowThread_, call); }
  // The command words its offer for the one file; the batch names the same
  // setting for all its files.
  static const TCipherItem* OfferedSetting(const TText& fileQuestion) {
    for (const TCipherItem& item : CipherItems)
      if (OtherSettingQuestion(item) == fileQuestion) return &item;
    return nullptr;
  }
  bool AskConfirmBox(const TText& question) {
    return AskOnWindow(
        [&] { return form_.Question([&] { return ConfirmBox(window_, question); }); });
  }
  // A question on the window's thread, once the question whether to stop is
  // answered: one box at a time stands before the window.
  bool AskOnWindow(const std::function<bool()>& ask) {
    for (;;) {
      bool asked = false, answer = false;
      OnWindow([&] {
        if (form_.StopQuestionOpen()) return;
        asked = true;
        answer = ask();
      });
      if (asked) return answer;
      if (!IsWindow(window_)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  TfrmMain& form_;
  const HWND window_;
  const DWORD windowThread_;  // the batch is made there
  TCommandKind kind_;
  std::size_t count_, unfit_;
  TText warning_;
  // Guards what follows up to the questions' state.
  std::mutex mutex_;
  std::vector<TText> messages_;
  std::vector<std::unique_ptr<TBatchFileUi>> files_;
  std::vector<bool> ended_;
  std::size_t lowest_ = 0;
  TText shownCounter_, shownStatus_, shownPercent_;
  // One question at a time, and each asked once: guards what follows.
  std::mutex askMutex_;
  std::condition_variable fileEnded_;
  std::size_t working_ = 0;
  bool asked_ = false, agreed_ = false, finalAsked_ = false, finalAgreed_ = false;
  std::atomic<bool> declined_{false}, stop_{false}, busy_{false};
  std::atomic<const TCipherItem*> taken_{nullptr};
};

void TBatchFileUi::ShowPhase(TCommandPhase phase) {
  const TText status = PhaseText(phase);
  batch_.SetLines(*this, &status, PhaseWaitText(phase));
}

// The window's thread serves the window while the batch runs beside it.
void TBatchFileUi::StillWorking() {
  batch_.ServeHere();
}

// The batch asks its own questions in place of each file's.
bool TBatchFileUi::Confirm(TQuestion question, const TText& text) {
  switch (question) {
    case TQuestion::Begin: return batch_.AskFirst(*this);
    case TQuestion::DestroyOriginal: return batch_.AskFinal();
    case TQuestion::OtherSetting: return batch_.AskOtherSetting(text);
  }
  return false;
}

void TBatchFileUi::ErrorBox(const TText& text, const std::string&) {
  batch_.Keep(index_, text);
}

void TBatchFileUi::DoneBox(const TText&, const TText& note) {
  const std::size_t start = note.find_first_not_of(u' ');
  if (start != TText::npos) batch_.Keep(index_, note.substr(start));
}

void TBatchFileUi::BeginWork() {
  batch_.EnterBusy();
}

// The percentages as a single command's window shows them: the overwrite
// pass's as it goes, the digest's and the cipher's as the window's progress
// handler words them.
void TBatchFileUi::Report(int percent, int kind) {
  if (kind == ProgressOverwrite)
    batch_.SetLines(*this, nullptr, IntText(int32_t(percent)) + u" %");
  else if (kind == ProgressDigest || kind == ProgressEncrypt || kind == ProgressDecrypt)
    batch_.SetLines(*this, nullptr, PercentText(int32_t(percent)));
}

bool TBatchFileUi::StopRequested() {
  return batch_.StopRequested();
}

void TBatchFileUi::SettingFound(const TCipherItem& item) {
  batch_.TakeSetting(item);
}

// Runs the batch on a thread beside the window's, which serves the window and
// carries out what the batch's threads ask of it until the batch has ended.
// Where the system gives no thread, the files run one at a time on the
// window's thread, as a single command runs.
TBatchResult RunBesideWindow(TWindowBatch& batch, TCommandKind kind,
                             std::vector<TCommandRequest>& requests, TFileSystem& fs) {
  struct TEvent {
    HANDLE Handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~TEvent() {
      if (Handle) CloseHandle(Handle);
    }
  } ended;
  TBatchResult result;
  std::exception_ptr failure;
  std::thread worker;
  if (ended.Handle) {
    try {
      worker = std::thread([&] {
        try {
          result = RunBatch(kind, requests, batch, fs, FilesAtOnceHere());
        } catch (...) {
          failure = std::current_exception();
        }
        SetEvent(ended.Handle);
      });
    } catch (const std::system_error&) {
      // No thread: the files run here.
    }
  }
  if (!worker.joinable()) return RunBatch(kind, requests, batch, fs, 1);
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &ended.Handle, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) break;
    if (woke == WAIT_FAILED) Sleep(10);
    ::PumpMessages();
    batch.TakeStop();
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return result;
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
    // Gone since it was listed: not a file of the other kind.
    report.Missing = !report.Fits && fs.KindOf(file) == TPathKind::Missing;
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
  if (!requests.empty()) result = RunBesideWindow(batch, kind, requests, fs);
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
    ShowBatchResult(
        form.Handle(),
        BatchReport(kind, reports, form.StopRequested() ? TBatchEnd::Stopped : result.End));
  }
  if (batch.Busy()) form.LeaveBusyState();
}
