// The tool in a Windows console, as one program under wine64:
//   console_tests [GoogleTest options] SEALWRIGHT_EXE
// It also serves as the process that runs the tool inside each console
// (ConsoleSession.h).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "ConsoleSession.h"
#include "ConsoleTest.h"

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == kSessionSwitch) return RunConsoleSession(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fputs("usage: console_tests [GoogleTest options] SEALWRIGHT_EXE\n", stderr);
    return 2;
  }
  ToolUnderTest() = argv[1];
  return RUN_ALL_TESTS();
}
