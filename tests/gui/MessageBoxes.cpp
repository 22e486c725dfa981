// The message boxes of the main window, and its file dialog: dialogs of class
// #32770 that the main window owns. Buttons have their usual ids (IDOK,
// IDCANCEL, IDYES, IDNO); a box's text is the static control 0xFFFF.
#include <windows.h>

#include <commctrl.h>

#include <stdexcept>

#include "ControlIds.h"
#include "Utf8.h"
#include "WindowDriver.h"

namespace {

const DWORD kPollMs = 20;
const DWORD kCloseTimeoutMs = 10000;

struct TBoxSearch {
  HWND Owner;
  HWND Found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM data) {
  TBoxSearch& search = *reinterpret_cast<TBoxSearch*>(data);
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search.Owner &&
      std::wstring(name) == L"#32770") {
    search.Found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND TWindowDriver::FindBox() {
  TBoxSearch search = {main_, nullptr};
  EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The report as the dialog's Copy puts it on the clipboard, its line breaks
// as "\n"; throws when Copy put nothing there.
std::string TWindowDriver::CopiedReport(HWND dialog) {
  const DWORD before = GetClipboardSequenceNumber();
  PostMessageW(GetDlgItem(dialog, IDC_RESULT_COPY), BM_CLICK, 0, 0);
  for (const DWORD start = GetTickCount(); GetClipboardSequenceNumber() == before; Sleep(kPollMs))
    if (GetTickCount() - start > kCloseTimeoutMs)
      throw std::runtime_error("Copy put nothing on the clipboard");
  std::wstring text;
  for (const DWORD start = GetTickCount(); !OpenClipboard(nullptr); Sleep(kPollMs))
    if (GetTickCount() - start > kCloseTimeoutMs) throw std::runtime_error("no clipboard");
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  std::string report;
  for (const char c : Utf8(text))
    if (c != '\r') report += c;
  return report;
}

int TWindowDriver::ResultRows(HWND dialog) {
  return int(SendTo(GetDlgItem(dialog, IDC_RESULT_LIST), LVM_GETITEMCOUNT, 0, 0));
}

// The file dialog has no text: its line ends in "|". The batch's result
// reads "Result ICON|" and the report its Copy gives.
std::string TWindowDriver::Box() {
  const HWND box = FindBox();
  if (!box) return "none";
  if (GetDlgItem(box, IDC_RESULT_LIST))
    return "Result " + probe_.BoxIcon(box) + "|" + CopiedReport(box);
  const HWND text = GetDlgItem(box, 0xFFFF);
  return TextOf(box) + "|" + (text ? TextOf(text) : std::string());
}

std::string TWindowDriver::WaitBox(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!FindBox()) {
    if (GetTickCount() - start > timeoutMs)
      throw std::runtime_error("no message box within " + std::to_string(timeoutMs / 1000) + " s");
    Sleep(kPollMs);
  }
  return Box();
}

void TWindowDriver::AnswerBox(int id) {
  const HWND box = FindBox();
  if (!box) throw std::runtime_error("no message box to answer");
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
  const DWORD start = GetTickCount();
  while (IsWindow(box) && IsWindowVisible(box)) {
    if (GetTickCount() - start > kCloseTimeoutMs)
      throw std::runtime_error("the message box did not close");
    Sleep(kPollMs);
  }
}

std::string TWindowDriver::BoxKind() {
  const HWND box = FindBox();
  if (!box) throw std::runtime_error("no message box");
  std::string buttons, defaults;
  for (int id = IDOK; id <= IDCONTINUE; ++id) {
    const HWND button = GetDlgItem(box, id);
    if (!button) continue;
    buttons += (buttons.empty() ? "" : ",") + std::to_string(id);
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      defaults += (defaults.empty() ? "" : ",") + std::to_string(id);
  }
  return probe_.BoxIcon(box) + "|" + buttons + "|" + (defaults.empty() ? "none" : defaults);
}
