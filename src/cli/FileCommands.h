// encrypt, decrypt, verify and info: the commands of the window, run from a terminal.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands/Commands.h"

// encrypt, decrypt or verify FILE... with the arguments after the command's name.
[[nodiscard]] int RunFileCommand(TCommandKind kind, const std::vector<std::string>& args,
                                 std::istream& in, std::ostream& out, std::ostream& err);
[[nodiscard]] int RunInfoCli(const std::vector<std::string>& args, std::istream& in,
                             std::ostream& out, std::ostream& err);

// 0, or ExitUsage after a message when one of `words`, taken as an option,
// is also the name of something in the current folder: a file the shell put
// among the arguments ("encrypt *") would otherwise act as an option.
[[nodiscard]] int RefuseOptionsThatNameFiles(const std::vector<std::string>& words,
                                             std::ostream& err);
