// Entry point of the command-line tool: arguments arrive as UTF-8 on every system.
#include <iostream>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/Interrupt.h"
#include "cli/StandardStreams.h"
#include "cli/Terminal.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  InstallStopHandlers();
  PrepareConsole();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(Utf8FromText(reinterpret_cast<const char16_t*>(argv[i])));
  // The refusal below speaks the language the run would have spoken.
  TakeLanguageSwitches(args);
  int status = ExitSuccess;
  for (int i = 1; i < argc && status == ExitSuccess; ++i) {
    const TText arg = reinterpret_cast<const char16_t*>(argv[i]);
    const std::string& utf8 = args[std::size_t(i - 1)];
    // An unpaired surrogate cannot travel as UTF-8; turned into U+FFFD, the name
    // could lead to another file.
    if (TextFromUtf8(utf8) != arg)
      status = Fail(std::cerr, ExitUsage,
                    PickUtf8(u"namnet " + Quoted(arg) +
                                 u" innehåller ett tecken som inte är giltig UTF-16, så "
                                 u"sealwright kan inte ange den filen exakt",
                             u"the name " + Quoted(arg) +
                                 u" holds a character that is not valid UTF-16, so sealwright "
                                 u"cannot name that file exactly"),
                    NothingWasChanged(),
                    PickUtf8(u"byt namn på filen och kör sedan kommandot igen",
                             u"rename the file, then run the command again"));
  }
  if (status == ExitSuccess) status = RunCli(args, std::cin, std::cout, std::cerr);
  NotifyStopHandled();
  return status;
}
#else
int main(int argc, char** argv) {
  KeepStandardNumbersTaken();
  InstallStopHandlers();
  const int status =
      RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
  NotifyStopHandled();
  return status;
}
#endif
