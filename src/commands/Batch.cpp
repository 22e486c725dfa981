#include "commands/Batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "commands/CommandJob.h"
#include "commands/CommandKey.h"
#include "commands/FindSetting.h"
#include "platform/FileNames.h"
#include "platform/Language.h"
#include "platform/SystemFacts.h"
#include "platform/Toolz.h"

namespace {

// The work file's entry in its folder, in the one form for all spellings:
// the work file's name is made case-blind (WorkFileEntry), so "R.TMP" and
// "r.TMP" are one on the systems that fold case. Files in different folders
// may share it too: they then wait for each other, which costs time only.
TText WorkEntryKey(const TCommandRequest& request) {
  return UpperText(WorkFileOf(request).Name);
}

// Which file the name leads to now; none when it leads nowhere.
std::optional<TFileStamp> IdentityOf(TFileSystem& fs, const TText& name) {
  if (name.empty()) return std::nullopt;
  try {
    return fs.StampOf(name);
  } catch (const TFileError&) {
    return std::nullopt;
  }
}

// A file whose length no encryption gives was rejected without the key being
// tried on it: it says nothing of the password. Its length is looked at again
// here only to choose which file is checked first; nothing else hangs on it,
// so a file that changes meanwhile costs at worst a batch that stops early.
bool RejectedForItsLength(TFileSystem& fs, const TCommandRequest& request) {
  const std::optional<TFileStamp> stamp = IdentityOf(fs, request.FileName);
  return stamp && BodySizeRulesOutRequest(request, stamp->Size);
}

// The files from `first` on use the setting the user took for the batch, and
// offer none again.
void TakeSetting(std::vector<TCommandRequest>& requests, std::size_t first,
                 const TCipherItem& taken) {
  for (std::size_t i = first; i < requests.size(); ++i) {
    requests[i].CipherIndex = taken.Index;
    requests[i].OfferOtherSettings = false;
  }
}

class TBatchRun {
 public:
  TBatchRun(TCommandKind kind, std::vector<TCommandRequest>& requests, TBatchUi& ui,
            TFileSystem& fs)
      : kind_(kind), requests_(requests), ui_(ui), fs_(fs) {
    result_.Outcomes.assign(requests.size(), TCommandOutcome::NotStarted);
    begun_.assign(requests.size(), false);
    std::map<TText, std::size_t> groups;
    for (const TCommandRequest& request : requests)
      group_.push_back(groups.emplace(WorkEntryKey(request), groups.size()).first->second);
    busy_.assign(groups.size(), false);
  }

  // Runs files before `last` on this thread until they are all begun or a stop
  // was asked for; a file whose work file's name another file is using waits
  // until that one ends, and a later file goes first meanwhile.
  void Work(std::size_t last) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (next_ < begun_.size() && begun_[next_]) ++next_;
      if (next_ >= last || ui_.StopRequested() || RanOutOfOpenFiles()) return;
      std::size_t index = next_;
      while (index < last && (begun_[index] || busy_[group_[index]])) ++index;
      if (index == last) {
        ended_.wait(lock);
        continue;
      }
      begun_[index] = true;
      busy_[group_[index]] = true;
      TCommandUi& fileUi = ui_.BeginFile(index);
      lock.unlock();
      const TCommandOutcome outcome = RunCommand(kind_, fileUi, fs_, requests_[index]);
      lock.lock();
      result_.Outcomes[index] = outcome;
      ui_.EndFile(index, outcome);
      busy_[group_[index]] = false;
      ended_.notify_all();
    }
  }

  // Runs the files up to `last` on `parallel` threads, this one among them.
  void WorkOnThreads(std::size_t last, unsigned parallel) {
    // Read before the first helper starts: from then on the helpers move it.
    const std::size_t first = next_;
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < parallel && first + i < last; ++i) {
      try {
        helpers.emplace_back([this, last] { Work(last); });
      } catch (const std::system_error&) {
        break;  // no further thread: the files run on fewer
      }
    }
    Work(last);
    for (auto& helper : helpers) helper.join();
  }

  // The first file not begun (all files run one at a time until then).
  std::size_t Next() const { return next_; }
  TCommandOutcome Outcome(std::size_t index) const { return result_.Outcomes[index]; }

  // Files not begun were stopped, unless the batch ends at a rejected file.
  TBatchResult Finish(int derivations, bool atRejectedFile = false) {
    bool allBegun = true;
    for (const bool begun : begun_) allBegun = allBegun && begun;
    if (atRejectedFile)
      result_.End = TBatchEnd::FirstRejected;
    else if (!allBegun)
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
  std::condition_variable ended_;
  std::vector<bool> begun_;
  std::vector<std::size_t> group_;  // the files that share a work file's name, numbered
  std::vector<bool> busy_;          // by group: one of its files is running
  std::size_t next_ = 0;
};

}  // namespace

