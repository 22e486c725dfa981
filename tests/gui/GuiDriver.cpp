// Drives the Windows program from outside for the GUI tests: finds the main
// window and its controls, sets texts, selects items, posts clicks, reads and
// answers message boxes. Commands come as arguments or from a script file
// (-f FILE, one command a line); each query prints one line in UTF-8.
//
// Clicks and answers are posted, never sent: a sent click would not return
// while its handler sits in a modal message box.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const wchar_t kProbeMessageName[] = L"Sealwright.GuiProbe";
const ULONG_PTR kReplyTag = 0x53575052;  // "SWPR", as GuiProbe answers
const UINT kSendTimeoutMs = 10000;
const DWORD kPollMs = 50;

enum TExit { kExitFailed = 1, kExitTimeout = 2, kExitUsage = 3 };

struct TFailure : std::runtime_error {
  TFailure(int code, const std::string& what) : std::runtime_error(what), Code(code) {}
  int Code;
};

[[noreturn]] void Fail(const std::string& what) {
  throw TFailure(kExitFailed, what);
}
[[noreturn]] void TimedOut(const std::string& what) {
  throw TFailure(kExitTimeout, "timeout: " + what);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &out[0], size);
  return out;
}

// Keeps a printed value on one line.
std::wstring OneLine(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n')
      out += L"\\n";
    else if (c == L'\t')
      out += L"\\t";
    else if (c != L'\r')
      out += c;
  }
  return out;
}

