#include "engine/BackgroundTask.h"

#include <utility>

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
    error_ = std::current_exception();
  }
  done_.store(true, std::memory_order_release);
}

void TBackgroundTask::Join() {
  if (thread_.joinable()) thread_.join();
}

void TBackgroundTask::Wait() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
}
