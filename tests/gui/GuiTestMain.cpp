// The window's tests as one program under wine64:
//   gui_tests [GoogleTest options] SEALWRIGHT_EXE WORK_FOLDER
// both as Windows paths; drive D: of the prefix must be a folder of its own
// (tests/gui/run-gui-tests.sh prepares the prefix and the display).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <exception>

#include "GuiTest.h"
#include "Utf8.h"

namespace {

// Coordinates and pixels are then the same for this process as for the
// program under test, whatever DPI each started at.
void BecomeDpiAware() {
  using TSetContext = BOOL(WINAPI*)(HANDLE);
  const HMODULE user = GetModuleHandleW(L"user32.dll");
  const auto setContext = reinterpret_cast<TSetContext>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (!setContext || !setContext(reinterpret_cast<HANDLE>(LONG_PTR(-4)))) SetProcessDPIAware();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fputs("usage: gui_tests [GoogleTest options] SEALWRIGHT_EXE WORK_FOLDER\n", stderr);
    return 2;
  }
  BecomeDpiAware();
  GuiPaths().SourceProgram = argv[1];
  GuiPaths().Work = argv[2];
  try {
    PrepareGuiRun();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gui_tests: %s\n", error.what());
    return 1;
  }
  return RUN_ALL_TESTS();
}