// "\u{20AC}" stands for one UTF-16 code unit, so a script can type characters
// that the command line of the driver would not carry through the code page.
std::wstring Unescaped(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, L"\\u{") == 0) {
      const size_t close = text.find(L'}', i + 3);
      if (close != std::wstring::npos && close > i + 3 && close <= i + 7) {
        out += wchar_t(std::wcstoul(text.substr(i + 3, close - i - 3).c_str(), nullptr, 16));
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void PrintLine(const std::wstring& text) {
  const std::string line = Utf8(OneLine(text)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

long ToLong(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 0);
  if (text.empty() || *end) throw TFailure(kExitUsage, "not a number: " + Utf8(text));
  return value;
}

DWORD ToMilliseconds(const std::wstring& seconds) {
  wchar_t* end = nullptr;
  const double value = std::wcstod(seconds.c_str(), &end);
  if (seconds.empty() || *end || value < 0)
    throw TFailure(kExitUsage, "not a timeout in seconds: " + Utf8(seconds));
  return DWORD(value * 1000);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

class TDriver {
 public:
  explicit TDriver(std::wstring windowClass) : WindowClass(std::move(windowClass)) {}
  ~TDriver() {
    if (Process) CloseHandle(Process);
    if (ReplyWindow) DestroyWindow(ReplyWindow);
  }

  // Runs the commands of `tokens` in order; throws TFailure on the first failure.
  void Run(const std::vector<std::wstring>& tokens);

 private:
  struct TCommand {
    int Arguments;
    std::function<void(TDriver&, const std::vector<std::wstring>&)> Run;
  };
  static const std::map<std::wstring, TCommand>& Commands();

  HWND FindMain();
  HWND Main();
  HWND Control(const std::wstring& id);
  HWND FindBox();
  std::wstring TextOf(HWND window);
  std::wstring BoxLine(HWND box);
  LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateReplyWindow();
  std::wstring Probe(HWND window, LPARAM query);
  void Drop(const std::wstring& path);
  static LRESULT CALLBACK ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Commands.
  void WaitWindow(DWORD timeoutMs);
  void WaitBox(DWORD timeoutMs);
  void AnswerBox(WPARAM id);
  void WaitExit(DWORD timeoutMs);
  void Focus();
  void DefaultButton();
  void TabOrder();
  void Rect(const std::wstring& id);
  void ClientOrigin();
  void Pixel(long x, long y);
  void Items(const std::wstring& id);
  void BoxKind();

  std::wstring WindowClass;
  HWND MainWindow = nullptr;
  HANDLE Process = nullptr;
  HWND ReplyWindow = nullptr;
  std::wstring Reply;
  bool Replied = false;
};

HWND TDriver::FindMain() {
  const HWND window = FindWindowW(WindowClass.c_str(), nullptr);
  if (!window || !IsWindowVisible(window)) return nullptr;
  if (window != MainWindow) {
    MainWindow = window;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (Process) CloseHandle(Process);
    Process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
  }
  return window;
}

HWND TDriver::Main() {
  if (MainWindow && IsWindow(MainWindow)) return MainWindow;
  if (!FindMain()) Fail("no visible window of class " + Utf8(WindowClass));
  return MainWindow;
}

// The id 0 names the main window itself.
HWND TDriver::Control(const std::wstring& id) {
  const long number = ToLong(id);
  if (number == 0) return Main();
  const HWND control = GetDlgItem(Main(), int(number));
  if (!control) Fail("no control with id " + Utf8(id));
  return control;
}

LRESULT TDriver::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
    TimedOut("the window did not answer message " + std::to_string(message));
  return LRESULT(result);
}

std::wstring TDriver::TextOf(HWND window) {
  const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(size_t(length) + 1, L'\0');
  const LRESULT copied =
      Send(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(size_t(copied));
  return text;
}

// "caption|text" of a message box; the file dialog has no text.
std::wstring TDriver::BoxLine(HWND box) {
  const HWND text = GetDlgItem(box, 0xFFFF);
  return TextOf(box) + L"|" + (text ? TextOf(text) : std::wstring());
}

// A message box or the file dialog: a visible dialog owned by the main window.
struct TBoxSearch {
  HWND Owner;
  HWND Found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM data) {
  TBoxSearch& search = *reinterpret_cast<TBoxSearch*>(data);
  if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search.Owner &&
      ClassOf(window) == L"#32770") {
    search.Found = window;
    return FALSE;
  }
  return TRUE;
}

HWND TDriver::FindBox() {
  TBoxSearch search = {Main(), nullptr};
  EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

LRESULT CALLBACK TDriver::ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    TDriver* driver = reinterpret_cast<TDriver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (driver && data->dwData == kReplyTag && data->cbData >= sizeof(wchar_t)) {
      driver->Reply.assign(static_cast<const wchar_t*>(data->lpData),
                           data->cbData / sizeof(wchar_t) - 1);
      driver->Replied = true;
      return TRUE;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TDriver::CreateReplyWindow() {
  if (ReplyWindow) return;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = ReplyProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"SealwrightGuiDriverReply";
  RegisterClassW(&windowClass);
  ReplyWindow = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  if (!ReplyWindow) Fail("cannot create the reply window");
  SetWindowLongPtrW(ReplyWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Asks GuiProbe, hooked into the window's thread, about what only that
// process can read.
std::wstring TDriver::Probe(HWND window, LPARAM query) {
  CreateReplyWindow();
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring library(path, length);
  library = library.substr(0, library.find_last_of(L"\\/") + 1) + L"gui_probe.dll";
  const HMODULE module = LoadLibraryW(library.c_str());
  if (!module) Fail("cannot load " + Utf8(library));
  const HOOKPROC hook =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, "GuiProbeHook")));
  if (!hook) Fail("gui_probe.dll has no GuiProbeHook");
  const HHOOK handle =
      SetWindowsHookExW(WH_CALLWNDPROC, hook, module, GetWindowThreadProcessId(window, nullptr));
  if (!handle) Fail("cannot hook the window's thread");
  Replied = false;
  DWORD_PTR ignored = 0;
  const BOOL answered = SendMessageTimeoutW(window, RegisterWindowMessageW(kProbeMessageName),
                                            reinterpret_cast<WPARAM>(ReplyWindow), query,
                                            SMTO_NORMAL, kSendTimeoutMs, &ignored);
  UnhookWindowsHookEx(handle);
  if (!answered) TimedOut("the window did not answer the probe");
  if (!Replied) Fail("the probe did not answer (hook not loaded?)");
  return Reply;
}

// Drops a file on the main window as the shell would; GuiProbe reads the
// name from the text of the reply window.
void TDriver::Drop(const std::wstring& path) {
  CreateReplyWindow();
  SetWindowTextW(ReplyWindow, path.c_str());
  const std::wstring result = Probe(Main(), 3);
  if (result != L"dropped") Fail(Utf8(result));
}

void TDriver::WaitWindow(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!FindMain()) {
    if (GetTickCount() - start > timeoutMs) TimedOut("no window of class " + Utf8(WindowClass));
    Sleep(kPollMs);
  }
  // The window shows itself before it takes the command-line file; idle
  // means start-up has finished.
  const DWORD spent = GetTickCount() - start;
  const DWORD idle =
      Process ? WaitForInputIdle(Process, timeoutMs > spent ? timeoutMs - spent : 0) : 0;
  if (idle == WAIT_TIMEOUT) TimedOut("the program did not become idle");
  if (idle != 0) Fail("cannot wait for the program, error " + std::to_string(GetLastError()));
}

void TDriver::WaitBox(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  HWND box = nullptr;
  while (!(box = FindBox())) {
    if (GetTickCount() - start > timeoutMs) TimedOut("no message box appeared");
    Sleep(kPollMs);
  }
  PrintLine(BoxLine(box));
}

void TDriver::AnswerBox(WPARAM id) {
  HWND box = nullptr;
  const DWORD start = GetTickCount();
  while (!(box = FindBox())) {
    if (GetTickCount() - start > kSendTimeoutMs) TimedOut("no message box to answer");
    Sleep(kPollMs);
  }
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, int(id))));
  while (IsWindow(box) && IsWindowVisible(box)) {
    if (GetTickCount() - start > kSendTimeoutMs) TimedOut("the message box did not close");
    Sleep(kPollMs);
  }
}

