// The command-line tool as a function of its arguments and streams, so tests
// can run it in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/CliSupport.h"

// args excludes the program name; all texts are UTF-8. Returns a TExitStatus.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err);

// Sets the language of the messages from the switches among args (--swedish,
// --english, /SWEDISH, /ENGLISH: anywhere before "--", the first one decides)
// or else from the system; returns the other arguments. `taken` gets the
// switches as they were written.
std::vector<std::string> TakeLanguageSwitches(const std::vector<std::string>& args,
                                              std::vector<std::string>* taken = nullptr);
