// The accessibility events that a program under test raises, as a screen
// reader receives them: out of context, on a thread of this process that
// waits for them, with the window's text at the moment each one arrived.
#pragma once

#include <windows.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TWinEvent {
  DWORD Event;  // EVENT_OBJECT_...
  int ControlId;
  LONG Object;  // OBJID_...
  LONG Child;
  std::string Text;
  ULONGLONG Tick;
};

class TWinEventRecorder {
 public:
  // The events from `first` to `last` of the process; throws when the hook
  // cannot be set.
  TWinEventRecorder(DWORD processId, DWORD first, DWORD last);
  ~TWinEventRecorder();
  TWinEventRecorder(const TWinEventRecorder&) = delete;
  TWinEventRecorder& operator=(const TWinEventRecorder&) = delete;

  // What came so far.
  std::vector<TWinEvent> Events();

 private:
  static void CALLBACK Callback(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                LONG child, DWORD thread, DWORD time);
  void Run(DWORD processId, DWORD first, DWORD last, std::promise<DWORD> hooked);

  std::mutex mutex_;
  std::vector<TWinEvent> events_;
  std::thread thread_;
  DWORD threadId_ = 0;
};
