// The Windows side of FormToolz: line drawing on a device context, the DPI a
// window is laid out for, and the message filter that the pump shares with the
// program's message loop.
#pragma once

#include "platform/WinApi_win.h"

#include "app/FormToolz.h"

// The DPI of the monitor the window is on (Windows 10 1607 and later), else
// the DPI of the screen.
UINT WindowDpi(HWND window);
// Per-monitor awareness of the first kind (Windows 8.1, early 10) scales a
// window's caption and menu only when asked at WM_NCCREATE; the second kind
// does it by itself, and earlier systems have nothing to ask.
void ScaleNonClientArea(HWND window);

// Colours resolved through GetSysColor.
TColor LightenColor(TColor color, int amount);
TColor DarkenColor(TColor color, int amount);

// A dark line from (x1, y1) to (x2, y2) and a light one beside it: one pixel
// below when horizontal, else one pixel to the right. End points are not
// painted (LineTo).
void DrawLinePair(HDC dc, int x1, int y1, int x2, int y2, bool horizontal, TColor light,
                  TColor dark);
// The pair in colours derived from the window colour by amount.
void DrawEtchedLine(HDC dc, TColor windowColor, int x1, int y1, int x2, int y2, bool horizontal,
                    int amount);

// Gives the program a first look at each message that PumpMessages or the
// message loop takes from the queue (keyboard accelerators, dialog keys);
// true means handled, so the message is not dispatched.
using TMessageFilter = bool (*)(MSG& message);
void SetMessageFilter(TMessageFilter filter);
// Translates and dispatches one message unless the filter handles it.
void DispatchWithFilter(MSG& message);
