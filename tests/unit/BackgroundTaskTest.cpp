// Work on a thread of its own: what it throws reaches the one who waits, and
// how far it is can be read while it runs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/BackgroundTask.h"

namespace {

TEST(BackgroundTask, WhatTheWorkThrowsComesOutOfWaitAndNotOfJoin) {
  {
    TBackgroundTask task([](TProgress&) { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(
        {
          try {
            task.Wait();
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "disk gone");
            throw;
          }
        },
        std::runtime_error);
    EXPECT_TRUE(task.Done());
  }
  TBackgroundTask dropped([](TProgress&) { throw std::runtime_error("ignored"); });
  dropped.Join();
  EXPECT_TRUE(dropped.Done());
}

TEST(BackgroundTask, PercentAndDoneAreSeenWhileTheWorkRuns) {
  std::atomic<bool> release{false};
  TBackgroundTask task([&release](TProgress& progress) {
    progress.Report(40, 0);
    while (!release) std::this_thread::yield();
  });
  while (task.Percent() != 40) std::this_thread::yield();
  EXPECT_FALSE(task.Done());
  release = true;
  task.Wait();
  EXPECT_TRUE(task.Done());
  EXPECT_EQ(task.Percent(), 40);
}

}  // namespace
