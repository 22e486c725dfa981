// The few terminal facts the tool needs (Terminal_posix.cpp, Terminal_win.cpp).
#pragma once

#include <string>

bool StdinIsTerminal();
bool StderrIsTerminal();
// Shows the prompt on standard error and reads one line from the terminal with
// echo switched off, and on again before it returns. False when there is no
// terminal, the input ended or a stop was requested (cli/StopRequest.h).
[[nodiscard]] bool ReadHiddenLine(const std::string& prompt, std::string& line);
// Makes the standard streams that are a console speak to it in UTF-16
// (ConsoleStreams_win.cpp), so every language shows right whatever its code
// page; nothing elsewhere, where terminals take the UTF-8 as it is.
void PrepareConsole();
