// Entry point of the Windows program: the language from the command line and
// the locale, the main window, and the message loop until it is closed.
#include "platform/WinApi_win.h"

// These need <windows.h> first.
#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "app/FormToolz_win.h"
#include "app/Handover_win.h"
#include "app/MainWindow_win.h"
#include "app/WindowLogic.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Language.h"
#include "platform/WinOwners_win.h"

namespace {

TfrmMain* g_form = nullptr;

bool PreTranslateForForm(MSG& message) {
  return g_form && g_form->PreTranslate(message);
}

// The arguments after the program path, split as the system splits them.
std::vector<TText> CommandLineArguments() {
  std::vector<TText> arguments;
  int count = 0;
  const TLocalMemory<wchar_t**> list(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!list) return arguments;
  for (int i = 1; i < count; ++i)
    arguments.emplace_back(reinterpret_cast<const char16_t*>(list.Get()[i]));
  return arguments;
}

// When the system made this process, in milliseconds of the system clock:
// Explorer starts the processes of a selection within a moment, however long
// each then takes to load.
uint32_t ProcessStartMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
    GetSystemTimeAsFileTime(&created);
  const uint64_t hundredNs = uint64_t(created.dwHighDateTime) << 32 | created.dwLowDateTime;
  return uint32_t(hundredNs / 10000);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  const uint32_t started = ProcessStartMs();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  // Each file is worked on by its long name, here and in the window a
  // selection is handed to: a short one would become the result's name.
  std::vector<TText> arguments = CommandLineArguments();
  for (TText& argument : arguments) argument = WithLongNames(argument);
  SetLanguageArguments(arguments);
  SetLanguageLocaleId(PlatformLocaleId());

  // One of the processes Explorer started for a selection: its files go to
  // the window of the first, and it ends.
  const std::vector<TText> files = CommandLineFiles(
      arguments, [](const TText& name) { return SystemFileSystem().FileExists(name); });
  TBurst burst(started, !files.empty());
  if (burst.Follows() && burst.HandOver(files)) return 0;

  TfrmMain form(instance, arguments, started);
  g_form = &form;
  SetMessageFilter(PreTranslateForForm);
  if (!form.Create(showCommand)) return 1;
  burst.Publish(form.Handle());

  MSG message;
  int result;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) DispatchWithFilter(message);
  SetMessageFilter(nullptr);
  g_form = nullptr;
  return result == 0 ? int(message.wParam) : 1;
}
