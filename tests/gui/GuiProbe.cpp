// A hook library that gui_tests loads into the program under test for what
// another process cannot do under Wine: menus and fonts are objects of their
// own process there, so GetMenuStringW and GetObjectW fail from outside, and
// a dropped file needs a drop handle that lives in the receiving process.
// The tests install GuiProbeHook on the window's thread and send the
// registered message (Probe.cpp); the hook answers with WM_COPYDATA to the
// tests' window. The program under test sees the message too and ignores it.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "ProbeProtocol.h"

namespace {

std::wstring Escaped(const wchar_t* text) {
  std::wstring out;
  for (; *text; ++text) {
    if (*text == L'\t')
      out += L"\\t";
    else if (*text == L'\n')
      out += L"\\n";
    else if (*text != L'\r')
      out += *text;
  }
  return out;
}

// One line per item: indentation by depth, then "popup", "sep" or the command
// id, a blank and the item's text.
void DumpMenu(HMENU menu, int depth, std::wstring& out) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = L"";
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text / sizeof text[0];
    if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) continue;
    out.append(size_t(depth) * 2, L' ');
    if (info.fType & MFT_SEPARATOR)
      out += L"sep -";
    else if (info.hSubMenu)
      out += L"popup " + Escaped(text);
    else
      out += std::to_wstring(info.wID) + L" " + Escaped(text);
    out += L"\n";
    if (info.hSubMenu) DumpMenu(info.hSubMenu, depth + 1, out);
  }
}

std::wstring DescribeFont(HWND window) {
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  if (!font) return L"none";
  LOGFONTW logFont = {};
  if (!GetObjectW(font, sizeof logFont, &logFont)) return L"unreadable";
  return std::wstring(logFont.lfFaceName) + L"|" + std::to_wstring(logFont.lfHeight) + L"|" +
         std::to_wstring(logFont.lfWeight) + L"|" + std::to_wstring(int(logFont.lfCharSet));
}

// Which of the system's icons a message box shows. The shared icons are
// handles of this process, so only a look from inside can compare them.
std::wstring BoxIcon(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    const HICON icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    // IDI_WARNING, IDI_QUESTION, IDI_ERROR, IDI_INFORMATION.
    const struct {
      WORD Id;
      const wchar_t* Name;
    } known[] = {
        {32515, L"warning"}, {32514, L"question"}, {32513, L"error"}, {32516, L"information"}};
    for (const auto& k : known)
      if (icon && icon == LoadIconW(nullptr, MAKEINTRESOURCEW(k.Id))) return k.Name;
    return icon ? L"other" : L"none";
  }
  return L"none";
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// "text-width text-height picture-width picture-height ideal-width
// ideal-height" of a control: its text measured in its own font as the
// control draws it (a label with SS_NOPREFIX shows "&", a button does not),
// the size of a button's pictures and the size the button says it needs for
// picture and text (0 for what a control has not).
std::wstring Extent(HWND control) {
  std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(control, &text[0], int(text.size()))));
  const bool button = ClassOf(control) == L"Button";
  UINT format = DT_CALCRECT | DT_SINGLELINE;
  if (!button && (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX)) format |= DT_NOPREFIX;
  const HDC dc = GetDC(control);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT needed = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &needed, format);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);

  int pictureWidth = 0, pictureHeight = 0;
  SIZE ideal = {0, 0};
  BUTTON_IMAGELIST list = {};
  if (button && SendMessageW(control, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)) &&
      list.himl) {
    // The image list belongs to the common controls the program loaded.
    using TGetIconSize = BOOL(WINAPI*)(HIMAGELIST, int*, int*);
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    const auto getIconSize = controls ? reinterpret_cast<TGetIconSize>(reinterpret_cast<void*>(
                                            GetProcAddress(controls, "ImageList_GetIconSize")))
                                      : nullptr;
    if (getIconSize) getIconSize(list.himl, &pictureWidth, &pictureHeight);
  }
  if (button) SendMessageW(control, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
  return std::to_wstring(needed.right - needed.left) + L" " +
         std::to_wstring(needed.bottom - needed.top) + L" " + std::to_wstring(pictureWidth) + L" " +
         std::to_wstring(pictureHeight) + L" " + std::to_wstring(ideal.cx) + L" " +
         std::to_wstring(ideal.cy);
}

// Tells the window that its DPI changed, as Windows does when it moves to a
// monitor of another scale (Wine never does). The suggested rectangle keeps
// the top left corner; its size is the present one scaled from 96 DPI, which
// the window must not take for its client area.
std::wstring ChangeDpi(HWND window, HWND driver) {
  wchar_t text[16] = L"";
  GetWindowTextW(driver, text, 16);
  const int dpi = int(std::wcstol(text, nullptr, 10));
  if (dpi <= 0) return L"no DPI";
  RECT rect = {};
  GetWindowRect(window, &rect);
  RECT suggested = {rect.left, rect.top, rect.left + MulDiv(rect.right - rect.left, dpi, 96),
                    rect.top + MulDiv(rect.bottom - rect.top, dpi, 96)};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  return L"changed";
}

void Reply(HWND window, HWND replyTo, const std::wstring& reply) {
  COPYDATASTRUCT data = {};
  data.dwData = kReplyTag;
  data.cbData = DWORD((reply.size() + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(reply.c_str());
  SendMessageW(replyTo, WM_COPYDATA, reinterpret_cast<WPARAM>(window),
               reinterpret_cast<LPARAM>(&data));
}

// Posts WM_DROPFILES with the files (one a line in the driver's text), as
// the shell does after a drop; the window releases the handle with DragFinish.
std::wstring DropFile(HWND window, HWND driver) {
  const int length = GetWindowTextLengthW(driver);
  if (length <= 0) return L"no file to drop";
  std::wstring path(size_t(length) + 1, L'\0');
  path.resize(size_t(GetWindowTextW(driver, &path[0], length + 1)));
  // The names follow each other, each ended by a null, and a null ends the list.
  for (wchar_t& c : path)
    if (c == L'\n') c = L'\0';
  const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!memory) return L"no memory";
  DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  wchar_t* names = reinterpret_cast<wchar_t*>(drop + 1);
  for (size_t i = 0; i < path.size(); ++i) names[i] = path[i];
  GlobalUnlock(memory);
  if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) {
    GlobalFree(memory);
    return L"not posted";
  }
  return L"dropped";
}

void Answer(HWND window, HWND replyTo, LPARAM query) {
  std::wstring reply;
  if (query == kQueryMenu) {
    const HMENU menu = GetMenu(window);
    if (menu) DumpMenu(menu, 0, reply);
  } else if (query == kQueryFont) {
    reply = DescribeFont(window);
  } else if (query == kQueryDrop) {
    reply = DropFile(window, replyTo);
  } else if (query == kQueryBoxIcon) {
    reply = BoxIcon(window);
  } else if (query == kQueryExtent) {
    reply = Extent(window);
  } else if (query == kQueryDpiChanged) {
    reply = ChangeDpi(window, replyTo);
  } else {
    reply = L"unknown query";
  }
  Reply(window, replyTo, reply);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    GuiProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    static const UINT probeMessage = RegisterWindowMessageW(kProbeMessageName);
    const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message->message == probeMessage)
      Answer(message->hwnd, reinterpret_cast<HWND>(message->wParam), message->lParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
