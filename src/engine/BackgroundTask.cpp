/*
 * Runs a function on its own thread and publishes its end twice: in the task's flag, and in a
 * process-wide count that wakes threads waiting on several tasks at once. A waiter takes
 * BackgroundTasksEnded, looks at its tasks, then passes that count to WaitForTaskEnd.
 */
#include "engine/BackgroundTask.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

// One signal for every task: waiters are few (a thread per file in hand), and
// each looks at its own tasks when it wakes.
std::mutex g_endedMutex;
std::condition_variable g_endedSignal;
uint64_t g_ended = 0;

void SignalTaskEnd() {
  {
    const std::lock_guard<std::mutex> lock(g_endedMutex);
    ++g_ended;
  }
  g_endedSignal.notify_all();
}

}  // namespace

uint64_t BackgroundTasksEnded() {
  const std::lock_guard<std::mutex> lock(g_endedMutex);
  return g_ended;
}

void WaitForTaskEnd(uint64_t seen, std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> lock(g_endedMutex);
  g_endedSignal.wait_for(lock, most, [seen] { return g_ended != seen; });
}

TBackgroundTask::TBackgroundTask(std::function<void(TProgress& progress)> work)
    : work_(std::move(work)), thread_(&TBackgroundTask::Run, this) {}

TBackgroundTask::~TBackgroundTask() {
  if (thread_.joinable()) thread_.join();
}

void TBackgroundTask::Run() {
  TPercentKept progress(percent_);
  try {
    work_(progress);
  } catch (...) {
    // An exception that left the thread's function would end the process; kept here, it reaches
    // the caller of Wait.
    error_ = std::current_exception();
  }
  // The flag goes up before the signal, so a waiter woken by the count finds Done already true.
  done_.store(true, std::memory_order_release);
  SignalTaskEnd();
}

void TBackgroundTask::Join() {
  if (thread_.joinable()) thread_.join();
}

void TBackgroundTask::Wait() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
}
