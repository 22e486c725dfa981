// The burst of processes that Explorer starts for one selection (Handover.h),
// through objects named for the user within the session: a lock and a small
// shared record of the burst's leader (its process, start time and window).
#pragma once

#include "platform/WinApi_win.h"

#include <vector>

#include "base/Types.h"

// The private tag of the WM_COPYDATA that carries the files.
constexpr ULONG_PTR HandoverTag = 0x53574846;  // "SWHF"

class TBurst {
 public:
  // started: when this process was made (Handover.h). A process that names
  // no file takes no part: it neither leads nor follows.
  TBurst(uint32_t started, bool namesFiles);
  ~TBurst();
  TBurst(const TBurst&) = delete;
  TBurst& operator=(const TBurst&) = delete;

  // A leader started a moment ago: this process's files are for its window.
  bool Follows() const { return follows_; }
  // Sends the files to the leader's window, waiting for it to show; true
  // when the leader took them. Otherwise this process opens its own window.
  [[nodiscard]] bool HandOver(const std::vector<TText>& files);
  // The leader's window, where the followers send their files.
  void Publish(HWND window);

 private:
  struct TRecord;
  // Runs `change` on the shared record while the lock is held; false when
  // the lock or the record is not to be had.
  template <typename TChange>
  bool WithRecord(TChange change);

  uint32_t started_;
  HANDLE lock_ = nullptr;
  HANDLE mapping_ = nullptr;
  TRecord* record_ = nullptr;
  bool leads_ = false;
  bool follows_ = false;
};
