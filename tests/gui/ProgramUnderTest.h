// The program under test as a process: started in a locale of the test's
// choosing, found by its main window, waited for, closed or killed.
//
// Wine takes a process's locale from its Unix environment (LC_ALL), which a
// Wine program inherits from its parent whatever environment block
// CreateProcessW is given. So the program is started through a shell that
// becomes the Wine loader, both ELF files, which get their Unix environment
// from the block; the process handle comes from the window once it shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TStart {
  std::wstring Program;                // the .exe, a Windows path
  std::wstring Folder;                 // its current folder
  std::string Locale;                  // LC_ALL, e.g. "sv_SE.UTF-8"
  std::vector<std::string> Arguments;  // after the program's path
  std::wstring Log;                    // its output and Wine's messages go here
};

class TProgramUnderTest {
 public:
  TProgramUnderTest() = default;
  ~TProgramUnderTest();
  TProgramUnderTest(const TProgramUnderTest&) = delete;
  TProgramUnderTest& operator=(const TProgramUnderTest&) = delete;

  // Starts the program and waits until its window shows and it waits for
  // input (it takes a file named on its command line after it shows). Throws
  // when a window of the class is there before, or none comes in time.
  void Start(const TStart& start, const std::wstring& windowClass, DWORD timeoutMs);
  // Starts another process of the program without waiting for anything; it
  // is not this object's to wait for or to end.
  static void Launch(const TStart& start);
  // Takes the program whose window of the class shows within the time, as
  // Start does after its start.
  void Attach(const std::wstring& windowClass, DWORD timeoutMs);
  // The visible top-level windows of the class, of any process.
  static std::vector<HWND> Windows(const std::wstring& windowClass);

  bool Running() const { return process_ != nullptr; }
  HWND Window() const { return window_; }
  // Whether it ended within the time; its exit code then.
  bool WaitExit(DWORD timeoutMs);
  DWORD ExitCode();
  // Keeps it to the first `count` processors from now on, as a machine of
  // that many would run it; false when the system refused.
  bool KeepToProcessors(unsigned count);
  // Ends it at once, as a kill -9 would: nothing of its own runs.
  void Kill();
  // Forgets an ended program.
  void Release();

 private:
  HWND window_ = nullptr;
  HANDLE process_ = nullptr;
};
