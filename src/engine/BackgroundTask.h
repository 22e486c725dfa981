// Work on a thread of its own beside the command's: the digest of the plain
// file, the read-back check, the check block, the key. What the work throws is
// kept for whoever waits for it, and anyone may ask how far it is and whether
// it has ended.
//
// Where the system gives no thread, the constructor throws std::system_error
// and nothing was started: the command fails with its ordinary message, before
// anything of the user's was changed. That is the one rule for a machine
// without a thread to spare.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "engine/Progress.h"

// How many background tasks have ended in this process so far; a waiter takes
// it before it looks at its own tasks, so that an end between the look and the
// wait is not missed.
[[nodiscard]] uint64_t BackgroundTasksEnded();
// Waits until a task ends after `seen` (BackgroundTasksEnded), or `most` passes.
void WaitForTaskEnd(uint64_t seen, std::chrono::milliseconds most);

class TBackgroundTask {
 public:
  // Starts `work` at once; it reports its percentage on the progress given.
  explicit TBackgroundTask(std::function<void(TProgress& progress)> work);
  // Waits for the work: an owner that must not wait long stops it first.
  ~TBackgroundTask();
  TBackgroundTask(const TBackgroundTask&) = delete;
  TBackgroundTask& operator=(const TBackgroundTask&) = delete;

  // From any thread.
  bool Done() const { return done_.load(std::memory_order_acquire); }
  int Percent() const { return percent_.load(std::memory_order_relaxed); }
  // Waits for the end; throws what the work threw.
  void Wait();
  // Waits for the end and drops what the work threw: the way out of a failure.
  void Join();

 private:
  void Run();

  std::function<void(TProgress&)> work_;
  std::atomic<int> percent_{0};
  std::atomic<bool> done_{false};
  std::exception_ptr error_;
  std::thread thread_;  // last: started once everything above is there
};
