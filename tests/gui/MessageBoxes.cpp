// The message boxes of the main window, and its file dialog: dialogs of class
// #32770 that the main window owns. Buttons have their usual ids (IDOK,
// IDCANCEL, IDYES, IDNO); a box's text is the static control 0xFFFF.
#include <stdexcept>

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

// The file dialog has no text: its line ends in "|".
std::string TWindowDriver::Box() {
  const HWND box = FindBox();
  if (!box) return "none";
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
