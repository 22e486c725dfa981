/*
 * Runs a Windows program through a Unix shell and takes hold of it by its window. Start refuses a
 * window that is there already, launches the program and hands over to Attach, which polls for the
 * window, opens its process and waits until it answers messages. The process handle kept from then
 * on serves waiting, the exit code, the processor limit and killing, until Release closes it.
 * Launch and Windows are static and leave that state alone.
 */
#include "ProgramUnderTest.h"

#include <cstdlib>
#include <stdexcept>

#include "UnixCommands.h"
#include "Utf8.h"

namespace {

// The loader that runs a Windows program; the start script names it.
std::string WineLoader() {
  const char* loader = std::getenv("SW_WINE_LOADER");
  // An empty variable counts as unset.
  return loader && *loader ? loader : "/usr/lib/wine/wine64";
}

struct TWindowSearch {
  const std::wstring* Class;
  std::vector<HWND> Found;
};

// A named CALLBACK: 32-bit Windows calls it with stdcall, which a lambda cannot take.
BOOL CALLBACK CollectWindowOfClass(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TWindowSearch*>(data);
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  // Returning TRUE below keeps the enumeration going, so that every match is collected.
  if (*search->Class == name && IsWindowVisible(window)) search->Found.push_back(window);
  return TRUE;
}

HWND VisibleWindow(const std::wstring& windowClass) {
  const HWND window = FindWindowW(windowClass.c_str(), nullptr);
  return window && IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

TProgramUnderTest::~TProgramUnderTest() {
  Release();
}

void TProgramUnderTest::Start(const TStart& start, const std::wstring& windowClass,
                              DWORD timeoutMs) {
  Release();
  // A hidden window counts here too, unlike in VisibleWindow.
  if (FindWindowW(windowClass.c_str(), nullptr))
    throw std::runtime_error("a window of class " + Utf8(windowClass) + " is there already");
  Launch(start);
  Attach(windowClass, timeoutMs);
}

void TProgramUnderTest::Launch(const TStart& start) {
  // A shell sends the output to the log, then becomes the loader.
  const char* const logged = "exec \"$@\" >>\"$SW_LOG\" 2>&1";
  // The second "sh" becomes the script's $0, so "$@" begins with the loader, followed by the
  // program and its arguments. Passed this way, blanks and quotes in them need no escaping.
  std::vector<std::string> argv = {"/bin/sh", "-c",         logged,
                                   "sh",      WineLoader(), Utf8(start.Program)};
  argv.insert(argv.end(), start.Arguments.begin(), start.Arguments.end());
  StartUnix(argv, {"LC_ALL=" + start.Locale, "SW_LOG=" + UnixPath(start.Log)}, start.Folder);
}

std::vector<HWND> TProgramUnderTest::Windows(const std::wstring& windowClass) {
  TWindowSearch search{&windowClass, {}};
  EnumWindows(&CollectWindowOfClass, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

void TProgramUnderTest::Attach(const std::wstring& windowClass, DWORD timeoutMs) {
  Release();
  const DWORD begun = GetTickCount();
  // window_ stays null until a visible window turns up, also when the wait ends in the exception.
  while (!(window_ = VisibleWindow(windowClass))) {
    if (GetTickCount() - begun > timeoutMs)
      throw std::runtime_error("no window of class " + Utf8(windowClass) + " within " +
                               std::to_string(timeoutMs / 1000) + " s");
    Sleep(20);
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(window_, &processId);
  process_ = OpenProcess(
      SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION | PROCESS_TERMINATE, FALSE,
      processId);
  if (!process_) throw std::runtime_error("cannot open the program's process");
  const DWORD spent = GetTickCount() - begun;
  // The idle wait gets what the window left of the time: of 30000 ms with 12000 spent, 18000. Past
  // the limit it is 0, as the unsigned difference would wrap to a huge wait.
  const DWORD idle = WaitForInputIdle(process_, timeoutMs > spent ? timeoutMs - spent : 0);
  if (idle == WAIT_TIMEOUT) throw std::runtime_error("the program did not become idle");
  if (idle != 0)
    throw std::runtime_error("cannot wait for the program, error " +
                             std::to_string(GetLastError()));
  // Start-up serves no messages once it takes its file: a message sent now is
  // answered from the message loop.
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &ignored))
    throw std::runtime_error("the program does not answer after its start");
}

bool TProgramUnderTest::WaitExit(DWORD timeoutMs) {
  // With no process held there is nothing to wait for, which counts as ended.
  return !process_ || WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

DWORD TProgramUnderTest::ExitCode() {
  // STILL_ACTIVE is also the answer when no process is held.
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

bool TProgramUnderTest::KeepToProcessors(unsigned count) {
  // One bit per processor: a count of 4 gives 16 - 1 = 15, the lowest four bits. A shift by the
  // full width of the mask is undefined, so such counts take all bits.
  const DWORD_PTR mask =
      count >= sizeof(DWORD_PTR) * 8 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << count) - 1;
  return process_ && SetProcessAffinityMask(process_, mask);
}

void TProgramUnderTest::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 137);
  // TerminateProcess only starts the end, hence the wait. The handle stays open, so ExitCode can
  // still read the 137 until Release.
  WaitForSingleObject(process_, 10000);
}

// Closing the handle does not end the process. Harmless when nothing is held, so Start, Attach and
// the destructor call it unconditionally.
void TProgramUnderTest::Release() {
  if (process_) CloseHandle(process_);
  process_ = nullptr;
  window_ = nullptr;
}
