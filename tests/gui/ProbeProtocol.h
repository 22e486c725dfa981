// What the test program and gui_probe.dll, loaded into the program under
// test, say to each other: the registered message that carries a query, the
// queries, and the tag of the WM_COPYDATA answer.
#pragma once

#include <windows.h>

inline const wchar_t kProbeMessageName[] = L"Sealwright.GuiProbe";
inline const ULONG_PTR kReplyTag = 0x53575052;  // "SWPR"

// The file to drop, and the new DPI of kQueryDpiChanged, are the text of the
// asking window.
enum TQuery {
  kQueryMenu = 1,
  kQueryFont = 2,
  kQueryDrop = 3,
  kQueryBoxIcon = 4,
  kQueryExtent = 5,
  kQueryDpiChanged = 6
};
