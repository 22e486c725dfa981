#include "platform/WinApi_win.h"

#include "cli/Interrupt.h"
#include "cli/StopRequest.h"

namespace {

// Set once the tool is done with the user's files (manual reset: it stays set).
// Never closed: a handler thread may still wait on it while the process ends.
HANDLE g_workDone = nullptr;
// Windows ends a process about 5 s after a close event whatever its handler
// does; the command gets most of that to finish its step.
constexpr DWORD kGraceMilliseconds = 4000;

// Runs on a thread of its own that Windows starts for each event.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: RequestStop(); return TRUE;
    // The process ends when this returns. Logoff and shutdown reach a console
    // handler only in a process that has not loaded user32; handling them costs
    // nothing either way.
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RequestStop();
      if (g_workDone != nullptr) WaitForSingleObject(g_workDone, kGraceMilliseconds);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void InstallStopHandlers() {
  g_workDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void NotifyStopHandled() {
  if (g_workDone != nullptr) SetEvent(g_workDone);
}
