#include "WinEventRecorder.h"

#include <stdexcept>

#include "Utf8.h"

namespace {

// The callback has no context argument; one recorder at a time is enough.
TWinEventRecorder* g_recorder = nullptr;

// Without a message to the window: the program may be busy, and an answer
// that came later could be the next text.
std::string WindowText(HWND window) {
  wchar_t text[512] = L"";
  const int length = InternalGetWindowText(window, text, 512);
  return Utf8(std::wstring(text, size_t(length > 0 ? length : 0)));
}

}  // namespace

TWinEventRecorder::TWinEventRecorder(DWORD processId, DWORD first, DWORD last) {
  if (g_recorder) throw std::logic_error("one event recorder at a time");
  g_recorder = this;
  std::promise<DWORD> hooked;
  std::future<DWORD> threadId = hooked.get_future();
  thread_ = std::thread(&TWinEventRecorder::Run, this, processId, first, last, std::move(hooked));
  threadId_ = threadId.get();
  if (threadId_ == 0) {
    thread_.join();
    g_recorder = nullptr;
    throw std::runtime_error("SetWinEventHook failed");
  }
}

TWinEventRecorder::~TWinEventRecorder() {
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  thread_.join();
  g_recorder = nullptr;
}

std::vector<TWinEvent> TWinEventRecorder::Events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

// Out-of-context events come as messages to the thread that set the hook.
void TWinEventRecorder::Run(DWORD processId, DWORD first, DWORD last, std::promise<DWORD> hooked) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue, for WM_QUIT
  const HWINEVENTHOOK hook =
      SetWinEventHook(first, last, nullptr, Callback, processId, 0, WINEVENT_OUTOFCONTEXT);
  hooked.set_value(hook ? GetCurrentThreadId() : 0);
  if (!hook) return;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  UnhookWinEvent(hook);
}

void CALLBACK TWinEventRecorder::Callback(HWINEVENTHOOK, DWORD event, HWND window, LONG object,
                                          LONG child, DWORD, DWORD) {
  TWinEventRecorder* recorder = g_recorder;
  if (!recorder || !window) return;
  TWinEvent recorded{event, GetDlgCtrlID(window), object,
                     child, WindowText(window),   GetTickCount64()};
  std::lock_guard<std::mutex> lock(recorder->mutex_);
  recorder->events_.push_back(std::move(recorded));
}