void TDriver::WaitExit(DWORD timeoutMs) {
  if (!MainWindow) FindMain();
  if (!Process) {
    PrintLine(L"gone");
    return;
  }
  if (WaitForSingleObject(Process, timeoutMs) != WAIT_OBJECT_0) TimedOut("the program did not end");
  DWORD code = 0;
  GetExitCodeProcess(Process, &code);
  PrintLine(std::to_wstring(code));
}

// The control that has the keyboard focus, by its id: "0" for the main
// window, "none" without focus, "other" in another window (a message box).
void TDriver::Focus() {
  const HWND main = Main();
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info))
    Fail("GetGUIThreadInfo failed");
  HWND window = info.hwndFocus;
  if (!window) return PrintLine(L"none");
  if (GetAncestor(window, GA_ROOT) != main) return PrintLine(L"other");
  // Inside a compound control (the edit of a combo box) the control counts.
  while (window != main && GetAncestor(window, GA_PARENT) != main)
    window = GetAncestor(window, GA_PARENT);
  PrintLine(window == main ? L"0" : std::to_wstring(GetDlgCtrlID(window)));
}

// The ids of the push buttons drawn as the default button, or "none".
void TDriver::DefaultButton() {
  std::wstring ids;
  for (HWND child = GetWindow(Main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != L"Button") continue;
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      ids += (ids.empty() ? L"" : L" ") + std::to_wstring(GetDlgCtrlID(child));
  }
  PrintLine(ids.empty() ? L"none" : ids);
}

// The ids of the controls that Tab visits, in the order it visits them.
void TDriver::TabOrder() {
  std::wstring ids;
  for (HWND child = GetWindow(Main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
      ids += (ids.empty() ? L"" : L" ") + std::to_wstring(GetDlgCtrlID(child));
  }
  PrintLine(ids);
}

// Left, top, width and height in the main window's client coordinates; for
// the id 0 the size of the client area.
void TDriver::Rect(const std::wstring& id) {
  const HWND window = Control(id);
  RECT rect = {};
  if (window == Main()) {
    GetClientRect(window, &rect);
  } else {
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, Main(), reinterpret_cast<POINT*>(&rect), 2);
  }
  PrintLine(std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
            std::to_wstring(rect.right - rect.left) + L" " +
            std::to_wstring(rect.bottom - rect.top));
}

// Screen coordinates of the client area's top left corner.
void TDriver::ClientOrigin() {
  POINT origin = {0, 0};
  ClientToScreen(Main(), &origin);
  PrintLine(std::to_wstring(origin.x) + L" " + std::to_wstring(origin.y));
}

// The colour on screen at a point of the client area, as RRGGBB.
void TDriver::Pixel(long x, long y) {
  POINT point = {x, y};
  ClientToScreen(Main(), &point);
  const HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  if (colour == CLR_INVALID) Fail("cannot read the pixel");
  wchar_t text[8];
  swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  PrintLine(text);
}

