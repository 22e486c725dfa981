#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "cli/StopRequest.h"
#include "cli/Terminal.h"

namespace {

// How long a stop request that arrives just before a wait may go unseen: too
// short for a person to notice, long enough to cost nothing.
constexpr int kPollMilliseconds = 100;

// One line from the terminal. A byte at a time, so nothing beyond the line is
// taken from whoever reads standard input next. False at the end of the input,
// on an error, and as soon as a stop is requested.
bool ReadTerminalLine(std::string& line) {
  line.clear();
  for (;;) {
    if (StopRequested()) return false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char ch;
    const ssize_t count = read(STDIN_FILENO, &ch, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    if (ch == '\n') return true;
    line += ch;
  }
}

// Waiting for pending output to drain, tcsetattr can be interrupted by a second
// Ctrl+C; the terminal must still get its echo back.
void SetTerminalMode(const termios& mode) {
  while (tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool StdinIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}
bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool ReadHiddenLine(const std::string& prompt, std::string& line) {
  if (!StdinIsTerminal()) return false;
  std::cerr << prompt << std::flush;
  termios saved{};
  const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (canHide) {
    termios hidden = saved;
    hidden.c_lflag &= tcflag_t(~ECHO);
    SetTerminalMode(hidden);
  }
  const bool ok = ReadTerminalLine(line);
  if (canHide) SetTerminalMode(saved);
  std::cerr << "\n";
  return ok;
}

void PrepareConsole() {}
