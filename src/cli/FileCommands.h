// encrypt, decrypt, verify and info: the commands of the window, run from a terminal.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

[[nodiscard]] int RunEncryptCli(const std::vector<std::string>& args, std::istream& in,
                                std::ostream& out, std::ostream& err);
[[nodiscard]] int RunDecryptCli(const std::vector<std::string>& args, std::istream& in,
                                std::ostream& out, std::ostream& err);
[[nodiscard]] int RunVerifyCli(const std::vector<std::string>& args, std::istream& in,
                               std::ostream& out, std::ostream& err);
[[nodiscard]] int RunInfoCli(const std::vector<std::string>& args, std::istream& in,
                             std::ostream& out, std::ostream& err);

// 0, or ExitUsage after a message when one of `words`, taken as an option,
// is also the name of something in the current folder: a file the shell put
// among the arguments ("encrypt *") would otherwise act as an option.
[[nodiscard]] int RefuseOptionsThatNameFiles(const std::vector<std::string>& words,
                                             std::ostream& err);