// The items of a combo box, separated by "|".
void TDriver::Items(const std::wstring& id) {
  const HWND combo = Control(id);
  const LRESULT count = Send(combo, CB_GETCOUNT, 0, 0);
  std::wstring line;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = Send(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
    std::wstring item(size_t(length < 0 ? 0 : length) + 1, L'\0');
    const LRESULT copied = Send(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&item[0]));
    item.resize(size_t(copied < 0 ? 0 : copied));
    line += (i ? L"|" : L"") + item;
  }
  PrintLine(line);
}

// "icon|buttons|default" of the open message box: the system icon it shows,
// the ids of its buttons in ascending order, the ids of those drawn as the
// default button (the one Enter presses).
void TDriver::BoxKind() {
  const HWND box = FindBox();
  if (!box) Fail("no message box");
  std::wstring buttons, defaults;
  for (int id = IDOK; id <= IDCONTINUE; ++id) {
    const HWND button = GetDlgItem(box, id);
    if (!button) continue;
    buttons += (buttons.empty() ? L"" : L",") + std::to_wstring(id);
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      defaults += (defaults.empty() ? L"" : L",") + std::to_wstring(id);
  }
  PrintLine(Probe(box, 4) + L"|" + buttons + L"|" + (defaults.empty() ? L"none" : defaults));
}

