/*
 * Puts questions to a window of another process and returns the answers as text. The constructor
 * loads the hook library and makes a message-only reply window; each public query then goes
 * through Ask, which hooks the target's thread, sends it the registered message and removes the
 * hook. The answer arrives in ReplyProc as WM_COPYDATA and is left in reply_ and replied_, which
 * Ask reads once its send returns. Those two fields and the reply window's text serve one question
 * at a time.
 */
#include "Probe.h"

#include <stdexcept>

#include "ProbeProtocol.h"
#include "Utf8.h"

namespace {

const UINT kAnswerTimeoutMs = 10000;

}  // namespace

// The library sits beside the test program.
TProbe::TProbe() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length);
  // With no separator find_last_of gives npos, and npos + 1 is 0, so the bare library name
  // remains.
  name = name.substr(0, name.find_last_of(L"\\/") + 1) + L"gui_probe.dll";
  library_ = LoadLibraryW(name.c_str());
  if (!library_) throw std::runtime_error("cannot load " + Utf8(name));
  hook_ =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library_, "GuiProbeHook")));
  if (!hook_) throw std::runtime_error("gui_probe.dll has no GuiProbeHook");

  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = ReplyProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"SealwrightGuiProbeReply";
  // The result is not checked: for a second TProbe the class exists already, and CreateWindowW
  // works all the same.
  RegisterClassW(&windowClass);
  replyWindow_ = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
  if (!replyWindow_) throw std::runtime_error("cannot create the probe's reply window");
  SetWindowLongPtrW(replyWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TProbe::~TProbe() {
  if (replyWindow_) DestroyWindow(replyWindow_);
  if (library_) FreeLibrary(library_);
}

LRESULT CALLBACK TProbe::ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    TProbe* probe = reinterpret_cast<TProbe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The size counts the terminating null: "dropped" comes as 16 bytes, 16 / 2 - 1 = 7
    // characters. The minimum of one wchar_t keeps the subtraction from wrapping.
    if (probe && data->dwData == kReplyTag && data->cbData >= sizeof(wchar_t)) {
      probe->reply_.assign(static_cast<const wchar_t*>(data->lpData),
                           data->cbData / sizeof(wchar_t) - 1);
      probe->replied_ = true;
      return TRUE;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The hook sits on the window's thread only while the question is asked. The
// reply comes as a message sent to this thread, which takes it while it waits
// for its own message to be answered. An argument travels as the text of the
// reply window.
std::wstring TProbe::Ask(HWND window, LPARAM query, const std::wstring& argument) {
  SetWindowTextW(replyWindow_, argument.c_str());
  const HHOOK hook =
      SetWindowsHookExW(WH_CALLWNDPROC, hook_, library_, GetWindowThreadProcessId(window, nullptr));
  if (!hook) throw std::runtime_error("cannot hook the window's thread");
  // Cleared for each question, or an earlier reply would pass for this one.
  replied_ = false;
  DWORD_PTR ignored = 0;
  // SMTO_NORMAL lets ReplyProc run during the wait; SMTO_BLOCK would hold the reply back.
  const BOOL answered = SendMessageTimeoutW(window, RegisterWindowMessageW(kProbeMessageName),
                                            reinterpret_cast<WPARAM>(replyWindow_), query,
                                            SMTO_NORMAL, kAnswerTimeoutMs, &ignored);
  UnhookWindowsHookEx(hook);
  if (!answered) throw std::runtime_error("the window did not answer the probe");
  // A window answers an unknown message too, so a successful send does not prove that the hook
  // ran.
  if (!replied_) throw std::runtime_error("the probe did not answer (hook not loaded?)");
  return reply_;
}

std::string TProbe::Menu(HWND window) {
  return Utf8(Ask(window, kQueryMenu));
}
std::string TProbe::Font(HWND control) {
  return Utf8(Ask(control, kQueryFont));
}
std::string TProbe::Extent(HWND control) {
  return Utf8(Ask(control, kQueryExtent));
}
std::string TProbe::BoxIcon(HWND box) {
  return Utf8(Ask(box, kQueryBoxIcon));
}

void TProbe::Drop(HWND window, const std::wstring& paths) {
  // The answer is a status word; any other text becomes the exception's message.
  const std::wstring result = Ask(window, kQueryDrop, paths);
  if (result != L"dropped") throw std::runtime_error("drop: " + Utf8(result));
}

void TProbe::ChangeDpi(HWND window, int dpi) {
  const std::wstring result = Ask(window, kQueryDpiChanged, std::to_wstring(dpi));
  if (result != L"changed") throw std::runtime_error("DPI change: " + Utf8(result));
}
