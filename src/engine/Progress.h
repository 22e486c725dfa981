// How the engine and the file digest tell their caller how far they are.
#pragma once

#include <atomic>

// Kinds of work a progress report belongs to; the overwrite pass of a destroyed
// original is the commands' own.
enum TProgressKind : int {
  ProgressDigest = 0,
  ProgressEncrypt = 1,
  ProgressDecrypt = 2,
  ProgressOverwrite = 3,
};

// Receives percentages (0..100); whoever shows them (a window, a terminal)
// decides what to do with them. A null pointer means no reporting.
class TProgress {
 public:
  virtual ~TProgress() = default;
  virtual void Report(int percent, int kind) = 0;
};

// Keeps the last percentage reported on one thread for others to read.
class TPercentKept final : public TProgress {
 public:
  explicit TPercentKept(std::atomic<int>& percent) : percent_(percent) {}
  void Report(int percent, int) override { percent_.store(percent, std::memory_order_relaxed); }

 private:
  std::atomic<int>& percent_;
};
