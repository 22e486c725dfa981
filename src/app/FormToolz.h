// Helpers for the main window: colour arithmetic for the engraved separator
// lines, the message pump and the application-wide busy cursor. The drawing
// helpers that need a device context are in FormToolz_win.h.
#pragma once

#include <cstdint>

// A colour as the window keeps it: 0x00BBGGRR (red in the low byte), or, with
// the high bit set, a system colour whose low byte is a GetSysColor index.
using TColor = uint32_t;

constexpr TColor SystemColorFlag = 0x80000000u;
constexpr TColor SystemColor(int index) {
  return SystemColorFlag | uint32_t(index & 0xFF);
}
constexpr TColor RgbColor(int red, int green, int blue) {
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

// Supplies the RGB value of a system colour index (GetSysColor on Windows).
using TSysColorSource = uint32_t (*)(int index);

// A system colour becomes its current RGB value; an RGB colour stays as it is.
TColor ResolveColor(TColor color, TSysColorSource sysColor);
// Adds (or subtracts) amount to each channel of the resolved colour, each
// limited to 0..255.
TColor LightenColor(TColor color, int amount, TSysColorSource sysColor);
TColor DarkenColor(TColor color, int amount, TSysColorSource sysColor);

// Processes every message waiting in this thread's queue and returns as soon as
// the queue is empty; never waits. A WM_QUIT it meets is posted again for the
// message loop that owns it.
void PumpMessages();

// The hourglass for every window of the program until RestoreCursor.
void SetBusyCursor();
void RestoreCursor();
bool BusyCursorShown();
