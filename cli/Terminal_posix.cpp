/*
 * Reads a line from the terminal with echo switched off, and tells whether standard input and
 * standard error are terminals.
 */
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "cli/Terminal.h"

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool ReadHiddenLine(const std::string& prompt, std::string& line) {
  if (!StdinIsTerminal()) return false;
  std::cerr << prompt << std::flush;
  termios saved{};
  const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (canHide) {
    termios hidden = saved;
    hidden.c_lflag &= tcflag_t(~ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
  }
  const bool ok = bool(std::getline(std::cin, line));
  if (canHide) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // With echo off the user's Enter does not move the cursor, so the line is ended here.
  std::cerr << "\n";
  return ok;
}

void PrepareConsole() {}
