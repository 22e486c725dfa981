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
