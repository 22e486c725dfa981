/*
 * Asks the C runtime whether standard input and the error stream are terminals, and reads a hidden
 * line by turning the console's echo off, taking one UTF-16 unit at a time and putting the saved
 * mode back at the end.
 */
#include "platform/WinApi_win.h"

// These need <windows.h> first.
#include <io.h>

#include <cstdio>
#include <iostream>

#include "base/Utf8.h"
#include "cli/ConsoleRead_win.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"

bool StdinIsTerminal() {
  return _isatty(_fileno(stdin)) != 0;
}
bool StderrIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

bool ReadHiddenLine(const std::string& prompt, std::string& line) {
  if (!StdinIsTerminal()) return false;
  std::cerr << prompt << std::flush;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  const bool canHide = GetConsoleMode(input, &saved) != 0;
  if (canHide) SetConsoleMode(input, saved & ~DWORD(ENABLE_ECHO_INPUT));
  // Read UTF-16 from the console so any character the user types arrives intact.
  std::u16string text;
  bool ok = false;
  while (!StopRequested()) {
    wchar_t ch;
    DWORD count = 0;
    SetLastError(ERROR_SUCCESS);
    // A failed or empty read leaves ok false, yet what was typed until then is still handed back.
    if (!ReadConsoleW(input, &ch, 1, &count, nullptr) || count == 0) {
      AwaitStopAfterAbortedRead();
      break;
    }
    if (ch == L'\n') {
      ok = true;
      break;
    }
    // Enter arrives as a carriage return and a newline: only the newline ends the line.
    if (ch != L'\r') text += char16_t(ch);
  }
  if (canHide) SetConsoleMode(input, saved);
  std::cerr << "\n";
  line = Utf8FromText(text);
  return ok;
}
