// Entry point of the command-line tool: arguments arrive as UTF-8 on every system.
#include <iostream>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/Interrupt.h"
#include "cli/Terminal.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  InstallStopHandlers();
  PrepareConsole();
  std::vector<std::string> args;
  int status = ExitSuccess;
  for (int i = 1; i < argc && status == ExitSuccess; ++i) {
    const TText arg = reinterpret_cast<const char16_t*>(argv[i]);
    args.push_back(Utf8FromText(arg));
    // An unpaired surrogate cannot travel as UTF-8; turned into U+FFFD, the name
    // could lead to another file.
    if (TextFromUtf8(args.back()) != arg)
      status = Fail(std::cerr, ExitUsage,
                    "the name '" + args.back() +
                        "' holds a character that is not valid UTF-16, so sealwright cannot "
                        "name that file exactly",
                    "nothing was changed", "rename the file, then run the command again");
  }
  if (status == ExitSuccess) status = RunCli(args, std::cin, std::cout, std::cerr);
  NotifyStopHandled();
  return status;
}
#else
int main(int argc, char** argv) {
  InstallStopHandlers();
  const int status =
      RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
  NotifyStopHandled();
  return status;
}
#endif
