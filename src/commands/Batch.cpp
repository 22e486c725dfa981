#include "commands/Batch.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Language.h"

namespace {

TCommandOutcome RunOne(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                       const TCommandRequest& request) {
  try {
    switch (kind) {
      case TCommandKind::Encrypt: return EncryptCommand(ui, fs, request);
      case TCommandKind::Decrypt: return DecryptCommand(ui, fs, request);
      case TCommandKind::Verify: return VerifyCommand(ui, fs, request);
    }
  } catch (const std::exception& error) {
    // The commands catch what their work throws; what is left (no memory for a
    // name, say) came before they touched anything.
    ui.ErrorBox(PickText(u"Ett fel uppstod. Filen är oförändrad.",
                         u"An error occurred. The file is unchanged."),
                error.what());
  }
  return TCommandOutcome::Failed;
}

class TBatchRun {
 public:
  TBatchRun(TCommandKind kind, std::vector<TCommandRequest>& requests, TBatchUi& ui,
            TFileSystem& fs)
      : kind_(kind), requests_(requests), ui_(ui), fs_(fs) {
    result_.Outcomes.assign(requests.size(), TCommandOutcome::NotStarted);
  }

  // Runs files from `next_` up to `last` (exclusive) on this thread until they
  // are all begun or a stop was asked for.
  void Work(std::size_t last) {
    for (;;) {
      std::size_t index;
      TCommandUi* fileUi;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (next_ >= last || ui_.StopRequested() || RanOutOfOpenFiles()) return;
        index = next_++;
        fileUi = &ui_.BeginFile(index);
      }
      const TCommandOutcome outcome = RunOne(kind_, *fileUi, fs_, requests_[index]);
      const std::lock_guard<std::mutex> lock(mutex_);
      result_.Outcomes[index] = outcome;
      ui_.EndFile(index, outcome);
    }
  }

  // Runs the files up to `last` on `parallel` threads, this one among them.
  void WorkOnThreads(std::size_t last, unsigned parallel) {
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < parallel && next_ + i < last; ++i) {
      try {
        helpers.emplace_back([this, last] { Work(last); });
      } catch (const std::system_error&) {
        break;  // no further thread: the files run on fewer
      }
    }
    Work(last);
    for (auto& helper : helpers) helper.join();
  }

  std::size_t Next() const { return next_; }
  TCommandOutcome Outcome(std::size_t index) const { return result_.Outcomes[index]; }

  // Files not begun were stopped, unless the batch ends at a rejected file.
  TBatchResult Finish(int derivations, bool atRejectedFile = false) {
    if (atRejectedFile)
      result_.End = TBatchEnd::FirstRejected;
    else if (next_ < requests_.size())
      result_.End = RanOutOfOpenFiles() ? TBatchEnd::OutOfOpenFiles : TBatchEnd::Stopped;
    result_.KeyDerivations = derivations;
    return result_;
  }

 private:
  TBatchResult result_;
  TCommandKind kind_;
  std::vector<TCommandRequest>& requests_;
  TBatchUi& ui_;
  TFileSystem& fs_;
  std::mutex mutex_;
  std::size_t next_ = 0;
};

}  // namespace

TBatchResult RunBatch(TCommandKind kind, std::vector<TCommandRequest>& requests, TBatchUi& ui,
                      TFileSystem& fs, unsigned parallel) {
  ForgetOutOfOpenFiles();
  TSharedKey key;
  for (auto& request : requests) request.SharedKey = &key;
  // No request keeps a pointer to the key once it is wiped.
  struct TForget {
    std::vector<TCommandRequest>& Requests;
    ~TForget() {
      for (auto& request : Requests) request.SharedKey = nullptr;
    }
  } forget{requests};
  TBatchRun run(kind, requests, ui, fs);
  if (kind != TCommandKind::Encrypt) {
    // Files run one by one until one has been checked: a right password and
    // setting open it, a wrong one leaves every later file unread.
    while (run.Next() < requests.size()) {
      const std::size_t index = run.Next();
      run.Work(index + 1);
      if (run.Next() == index) break;  // stopped
      const TCommandOutcome outcome = run.Outcome(index);
      if (outcome == TCommandOutcome::Rejected) return run.Finish(key.Derivations(), true);
      if (outcome == TCommandOutcome::Done) break;
    }
  }
  run.WorkOnThreads(requests.size(), parallel < 1 ? 1 : parallel);
  return run.Finish(key.Derivations());
}