TBatchResult RunBatch(TCommandKind kind, std::vector<TCommandRequest>& requests, TBatchUi& ui,
                      TFileSystem& fs, unsigned parallel) {
  ForgetOutOfOpenFiles();
  TSharedKey key(kind == TCommandKind::Encrypt ? requests.size() : 0);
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
      if (const TCipherItem* taken = ui.SettingTaken()) TakeSetting(requests, index + 1, *taken);
      if (outcome == TCommandOutcome::Rejected && !RejectedForItsLength(fs, requests[index]))
        return run.Finish(key.Derivations(), true);
      if (outcome == TCommandOutcome::Done) break;
    }
    // A later file that does not open with the password and setting of one
    // that did is damaged or was made otherwise: it is reported, with nothing
    // offered.
    for (std::size_t i = run.Next(); i < requests.size(); ++i)
      requests[i].OfferOtherSettings = false;
  }
  run.WorkOnThreads(requests.size(), parallel < 1 ? 1 : parallel);
  return run.Finish(key.Derivations());
}

unsigned FilesAtOnce(unsigned processors, int64_t availableBytes) {
  unsigned files = processors;
  if (availableBytes < 0) {
    files = std::min(files, 2u);
  } else {
    const int64_t held = availableBytes / 2 / kBatchFileBytes;
    if (held < int64_t(files)) files = static_cast<unsigned>(held);
  }
  return files < 1 ? 1 : files;
}

unsigned FilesAtOnceHere() {
  return FilesAtOnce(UsableProcessors(), AvailableMemoryBytes());
}

namespace {

// The batch's side of one file: the file's ui is the front end's single one.
class TOneFileBatch : public TBatchUi {
 public:
  explicit TOneFileBatch(TCommandUi& ui) : ui_(ui) {}
  TCommandUi& BeginFile(std::size_t) override { return ui_; }
  void EndFile(std::size_t, TCommandOutcome) override {}
  bool StopRequested() override { return ui_.StopRequested(); }

 private:
  TCommandUi& ui_;
};

}  // namespace

TCommandOutcome RunOneFile(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                           const TCommandRequest& request) {
  std::vector<TCommandRequest> requests{request};
  TOneFileBatch batch(ui);
  return RunBatch(kind, requests, batch, fs, 1).Outcomes.front();
}

TBatchClash FindBatchClash(TFileSystem& fs, const std::vector<TCommandRequest>& requests) {
  std::vector<std::optional<TFileStamp>> inputs;
  for (const TCommandRequest& request : requests)
    inputs.push_back(IdentityOf(fs, request.FileName));
  const auto clash = [](TBatchClashKind kind, std::size_t first, std::size_t second) {
    TBatchClash found;
    found.Kind = kind;
    found.First = first;
    found.Second = second;
    return found;
  };
  std::map<TText, std::size_t> results;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      if (inputs[i] && inputs[j] && inputs[i]->IsSameFile(*inputs[j]))
        return clash(TBatchClashKind::NamedTwice, j, i);
    if (requests[i].OutputName.empty()) continue;
    const TPathParts result = SplitPath(requests[i].OutputName);
    const auto taken = results.emplace(result.Folder + NameKey(result.Name), i);
    if (!taken.second) return clash(TBatchClashKind::SameResult, taken.first->second, i);
  }
  // Each file's work file, where it exists already, against the inputs: a
  // command would take that input for what an earlier run left.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const TPathParts workFile = WorkFileOf(requests[i]);
    const std::optional<TFileStamp> work = IdentityOf(fs, workFile.Folder + workFile.Name);
    if (!work) continue;
    for (std::size_t j = 0; j < requests.size(); ++j)
      if (j != i && inputs[j] && work->IsSameFile(*inputs[j]))
        return clash(TBatchClashKind::WorkFileOfAnother, i, j);
  }
  return {};
}
