/*
 * Turns a control id into a window handle, asks or changes that window from the test's process,
 * and hands text back as UTF-8. Messages that need an answer go through SendTo, which limits the
 * wait and throws when none comes; commands that may open a modal box are posted instead and
 * return at once. Styles, positions and the focus are read from the system without a message to
 * the window. No state is kept between calls beyond the main window and the probe, so the Wait
 * methods poll until the wanted text shows.
 */
#include "WindowDriver.h"

#include <stdexcept>

#include "Utf8.h"

namespace {

const UINT kAnswerTimeoutMs = 10000;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

}  // namespace

HWND TWindowDriver::Control(int id) const {
  if (id == 0) return main_;
  const HWND control = GetDlgItem(main_, id);
  if (!control) throw std::runtime_error("no control with id " + std::to_string(id));
  return control;
}

LRESULT TWindowDriver::SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer comes back apart from the return value: a window may well answer 0, while a return
  // of 0 means a timeout or a failed send.
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kAnswerTimeoutMs, &result))
    throw std::runtime_error("the window did not answer message " + std::to_string(message));
  return LRESULT(result);
}

LRESULT TWindowDriver::Send(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendTo(Control(id), message, wParam, lParam);
}

std::string TWindowDriver::TextOf(HWND window) {
  const LRESULT length = SendTo(window, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXTLENGTH leaves out the terminating null but WM_GETTEXT counts it in the buffer size:
  // "abc" gives 3, a buffer of 4, and 3 copied. Cutting to the copied count drops the null, and
  // the rest if the text became shorter between the two messages.
  std::wstring text(size_t(length) + 1, L'\0');
  const LRESULT copied =
      SendTo(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(size_t(copied));
  return Utf8(text);
}

std::string TWindowDriver::Text(int id) {
  return TextOf(Control(id));
}

void TWindowDriver::SetText(int id, const std::string& text) {
  const std::wstring wide = Wide(text);
  if (!Send(id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())))
    throw std::runtime_error("control " + std::to_string(id) + " refused the text");
}

void TWindowDriver::Select(int id, int index) {
  const HWND combo = Control(id);
  if (SendTo(combo, CB_SETCURSEL, WPARAM(index), 0) != index)
    throw std::runtime_error("no item " + std::to_string(index) + " to select");
  // CB_SETCURSEL does not notify the parent, so the notification is sent by hand; its handler has
  // run when Select returns.
  SendTo(main_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int TWindowDriver::Selected(int id) {
  return int(Send(id, CB_GETCURSEL, 0, 0));
}

std::string TWindowDriver::Items(int id) {
  const LRESULT count = Send(id, CB_GETCOUNT, 0, 0);
  std::wstring line;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = Send(id, CB_GETLBTEXTLEN, WPARAM(i), 0);
    // A negative length is CB_ERR; such an item stays in the line as an empty one, so later items
    // keep their places.
    std::wstring item(size_t(length < 0 ? 0 : length) + 1, L'\0');
    const LRESULT copied = Send(id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&item[0]));
    item.resize(size_t(copied < 0 ? 0 : copied));
    line += (i ? L"|" : L"") + item;
  }
  return Utf8(line);
}

// What the window was sent or posted before (a drop, say) may still be on its
// way and enable the button only then; a click posted now comes after it.
void TWindowDriver::Click(int id) {
  const HWND button = Control(id);
  const DWORD begun = GetTickCount();
  while (!IsWindowEnabled(button)) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - begun > 10000)
      throw std::runtime_error("control " + std::to_string(id) + " is disabled");
    Sleep(10);
  }
  PostMessageW(button, BM_CLICK, 0, 0);
}

bool TWindowDriver::Enabled(int id) {
  return IsWindowEnabled(Control(id)) != FALSE;
}

std::string TWindowDriver::DefaultButton() {
  std::string ids;
  for (HWND child = GetWindow(main_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Low style bits mean something else in each class: SS_CENTER of a static control has the same
    // value, 1, as BS_DEFPUSHBUTTON.
    if (ClassOf(child) != L"Button") continue;
    // The button type is a number, not a flag: BS_AUTOCHECKBOX is 3 and would pass a test of bit 0
    // alone.
    if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      ids += (ids.empty() ? "" : " ") + std::to_string(GetDlgCtrlID(child));
  }
  return ids.empty() ? "none" : ids;
}

std::vector<int> TWindowDriver::TabOrder() {
  std::vector<int> ids;
  for (HWND child = GetWindow(main_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Goes by z-order, which Tab follows, and by the style alone, so disabled controls are listed
    // too.
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) ids.push_back(GetDlgCtrlID(child));
  }
  return ids;
}

std::string TWindowDriver::Focus() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info))
    throw std::runtime_error("GetGUIThreadInfo failed");
  HWND window = info.hwndFocus;
  if (!window) return "none";
  // An owned message box is a root window of its own, so focus inside it ends here.
  if (GetAncestor(window, GA_ROOT) != main_) return "other";
  // Inside a compound control (the edit of a combo box) the control counts.
  while (window != main_ && GetAncestor(window, GA_PARENT) != main_)
    window = GetAncestor(window, GA_PARENT);
  return window == main_ ? "0" : std::to_string(GetDlgCtrlID(window));
}

LONG TWindowDriver::Style(int id) {
  return GetWindowLongW(Control(id), GWL_STYLE);
}

TRect TWindowDriver::Rect(int id) {
  const HWND window = Control(id);
  RECT rect = {};
  if (window == main_) {
    GetClientRect(window, &rect);
  } else {
    GetWindowRect(window, &rect);
    // Maps both corners at once. With the client origin at (100, 130) on the screen, corners (124,
    // 170) and (341, 193) become (24, 40) and (241, 63), hence 217 by 23.
    MapWindowPoints(HWND_DESKTOP, main_, reinterpret_cast<POINT*>(&rect), 2);
  }
  return {int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top)};
}

POINT TWindowDriver::ClientOrigin() {
  POINT origin = {0, 0};
  ClientToScreen(main_, &origin);
  return origin;
}

TRect TWindowDriver::WindowRect() {
  RECT rect = {};
  GetWindowRect(main_, &rect);
  return {int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top)};
}

void TWindowDriver::MenuCommand(int id) {
  PostMessageW(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void TWindowDriver::Close() {
  PostMessageW(main_, WM_CLOSE, 0, 0);
}

void TWindowDriver::Key(UINT virtualKey) {
  PostMessageW(main_, WM_KEYDOWN, virtualKey, 1);
  // Bits 30 and 31 mark a key that was down and is now let go; the low 1 is the repeat count.
  PostMessageW(main_, WM_KEYUP, virtualKey, LPARAM(0xC0000001));
}

bool TWindowDriver::Responds(DWORD timeoutMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// Polls often: the text may show for a short phase only.
bool TWindowDriver::WaitText(int id, const std::string& text, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  // The text is read at least once, even with a timeout of 0. A window that stops answering makes
  // Text throw instead of ending the wait with false.
  while (Text(id) != text) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

bool TWindowDriver::WaitTextPrefix(int id, const std::string& prefix, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  // Searching backwards from position 0 can match only at the start of the text.
  while (Text(id).rfind(prefix, 0) != 0) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

void TWindowDriver::Drop(const std::vector<std::string>& paths) {
  std::string lines;
  for (const std::string& path : paths) lines += (lines.empty() ? "" : "\n") + path;
  probe_.Drop(main_, Wide(lines));
}
