/*
 * Implements the window helpers on user32 and GDI: DPI queries, etched lines, message dispatch and
 * the busy cursor. Two pieces of state are shared across the program: the message filter, which
 * sees a message before it is dispatched, and the busy flag, which window procedures can query.
 * The DPI functions are looked up at run time, so the program still starts on systems that lack
 * them.
 */
#include "app/FormToolz_win.h"

#include "platform/WinOwners_win.h"

namespace {

TMessageFilter g_filter = nullptr;
bool g_busyCursor = false;

uint32_t WinSysColor(int index) {
  return uint32_t(GetSysColor(index));
}

// A function of user32 that older Windows versions lack, or null.
template <typename TFunction>
TFunction User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

}  // namespace

UINT WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  // The lookup runs once, on the first call; later calls reuse the pointer, null included.
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (getDpiForWindow) {
    const UINT dpi = getDpiForWindow(window);
    // Zero means the window handle was not valid; the screen's DPI then serves instead.
    if (dpi != 0) return dpi;
  }
  const TWindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  return dpi > 0 ? UINT(dpi) : USER_DEFAULT_SCREEN_DPI;
}

void ScaleNonClientArea(HWND window) {
  using TEnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  static const auto enable =
      User32Function<TEnableNonClientDpiScaling>("EnableNonClientDpiScaling");
  if (enable) enable(window);
}

TColor LightenColor(TColor color, int amount) {
  return LightenColor(color, amount, WinSysColor);
}

TColor DarkenColor(TColor color, int amount) {
  return DarkenColor(color, amount, WinSysColor);
}

void DrawLinePair(HDC dc, int x1, int y1, int x2, int y2, bool horizontal, TColor light,
                  TColor dark) {
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_PEN));
  const COLORREF previousColor = SetDCPenColor(dc, COLORREF(dark));
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SetDCPenColor(dc, COLORREF(light));
  // A horizontal pair from (24, 112) to (240, 112) puts dark pixels at y 112 and light ones at y
  // 113, both for x 24 to 239.
  const int dx = horizontal ? 0 : 1, dy = horizontal ? 1 : 0;
  MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
  LineTo(dc, x2 + dx, y2 + dy);
  // Colour and pen go back as they were found, since the device context belongs to the caller.
  SetDCPenColor(dc, previousColor);
  SelectObject(dc, previous);
}

void DrawEtchedLine(HDC dc, TColor windowColor, int x1, int y1, int x2, int y2, bool horizontal,
                    int amount) {
  DrawLinePair(dc, x1, y1, x2, y2, horizontal, LightenColor(windowColor, amount),
               DarkenColor(windowColor, amount));
}

void SetMessageFilter(TMessageFilter filter) {
  g_filter = filter;
}

void DispatchWithFilter(MSG& message) {
  if (g_filter && g_filter(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The loop that owns the program's end must still see it.
      PostQuitMessage(int(message.wParam));
      // Returning at once matters: another PeekMessageW would fetch the quit message just posted,
      // and the loop would never end.
      return;
    }
    DispatchWithFilter(message);
  }
}

// The cursor is taken again by every window on WM_SETCURSOR; the main window
// answers that with the hourglass while BusyCursorShown() holds.
void SetBusyCursor() {
  g_busyCursor = true;
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
}

void RestoreCursor() {
  g_busyCursor = false;
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

bool BusyCursorShown() {
  return g_busyCursor;
}
