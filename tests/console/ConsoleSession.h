// Runs a program in a console of its own and reads back what its screen shows,
// as a user at a Windows console would see it. The console is a pseudo console
// (a conhost without a window), so this needs no display; the program runs in
// it through a second start of this test program (RunConsoleSession), since
// only a process started in a pseudo console can use its screen buffer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TConsoleRun {
  DWORD ExitCode = 0;
  // The console's output code page once the program has ended.
  UINT CodePageAfter = 0;
  // The screen's lines, top to bottom, without trailing spaces; a line that
  // the console wrapped at its width is joined again.
  std::vector<std::wstring> Screen;
};

// Runs commandLine in a new console whose input and output code page is
// codePage, with typed in its input as keys the user typed ("\n" is Enter).
// Throws std::runtime_error when the console or the program cannot be had.
TConsoleRun RunInConsole(const std::wstring& commandLine, UINT codePage, const std::wstring& typed);

// Runs commandLine with the given standard input and output (standard error
// too) and waits for it; kFailedRun when it cannot start or takes more than a
// minute.
constexpr DWORD kFailedRun = 0xDEAD;
DWORD RunWithHandles(std::wstring commandLine, HANDLE input, HANDLE output, DWORD creationFlags);

// The second start's side: "kSessionSwitch WORK_FOLDER CODE_PAGE", the folder
// holding what RunInConsole wrote there. Returns the exit status.
extern const wchar_t kSessionSwitch[];
int RunConsoleSession(int argc, wchar_t** argv);