const std::map<std::wstring, TDriver::TCommand>& TDriver::Commands() {
  using TArgs = const std::vector<std::wstring>&;
  static const std::map<std::wstring, TCommand> commands = {
      {L"wait-window", {1, [](TDriver& d, TArgs a) { d.WaitWindow(ToMilliseconds(a[0])); }}},
      {L"caption", {0, [](TDriver& d, TArgs) { PrintLine(d.TextOf(d.Main())); }}},
      {L"text", {1, [](TDriver& d, TArgs a) { PrintLine(d.TextOf(d.Control(a[0]))); }}},
      {L"set-text",
       {2,
        [](TDriver& d, TArgs a) {
          const std::wstring text = Unescaped(a[1]);
          if (!d.Send(d.Control(a[0]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())))
            Fail("the control refused the text");
        }}},
      {L"select",
       {2,
        [](TDriver& d, TArgs a) {
          const HWND combo = d.Control(a[0]);
          const long index = ToLong(a[1]);
          if (d.Send(combo, CB_SETCURSEL, WPARAM(index), 0) != index)
            Fail("no item " + Utf8(a[1]) + " to select");
          d.Send(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
        }}},
      {L"selected",
       {1,
        [](TDriver& d, TArgs a) {
          PrintLine(std::to_wstring(d.Send(d.Control(a[0]), CB_GETCURSEL, 0, 0)));
        }}},
      {L"items", {1, [](TDriver& d, TArgs a) { d.Items(a[0]); }}},
      {L"click",
       {1,
        [](TDriver& d, TArgs a) {
          const HWND button = d.Control(a[0]);
          if (!IsWindowEnabled(button)) Fail("control " + Utf8(a[0]) + " is disabled");
          PostMessageW(button, BM_CLICK, 0, 0);
        }}},
      {L"enabled",
       {1, [](TDriver& d, TArgs a) { PrintLine(IsWindowEnabled(d.Control(a[0])) ? L"1" : L"0"); }}},
      {L"default-button", {0, [](TDriver& d, TArgs) { d.DefaultButton(); }}},
      {L"tab-order", {0, [](TDriver& d, TArgs) { d.TabOrder(); }}},
      {L"focus", {0, [](TDriver& d, TArgs) { d.Focus(); }}},
      {L"menu",
       {0, [](TDriver& d, TArgs) { std::fputs(Utf8(d.Probe(d.Main(), 1)).c_str(), stdout); }}},
      {L"font", {1, [](TDriver& d, TArgs a) { PrintLine(d.Probe(d.Control(a[0]), 2)); }}},
      {L"extent", {1, [](TDriver& d, TArgs a) { PrintLine(d.Probe(d.Control(a[0]), 5)); }}},
      {L"dpi-changed",
       {1,
        [](TDriver& d, TArgs a) {
          d.CreateReplyWindow();
          SetWindowTextW(d.ReplyWindow, a[0].c_str());
          const std::wstring result = d.Probe(d.Main(), 6);
          if (result != L"changed") Fail(Utf8(result));
        }}},
      {L"drop", {1, [](TDriver& d, TArgs a) { d.Drop(Unescaped(a[0])); }}},
      {L"wait-box", {1, [](TDriver& d, TArgs a) { d.WaitBox(ToMilliseconds(a[0])); }}},
      {L"box",
       {0,
        [](TDriver& d, TArgs) {
          const HWND box = d.FindBox();
          PrintLine(box ? d.BoxLine(box) : L"none");
        }}},
      {L"answer-box", {1, [](TDriver& d, TArgs a) { d.AnswerBox(WPARAM(ToLong(a[0]))); }}},
      {L"box-kind", {0, [](TDriver& d, TArgs) { d.BoxKind(); }}},
      {L"menu-command",
       {1, [](TDriver& d,
              TArgs a) { PostMessageW(d.Main(), WM_COMMAND, MAKEWPARAM(ToLong(a[0]), 0), 0); }}},
      {L"close", {0, [](TDriver& d, TArgs) { PostMessageW(d.Main(), WM_CLOSE, 0, 0); }}},
      {L"wait-exit", {1, [](TDriver& d, TArgs a) { d.WaitExit(ToMilliseconds(a[0])); }}},
      {L"pixel", {2, [](TDriver& d, TArgs a) { d.Pixel(ToLong(a[0]), ToLong(a[1])); }}},
      {L"rect", {1, [](TDriver& d, TArgs a) { d.Rect(a[0]); }}},
      {L"client-origin", {0, [](TDriver& d, TArgs) { d.ClientOrigin(); }}},
      {L"window-rect",
       {0,
        [](TDriver& d, TArgs) {
          RECT r = {};
          GetWindowRect(d.Main(), &r);
          PrintLine(std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
                    std::to_wstring(r.right - r.left) + L" " + std::to_wstring(r.bottom - r.top));
        }}},
      {L"style",
       {1,
        [](TDriver& d, TArgs a) {
          wchar_t text[12];
          swprintf(text, 12, L"%08lX",
                   static_cast<unsigned long>(GetWindowLongW(d.Control(a[0]), GWL_STYLE)));
          PrintLine(text);
        }}},
      {L"send",
       {4,
        [](TDriver& d, TArgs a) {
          PrintLine(std::to_wstring(d.Send(d.Control(a[0]), UINT(ToLong(a[1])),
                                           WPARAM(ToLong(a[2])), LPARAM(ToLong(a[3])))));
        }}},
      {L"post",
       {4,
        [](TDriver& d, TArgs a) {
          PostMessageW(d.Control(a[0]), UINT(ToLong(a[1])), WPARAM(ToLong(a[2])),
                       LPARAM(ToLong(a[3])));
        }}},
      {L"sleep", {1, [](TDriver&, TArgs a) { Sleep(ToMilliseconds(a[0])); }}},
      // Waits until a control shows the text (up to the time given), so the
      // next command runs in that very phase.
      {L"wait-text",
       {3,
        [](TDriver& d, TArgs a) {
          const std::wstring wanted = Unescaped(a[1]);
          const DWORD start = GetTickCount();
          while (d.TextOf(d.Control(a[0])) != wanted) {
            if (GetTickCount() - start > ToMilliseconds(a[2])) Fail("the text did not appear");
            Sleep(5);
          }
        }}},
      // 1 when the window handles a message within the time given, 0 when it is busy.
      {L"responds",
       {1,
        [](TDriver& d, TArgs a) {
          DWORD_PTR result = 0;
          const bool answered = SendMessageTimeoutW(d.Main(), WM_NULL, 0, 0, SMTO_NORMAL,
                                                    ToMilliseconds(a[0]), &result) != 0;
          PrintLine(answered ? L"1" : L"0");
        }}},
  };
  return commands;
}

// With GUI_DRIVER_TRACE naming a file, each command's name is added to it
// before the command runs, so a driver that dies without a word shows how far
// it came: the test script asks again only when repeating does no harm.
void Trace(const std::wstring& command) {
  static const wchar_t* const path = _wgetenv(L"GUI_DRIVER_TRACE");
  if (!path || !*path) return;
  if (FILE* file = _wfopen(path, L"ab")) {
    std::fputs((Utf8(command) + "\n").c_str(), file);
    std::fclose(file);
  }
}

void TDriver::Run(const std::vector<std::wstring>& tokens) {
  for (size_t i = 0; i < tokens.size();) {
    const auto found = Commands().find(tokens[i]);
    if (found == Commands().end()) throw TFailure(kExitUsage, "unknown command " + Utf8(tokens[i]));
    const size_t count = size_t(found->second.Arguments);
    if (i + 1 + count > tokens.size())
      throw TFailure(kExitUsage,
                     Utf8(tokens[i]) + " needs " + std::to_string(count) + " argument(s)");
    const std::vector<std::wstring> arguments(tokens.begin() + long(i) + 1,
                                              tokens.begin() + long(i + 1 + count));
    Trace(tokens[i]);
    try {
      found->second.Run(*this, arguments);
    } catch (const TFailure& failure) {
      throw TFailure(failure.Code, Utf8(tokens[i]) + ": " + failure.what());
    }
    i += 1 + count;
  }
}

// A script line splits at blanks; double quotes group words, and inside them
// \" stands for a quote. Other backslashes stay, as Windows paths need them.
// A word that begins with "#" starts a comment.
void AppendScript(const std::wstring& path, std::vector<std::wstring>& tokens) {
  std::ifstream file(Utf8(path), std::ios::binary);
  if (!file) throw TFailure(kExitUsage, "cannot read " + Utf8(path));
  std::string line;
  while (std::getline(file, line)) {
    const std::wstring text = WideFromUtf8(line);
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && iswspace(text[i])) ++i;
      if (i >= text.size() || text[i] == L'#') break;
      std::wstring token;
      bool quoted = false;
      for (; i < text.size() && (quoted || !iswspace(text[i])); ++i) {
        if (text[i] == L'"')
          quoted = !quoted;
        else if (quoted && text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'"')
          token += text[++i];
        else
          token += text[i];
      }
      tokens.push_back(token);
    }
  }
}

