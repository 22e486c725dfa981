// Entry point of the command-line tool: arguments arrive as UTF-8 on every system.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/Terminal.h"
#include "util/Utf8.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(Utf8FromText(reinterpret_cast<const char16_t*>(argv[i])));
  PrepareConsole();
  return RunCli(args, std::cin, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
  return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
#endif
