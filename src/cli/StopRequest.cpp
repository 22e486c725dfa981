#include "cli/StopRequest.h"

#include <atomic>

namespace {

// A signal handler may only touch a lock-free atomic.
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the stop flag must be lock-free");
std::atomic<bool> g_stopRequested{false};

}  // namespace

void RequestStop() {
  g_stopRequested.store(true);
}

bool StopRequested() {
  return g_stopRequested.load();
}

void ForgetStopRequest() {
  g_stopRequested.store(false);
}