const char kUsage[] =
    "usage: gui_driver [--class NAME] [-f SCRIPT | COMMAND ARGS...]...\n"
    "Controls are named by id (0: the main window). Timeouts in seconds.\n"
    "  wait-window T        wait until the main window is shown and the program idle\n"
    "  caption | text ID | set-text ID TEXT (\\u{XXXX} escapes)\n"
    "  select ID INDEX | selected ID | items ID\n"
    "  click ID | enabled ID | default-button | tab-order | focus | style ID\n"
    "  menu | font ID | drop PATH   (inside the program through gui_probe.dll)\n"
    "  extent ID            text size in the control's font, picture size, button's ideal size\n"
    "  dpi-changed DPI      WM_DPICHANGED as after a move to a monitor of that DPI\n"
    "  wait-box T | box | answer-box ID   (message boxes: caption|text; 6 yes, 7 no, 1 ok)\n"
    "  box-kind             the open box's icon|button ids|default button id\n"
    "  menu-command ID | close | wait-exit T\n"
    "  pixel X Y | rect ID | client-origin | window-rect (screen: left top width height)\n"
    "  send/post ID MSG WPARAM LPARAM | sleep T\n";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Lines end in "\n" alone, as the shell scripts that read them expect.
  _setmode(_fileno(stdout), _O_BINARY);
  std::wstring windowClass = L"TfrmMain";
  std::vector<std::wstring> tokens;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::wstring argument = argv[i];
      if ((argument == L"-f" || argument == L"--class") && i + 1 < argc) {
        if (argument == L"-f")
          AppendScript(argv[++i], tokens);
        else
          windowClass = argv[++i];
      } else if (argument == L"-h" || argument == L"--help") {
        std::fputs(kUsage, stdout);
        return 0;
      } else {
        tokens.push_back(argument);
      }
    }
    if (tokens.empty()) throw TFailure(kExitUsage, "no commands");
    TDriver driver(windowClass);
    driver.Run(tokens);
  } catch (const TFailure& failure) {
    std::fprintf(stderr, "gui_driver: %s\n", failure.what());
    if (failure.Code == kExitUsage) std::fputs(kUsage, stderr);
    return failure.Code;
  }
  return 0;
}
