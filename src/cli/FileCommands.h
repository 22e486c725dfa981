// encrypt, decrypt, verify and info: the commands of the window, run from a terminal.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunEncryptCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);
int RunDecryptCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);
int RunVerifyCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);
int RunInfoCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);
