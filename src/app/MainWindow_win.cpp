#include "app/MainWindow_win.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <utility>

#include "app/BatchTexts.h"
#include "app/ControlIds.h"
#include "app/FileListDialog_win.h"
#include "app/FormToolz_win.h"
#include "app/Handover.h"
#include "app/Handover_win.h"
#include "app/MessageBoxes.h"
#include "app/ShellIntegration.h"
#include "app/WindowBatch_win.h"
#include "app/WindowCommandUi_win.h"
#include "app/WindowLogic.h"
#include "commands/Batch.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/INIToolz.h"
#include "platform/Language.h"
#include "platform/SystemFacts.h"
#include "platform/Toolz.h"
#include "version/Version.h"

namespace {

// The window is designed in pixels at 96 DPI (Windows' 100 %); every length of
// the design is scaled to the window's DPI (MulDiv, so halves round up).
constexpr int ClientWidth = 265, ClientHeight = 393;
constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int ComboHeight = 23, ComboItemHeight = 15, ComboTextIndent = 2;
// The drop-down list shows all five items without a scroll bar.
constexpr int ComboDroppedHeight = ComboHeight + CipherItemCount * ComboItemHeight + 8;

enum class TFontKind { Default, Fixed };

struct TControlDesign {
  const wchar_t* ClassName;
  DWORD Style;
  DWORD ExStyle;
  int Id;
  int Left, Top, Width, Height;
  TFontKind Font;
};

constexpr DWORD Label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD StatusLine = SS_CENTER | SS_NOPREFIX;
constexpr DWORD Edit = WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD Button = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD CipherList =
    WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;

// The controls in tab order, which is their order of creation; labels take no
// focus. A label may grow to its text (WidenToText). The list draws its own
// items: a plain list takes its item height from the font, an owner-drawn one
// keeps the height it is given; its height here is that of the dropped list.
static const TControlDesign ControlDesigns[] = {
    {L"STATIC", Label, 0, IDC_FILENAME_LABEL, 24, 24, 49, 13, TFontKind::Default},
    {L"EDIT", Edit, WS_EX_CLIENTEDGE, IDC_FILENAME, 24, 40, 217, 23, TFontKind::Fixed},
    // Hidden, and out of the tab order, while the box holds one file name.
    {L"BUTTON", BS_PUSHBUTTON, 0, IDC_FILE_LIST, 24, 72, 105, 33, TFontKind::Default},
    {L"BUTTON", Button, 0, IDC_BROWSE, 136, 72, 105, 33, TFontKind::Default},
    {L"STATIC", Label, 0, IDC_PASSWORD_LABEL, 24, 120, 57, 13, TFontKind::Default},
    {L"EDIT", Edit | ES_PASSWORD, WS_EX_CLIENTEDGE, IDC_PASSWORD, 24, 136, 217, 23,
     TFontKind::Fixed},
    {L"STATIC", Label, 0, IDC_REPEAT_LABEL, 24, 176, 117, 13, TFontKind::Default},
    {L"EDIT", Edit | ES_PASSWORD, WS_EX_CLIENTEDGE, IDC_REPEAT, 24, 192, 217, 23, TFontKind::Fixed},
    {L"COMBOBOX", CipherList, 0, IDC_ENCRYPTION, 24, 233, 217, ComboDroppedHeight,
     TFontKind::Fixed},
    {L"STATIC", StatusLine, 0, IDC_STATUS, 24, 275, 217, 20, TFontKind::Fixed},
    {L"STATIC", StatusLine, 0, IDC_PERCENT, 24, 299, 217, 20, TFontKind::Fixed},
    {L"BUTTON", Button | WS_DISABLED, 0, IDC_ENCRYPT, 24, 336, 105, 33, TFontKind::Default},
    {L"BUTTON", Button | WS_DISABLED, 0, IDC_DECRYPT, 136, 336, 105, 33, TFontKind::Default},
};

// Engraved separators between the groups of controls: (y of the dark line).
static const int SeparatorTops[] = {112, 168, 224, 264, 328};
constexpr int SeparatorLeft = 24, SeparatorRight = 240, SeparatorAmount = 40;

// A percentage changes faster than a screen reader can say it.
constexpr DWORD PercentQuietMs = 2000;

const TText SettingsSection = u"Main";
const TText SettingsKey = u"Encryption";

struct TCaption {
  int Id;
  const char16_t* Swedish;
  const char16_t* English;
};

// Texts of the controls; the window is designed in Swedish.
static const TCaption ControlCaptions[] = {
    {IDC_FILENAME_LABEL, u"Filnamn:", u"Filename:"},
    {IDC_FILE_LIST, u"&Lista...", u"&List..."},
    {IDC_BROWSE, u"&Bläddra...", u"&Browse..."},
    {IDC_PASSWORD_LABEL, u"Lösenord:", u"Password:"},
    {IDC_REPEAT_LABEL, u"Upprepa lösenordet:", u"Repeat password:"},
    {IDC_ENCRYPT, u"&Kryptera!", u"&Encrypt!"},
    {IDC_DECRYPT, u"&Dekryptera!", u"&Decrypt!"},
};

// What a screen reader says for a control that has no label before it: the
// cipher list follows the box of the repeated password.
static const TCaption AccessibleNames[] = {
    {IDC_ENCRYPTION, u"Kryptering", u"Encryption"},
};

// The menu; a shortcut is shown after a tab, as menus show it.
static const TCaption FileMenuCaptions[] = {
    {IDM_ADD_INTEGRATION, u"&Lägg till/uppdatera integrering med Windows",
     u"&Add/update integration with Windows"},
    {IDM_REMOVE_INTEGRATION, u"&Ta bort integrering med Windows",
     u"&Remove integration with Windows"},
    {0, nullptr, nullptr},  // separator
    {IDM_QUIT, u"&Avsluta!\tCtrl+Q", u"&Quit!\tCtrl+Q"},
};
static const TCaption HelpMenuCaptions[] = {
    {IDM_ABOUT, u"&Om...\tF1", u"&About...\tF1"},
};

// The input controls that the busy state toggles, in their order.
static const int InputControls[] = {IDC_FILENAME, IDC_FILE_LIST, IDC_BROWSE,
                                    IDC_PASSWORD, IDC_REPEAT,    IDC_ENCRYPTION};

const wchar_t* Pick(bool swedish, const TCaption& caption) {
  return reinterpret_cast<const wchar_t*>(swedish ? caption.Swedish : caption.English);
}

HMENU BuildPopup(bool swedish, const TCaption* items, std::size_t count) {
  const HMENU popup = CreatePopupMenu();
  for (std::size_t i = 0; i < count; ++i) {
    if (items[i].Id == 0)
      AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuW(popup, MF_STRING, UINT_PTR(items[i].Id), Pick(swedish, items[i]));
  }
  return popup;
}

TAcceleratorTable BuiltInAccelerators() {
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'Q', IDM_QUIT},
      {FVIRTKEY, VK_F1, IDM_ABOUT},
  };
  return TAcceleratorTable(CreateAcceleratorTableW(keys, int(sizeof keys / sizeof keys[0])));
}

HFONT MakeFont(const wchar_t* face, int height, BYTE charset) {
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

bool FileExistsOnDisk(const TText& name) {
  return SystemFileSystem().FileExists(name);
}

// One item of the cipher list, or its selection field, in the system's colours;
// indent: the text's distance from the left edge.
void DrawCipherItem(const DRAWITEMSTRUCT& draw, int indent) {
  const bool disabled = (draw.itemState & ODS_DISABLED) != 0;
  const bool selected = (draw.itemState & ODS_SELECTED) != 0 && !disabled;
  FillRect(draw.hDC, &draw.rcItem,
           GetSysColorBrush(disabled   ? COLOR_BTNFACE
                            : selected ? COLOR_HIGHLIGHT
                                       : COLOR_WINDOW));
  if (draw.itemID == UINT(-1)) return;
  const LRESULT length = SendMessageW(draw.hwndItem, CB_GETLBTEXTLEN, draw.itemID, 0);
  if (length <= 0) return;
  std::wstring text(std::size_t(length) + 1, L'\0');
  SendMessageW(draw.hwndItem, CB_GETLBTEXT, draw.itemID, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(std::size_t(length));

  const HGDIOBJ oldFont = SelectObject(
      draw.hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(draw.hwndItem, WM_GETFONT, 0, 0)));
  SetBkMode(draw.hDC, TRANSPARENT);
  SetTextColor(draw.hDC, GetSysColor(disabled   ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
  RECT textArea = draw.rcItem;
  textArea.left += indent;
  DrawTextW(draw.hDC, text.c_str(), int(text.size()), &textArea,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(draw.hDC, oldFont);
  if ((draw.itemState & ODS_FOCUS) != 0 && (draw.itemState & ODS_NOFOCUSRECT) == 0)
    DrawFocusRect(draw.hDC, &draw.rcItem);
}

}  // namespace

TfrmMain::TfrmMain(HINSTANCE instance, std::vector<TText> arguments, uint32_t started)
    : instance_(instance),
      arguments_(std::move(arguments)),
      started_(started),
      latestStart_(started) {}

// The window goes first: its controls use the fonts until then.
TfrmMain::~TfrmMain() {
  if (window_) DestroyWindow(window_);
}

bool TfrmMain::Create(int showCommand) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = SW_MAIN_WINDOW_CLASS;
  if (!RegisterClassExW(&windowClass)) return false;

  accelerators_ = LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  if (!accelerators_) {
    builtInAccelerators_ = BuiltInAccelerators();
    accelerators_ = builtInAccelerators_.Get();
  }

  if (!CreateWindowExW(0, SW_MAIN_WINDOW_CLASS, L"", WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                       ClientWidth, ClientHeight, nullptr, nullptr, instance_, this))
    return false;
  showCommand_ = showCommand;
  dpi_ = WindowDpi(window_);
  MakeFonts();
  CreateControls();
  FormCreate();
  FitClientArea();
  DragAcceptFiles(window_, TRUE);
  // FormCreate shows the window early when it takes a file from the command line.
  if (!IsWindowVisible(window_)) ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  return true;
}

void TfrmMain::CreateControls() {
  for (const TControlDesign& design : ControlDesigns)
    AddControl(design.ClassName, design.Style, design.ExStyle, design.Id, Scale(design.Left),
               Scale(design.Top), Scale(design.Width), Scale(design.Height),
               design.Font == TFontKind::Fixed ? fixedFont_.Get() : defaultFont_.Get());

  // No limit on the file name; the passwords take at most 8192 characters.
  SendMessageW(Control(IDC_FILENAME), EM_SETLIMITTEXT, 0, 0);
  for (int id : {IDC_PASSWORD, IDC_REPEAT}) {
    SendMessageW(Control(id), EM_SETLIMITTEXT, 8192, 0);
    SendMessageW(Control(id), EM_SETPASSWORDCHAR, WPARAM(L'*'), 0);
  }

  const HWND combo = Control(IDC_ENCRYPTION);
  for (const TCipherItem& item : CipherItems)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item.Caption)));
  SendMessageW(combo, CB_SETCURSEL, DefaultCipherIndex, 0);
  FitCipherList();
  AttachPictures();
  ShowWindow(Control(IDC_FILE_LIST), SW_HIDE);
}

void TfrmMain::MakeFonts() {
  defaultFont_.Reset(MakeFont(L"Verdana", Scale(11), ANSI_CHARSET));
  fixedFont_.Reset(MakeFont(L"Fixedsys", Scale(12), DEFAULT_CHARSET));
}

// The closed box is 23 pixels high (at 96 DPI) whatever height its font gives
// it; how the selection field's height maps to the box's height is the
// control's business, so the field is corrected until the box fits.
// (Wine, for one, reports the field two pixels higher than it was set.)
void TfrmMain::FitCipherList() {
  const HWND combo = Control(IDC_ENCRYPTION);
  int field = int(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT closed;
    GetWindowRect(combo, &closed);
    const int surplus = int(closed.bottom - closed.top) - Scale(ComboHeight);
    if (surplus == 0 || field <= surplus) break;
    field -= surplus;
    SendMessageW(combo, CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(field));
  }
  SendMessageW(combo, CB_SETITEMHEIGHT, 0, Scale(ComboItemHeight));
}

void TfrmMain::AttachPictures() {
  browsePicture_.Attach(instance_, IDB_FOLDER, Control(IDC_BROWSE), int(dpi_));
  encryptPicture_.Attach(instance_, IDB_LOCK_CLOSED, Control(IDC_ENCRYPT), int(dpi_));
  decryptPicture_.Attach(instance_, IDB_LOCK_OPEN, Control(IDC_DECRYPT), int(dpi_));
}

// The whole design again at a new DPI: rectangles, fonts, the list's heights,
// the labels' widths, the pictures.
void TfrmMain::LayOutControls() {
  for (const TControlDesign& design : ControlDesigns) {
    const HWND control = Control(design.Id);
    SetWindowPos(control, nullptr, Scale(design.Left), Scale(design.Top), Scale(design.Width),
                 Scale(design.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT,
                 WPARAM(design.Font == TFontKind::Fixed ? fixedFont_.Get() : defaultFont_.Get()),
                 TRUE);
  }
  for (int id : {IDC_FILENAME_LABEL, IDC_PASSWORD_LABEL, IDC_REPEAT_LABEL}) WidenToText(id);
  // The selection field starts again from the height it is measured with.
  SendMessageW(Control(IDC_ENCRYPTION), CB_SETITEMHEIGHT, WPARAM(-1),
               LPARAM(Scale(ComboHeight - 6)));
  FitCipherList();
  AttachPictures();
  if (!files_.empty()) SetControlText(IDC_FILENAME, FittedListLine());
}

// The window moved to a monitor of another DPI, or that monitor's scale
// changed: the system suggests a place and size, and the layout follows.
void TfrmMain::DpiChanged(UINT dpi, const RECT& suggested) {
  {
    // The old fonts go once the controls use the new ones.
    const TGdiObject<HFONT> oldDefaultFont = std::move(defaultFont_);
    const TGdiObject<HFONT> oldFixedFont = std::move(fixedFont_);
    dpi_ = dpi;
    MakeFonts();
    LayOutControls();
  }
  FitClientArea(&suggested);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HWND TfrmMain::AddControl(const wchar_t* className, DWORD style, DWORD exStyle, int id, int left,
                          int top, int width, int height, HFONT font) {
  const HWND control =
      CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, left, top, width,
                      height, window_, reinterpret_cast<HMENU>(INT_PTR(id)), instance_, nullptr);
  if (control) SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
  return control;
}

// The client area is 265 x 393 at 96 DPI under any frame and menu metrics (a
// menu bar that wraps takes more height; the frame's metrics may be another
// DPI's until the window is sized), and the window stands in the screen's
// centre unless it is placed.
void TfrmMain::FitClientArea(const RECT* place) {
  const int clientWidth = Scale(ClientWidth), clientHeight = Scale(ClientHeight);
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, WindowStyle, GetMenu(window_) != nullptr, 0);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (place)
    SetWindowPos(window_, nullptr, place->left, place->top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  else
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(window_, &client);
  width += clientWidth - (client.right - client.left);
  height += clientHeight - (client.bottom - client.top);
  const int left = place ? place->left : (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = place ? place->top : (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmMain::ApplyCaptions(bool swedish) {
  title_ = swedish ? u"Förseglaren " SW_VERSION_TEXT : u"Sealwright " SW_VERSION_TEXT;
  SetWindowTextW(window_, Wide(title_));

  const HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_POPUP,
              reinterpret_cast<UINT_PTR>(BuildPopup(swedish, FileMenuCaptions,
                                                    sizeof FileMenuCaptions / sizeof(TCaption))),
              swedish ? L"&Arkiv" : L"&File");
  AppendMenuW(menu, MF_POPUP,
              reinterpret_cast<UINT_PTR>(BuildPopup(swedish, HelpMenuCaptions,
                                                    sizeof HelpMenuCaptions / sizeof(TCaption))),
              swedish ? L"&Hjälp" : L"&Help");
  // The window no longer shows the previous menu once the new one is set.
  const TMenu previous(GetMenu(window_));
  SetMenu(window_, menu);
  menu_ = menu;

  for (const TCaption& caption : ControlCaptions)
    SetWindowTextW(Control(caption.Id), Pick(swedish, caption));
  for (int id : {IDC_FILENAME_LABEL, IDC_PASSWORD_LABEL, IDC_REPEAT_LABEL}) WidenToText(id);
  for (const TCaption& name : AccessibleNames)
    screenReader_.SetName(Control(name.Id), swedish ? name.Swedish : name.English);
}

// A label grows to its text when the font is wider than the designed one (a
// substitute for Verdana, another language); it never shrinks below its size.
void TfrmMain::WidenToText(int id) {
  const HWND label = Control(id);
  const TText text = ControlText(id);
  RECT needed = {0, 0, 0, 0};
  {
    const TWindowDc dc(label);
    const HGDIOBJ previous =
        SelectObject(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(dc.Get(), Wide(text), int(text.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc.Get(), previous);
  }
  RECT bounds;
  GetWindowRect(label, &bounds);
  if (needed.right > bounds.right - bounds.left)
    SetWindowPos(label, nullptr, 0, 0, needed.right, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TText TfrmMain::ControlText(int id) const {
  const HWND control = Control(id);
  TText text(std::size_t(GetWindowTextLengthW(control)) + 1, u'\0');
  const int copied =
      GetWindowTextW(control, reinterpret_cast<wchar_t*>(&text[0]), int(text.size()));
  text.resize(std::size_t(copied > 0 ? copied : 0));
  return text;
}

void TfrmMain::SetControlText(int id, const TText& text) {
  SetWindowTextW(Control(id), Wide(text));
}

void TfrmMain::SetLineText(int id, const TText& text) {
  if (ControlText(id) == text) return;
  SetControlText(id, text);
  screenReader_.TextChanged(Control(id));
}

void TfrmMain::SetStatusText(const TText& text) {
  SetLineText(IDC_STATUS, text);
}

void TfrmMain::SetPercentText(const TText& text) {
  // A percentage posted before the line was emptied must not bring it back.
  if (text.empty()) {
    MSG stale;
    while (PeekMessageW(&stale, window_, WM_PROGRESS, WM_PROGRESS, PM_REMOVE)) {
    }
  }
  if (fileCounter_.empty())
    SetLineText(IDC_PERCENT, text);
  else
    SetLineText(IDC_PERCENT, text.empty() ? fileCounter_ : fileCounter_ + u": " + text);
}

// A file chosen from outside the box (command line, Browse, a drop): its name
// goes into the box, which runs the button rule, and the password is next.
void TfrmMain::TakeFileName(const TText& name) {
  ClearFileList();
  SetControlText(IDC_FILENAME, name);
  focusBeforeDeactivation_ = Control(IDC_PASSWORD);
  SetFocus(Control(IDC_PASSWORD));
}

// One name is taken whatever it names, as it always was; of several, only
// files can be worked on.
void TfrmMain::TakeFileNames(const std::vector<TText>& names) {
  if (names.size() == 1) {
    TakeFileName(names.front());
    return;
  }
  std::vector<TText> files;
  for (const TText& name : names)
    if (FileExistsOnDisk(name)) ::AddFileNames(files, {name});
  if (files.size() == 1) TakeFileName(files.front());
  if (files.size() < 2) return;
  // In the order of their names: the processes of a selection arrive in any order.
  std::sort(files.begin(), files.end(),
            [](const TText& a, const TText& b) { return UpperText(a) < UpperText(b); });
  files_ = files;
  ShowFileList();
}

void TfrmMain::AddFileNames(const std::vector<TText>& names) {
  std::vector<TText> files = files_;
  const TText typed = ControlText(IDC_FILENAME);
  if (files.empty() && FileExistsOnDisk(typed)) files.push_back(typed);
  ::AddFileNames(files, names);
  TakeFileNames(files);
}

// The box shows the list and cannot be typed in: a file name typed there
// would mean one file again, which Browse or a drop say more plainly.
void TfrmMain::ShowFileList() {
  SetControlText(IDC_FILENAME_LABEL, PickText(u"Filer:", u"Files:"));
  SendMessageW(Control(IDC_FILENAME), EM_SETREADONLY, TRUE, 0);
  ShowListButton(true);
  SetControlText(IDC_FILENAME, FittedListLine());
  focusBeforeDeactivation_ = Control(IDC_PASSWORD);
  SetFocus(Control(IDC_PASSWORD));
}

// As many names as the box shows whole, then "…"; the list shows them all.
TText TfrmMain::FittedListLine() const {
  const HWND box = Control(IDC_FILENAME);
  RECT client;
  GetClientRect(box, &client);
  const DWORD margins = DWORD(SendMessageW(box, EM_GETMARGINS, 0, 0));
  const int room = int(client.right - client.left) - LOWORD(margins) - HIWORD(margins);
  const TWindowDc dc(box);
  const HGDIOBJ previous =
      SelectObject(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  TText line;
  for (std::size_t shown = files_.size() + 1; shown-- > 0;) {
    line = FileListLine(files_, shown);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc.Get(), Wide(line), int(line.size()), &size);
    if (size.cx <= room) break;
  }
  SelectObject(dc.Get(), previous);
  return line;
}

void TfrmMain::ClearFileList() {
  if (files_.empty()) return;
  files_.clear();
  for (const TCaption& caption : ControlCaptions)
    if (caption.Id == IDC_FILENAME_LABEL)
      SetWindowTextW(Control(caption.Id), Pick(IsSwedish(), caption));
  SendMessageW(Control(IDC_FILENAME), EM_SETREADONLY, FALSE, 0);
  ShowListButton(false);
}

void TfrmMain::ShowListButton(bool shown) {
  const HWND button = Control(IDC_FILE_LIST);
  const LONG style = GetWindowLongW(button, GWL_STYLE);
  SetWindowLongW(button, GWL_STYLE, shown ? style | WS_TABSTOP : style & ~LONG(WS_TABSTOP));
  ShowWindow(button, shown ? SW_SHOWNA : SW_HIDE);
}

// Files taken out of the list leave it; one left is the file name again.
void TfrmMain::btnListClick() {
  const std::vector<TText> kept = EditFileList(instance_, window_, files_);
  if (kept.size() == files_.size()) return;
  if (!kept.empty()) {
    TakeFileNames(kept);
    return;
  }
  ClearFileList();
  SetControlText(IDC_FILENAME, u"");
  focusBeforeDeactivation_ = Control(IDC_FILENAME);
  SetFocus(Control(IDC_FILENAME));
}

// ---- Event handlers ---------------------------------------------------------

void TfrmMain::FormCreate() {
  // Each phase is read out; the percentage at most every few seconds.
  screenReader_.MarkLive(Control(IDC_STATUS), 0);
  screenReader_.MarkLive(Control(IDC_PERCENT), PercentQuietMs);
  ApplyCaptions(IsSwedish());

  const HWND combo = Control(IDC_ENCRYPTION);
  const int current = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const int stored = CipherIndexFromSetting(ReadSetting(SettingsSection, SettingsKey, current));
  SendMessageW(combo, CB_SETCURSEL, WPARAM(stored), 0);

  const std::vector<TText> files = CommandLineFiles(arguments_, FileExistsOnDisk);
  if (!files.empty()) {
    FitClientArea();
    ShowWindow(window_, showCommand_);
    UpdateWindow(window_);
    TakeFileNames(files);
  }
}

void TfrmMain::FormDestroy() {
  screenReader_.Clear();
  const int selected = int(SendMessageW(Control(IDC_ENCRYPTION), CB_GETCURSEL, 0, 0));
  WriteSetting(SettingsSection, SettingsKey, CipherIndexFromSetting(selected));
}

// The separators keep their one-pixel lines at any DPI, as the system's own
// etched lines do.
void TfrmMain::FormPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  for (int top : SeparatorTops) {
    const int y = Scale(top);
    DrawEtchedLine(dc, SystemColor(COLOR_BTNFACE), Scale(SeparatorLeft), y, Scale(SeparatorRight),
                   y, true, SeparatorAmount);
  }
  EndPaint(window_, &paint);
}

void TfrmMain::SetCommandButtons(int enabledId) {
  SetCommandButtons(enabledId, enabledId == IDC_ENCRYPT, enabledId == IDC_DECRYPT);
}

void TfrmMain::SetCommandButtons(int defaultId, bool encrypt, bool decrypt) {
  for (int id : {IDC_ENCRYPT, IDC_DECRYPT}) {
    EnableWindow(Control(id), id == IDC_ENCRYPT ? encrypt : decrypt);
    SendMessageW(Control(id), BM_SETSTYLE, id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                 TRUE);
  }
  defaultButtonId_ = defaultId;
}

// A list enables each button that applies to one of its files; the first
// file's button is the default.
void TfrmMain::txtFileNameChange() {
  if (!files_.empty()) {
    bool encrypt = false, decrypt = false;
    int defaultId = 0;
    for (const TText& file : files_) {
      const TCommandButton button = ChooseCommandButton(SystemFileSystem(), file);
      encrypt = encrypt || button == TCommandButton::Encrypt;
      decrypt = decrypt || button == TCommandButton::Decrypt;
      if (defaultId == 0 && button != TCommandButton::None)
        defaultId = button == TCommandButton::Encrypt ? IDC_ENCRYPT : IDC_DECRYPT;
    }
    SetCommandButtons(defaultId, encrypt, decrypt);
    return;
  }
  switch (ChooseCommandButton(SystemFileSystem(), ControlText(IDC_FILENAME))) {
    case TCommandButton::Encrypt: SetCommandButtons(IDC_ENCRYPT); break;
    case TCommandButton::Decrypt: SetCommandButtons(IDC_DECRYPT); break;
    case TCommandButton::None: SetCommandButtons(0); break;
  }
}

// Enter presses the focused push button, else the enabled command button.
int TfrmMain::DefaultButtonId() const {
  const HWND focus = GetFocus();
  for (int id : {IDC_FILE_LIST, IDC_BROWSE, IDC_ENCRYPT, IDC_DECRYPT})
    if (focus == Control(id) && IsWindowEnabled(focus)) return id;
  return defaultButtonId_;
}

void TfrmMain::btnBrowseClick() {
  // One entry, "description|pattern"; the dialog wants the parts null-separated.
  TText dialogFilter = PickText(u"Alla filer (*.*)|*.*", u"All files (*.*)|*.*") + TText(2, u'\0');
  for (char16_t& ch : dialogFilter)
    if (ch == u'|') ch = u'\0';
  const TText title = PickText(u"Bläddra...", u"Browse...");

  constexpr std::size_t NameCapacity = 32768;
  TText name = lastBrowsedName_.substr(0, NameCapacity - 1);
  name.resize(NameCapacity, u'\0');
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = Wide(dialogFilter);
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = reinterpret_cast<wchar_t*>(&name[0]);
  dialog.nMaxFile = DWORD(NameCapacity);
  dialog.lpstrTitle = Wide(title);
  dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_ALLOWMULTISELECT;
  if (!GetOpenFileNameW(&dialog)) return;
  const std::vector<TText> names = OpenDialogNames(name);
  if (names.empty()) return;
  lastBrowsedName_ = names.front();
  TakeFileNames(names);
}

void TfrmMain::btnEncryptClick() {
  RunCommand(TCommandKind::Encrypt);
}

void TfrmMain::btnDecryptClick() {
  RunCommand(TCommandKind::Decrypt);
}

void TfrmMain::RunCommand(TCommandKind kind) {
  if (commandRunning_) return;
  commandRunning_ = true;
  stopRequested_ = false;
  TCommandRequest request;
  request.FileName = WithLongNames(ControlText(IDC_FILENAME));
  request.Password = ControlText(IDC_PASSWORD);
  request.RepeatPassword = ControlText(IDC_REPEAT);
  request.CipherIndex = int(SendMessageW(Control(IDC_ENCRYPTION), CB_GETCURSEL, 0, 0));
  // A file that does not open with the chosen setting is tried with the
  // others before the error, and the one that opens it is offered: for that
  // file, or in a batch for all its files when it is the first one checked.
  request.OfferOtherSettings = kind == TCommandKind::Decrypt;
  TWindowCommandUi ui(*this);
  if (kind == TCommandKind::Encrypt) ui.WarnBeforeQuestion(WeakCipherWarning(request.CipherIndex));
  try {
    // The outcome was shown to the user by the command itself; the window
    // goes back to waiting for the next one whatever it was.
    if (!files_.empty())
      RunWindowBatch(*this, kind, files_, request);
    else
      (void)RunOneFile(kind, ui, SystemFileSystem(), request);
  } catch (...) {
    // The commands report their own failures; this is the last guard before
    // an exception would cross into the system's code.
    RestoreCursor();
    SetFileCounter(u"");
    SetStatusText(u"");
    SetPercentText(u"");
    ::ErrorBox(window_, PickText(u"Ett fel uppstod.", u"An error occurred."));
  }
  // A command cut short by an error it did not expect (which the batch runner
  // reports for it) may not have ended the busy state: the window is ready
  // for the next one whatever happened.
  if (!IsWindowEnabled(Control(IDC_FILENAME))) {
    RestoreCursor();
    LeaveBusyState();
  }
  commandRunning_ = false;
  if (closeRequested_) DestroyWindow(window_);
}

void TfrmMain::mnuMainFileAddUpdateIntegrationClick() {
  const TShellIntegrationResult result =
      AddShellIntegration(SystemRegistry(), SystemFacts().ExecutablePath());
  if (result.Succeeded)
    ::InfoBox(window_, result.Message);
  else
    ::ErrorBox(window_, result.Message);
}

void TfrmMain::mnuMainFileRemoveIntegrationClick() {
  const TShellIntegrationResult result = RemoveShellIntegration(SystemRegistry());
  if (result.Succeeded)
    ::InfoBox(window_, result.Message);
  else
    ::ErrorBox(window_, result.Message);
}

void TfrmMain::mnuMainFileQuitClick() {
  SendMessageW(window_, WM_CLOSE, 0, 0);
}

void TfrmMain::mnuMainHelpAboutClick() {
  AboutBox(window_,
           PickText(u"Förseglaren är skapad av utvecklarna av Sealwright.",
                    u"Sealwright was created by the Sealwright developers."),
           PickText(u"Om ", u"About ") + title_);
}

void TfrmMain::ProgressMessage(WPARAM percent, LPARAM kind) {
  if (kind != ProgressDigest && kind != ProgressEncrypt && kind != ProgressDecrypt) return;
  SetPercentText(PercentText(int32_t(percent)));
  PumpMessages();
}

void TfrmMain::FilesDropped(HDROP drop) {
  // While a command runs, its file name is not to be replaced.
  if (!commandRunning_) {
    std::vector<TText> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      if (length == 0) continue;
      TText name(std::size_t(length) + 1, u'\0');
      const UINT copied = DragQueryFileW(drop, i, reinterpret_cast<wchar_t*>(&name[0]), length + 1);
      name.resize(copied);
      names.push_back(name);
    }
    if (!names.empty()) {
      SetForegroundWindow(window_);
      TakeFileNames(names);
    }
  }
  DragFinish(drop);
}

// A later process of the same selection (Handover.h) sends its files; they
// are taken while no command runs, only from a process that started within
// the moment after this one.
bool TfrmMain::FilesHandedOver(const COPYDATASTRUCT& data) {
  if (data.dwData != HandoverTag || commandRunning_ || data.cbData % sizeof(char16_t) != 0 ||
      !data.lpData)
    return false;
  const TText message(static_cast<const char16_t*>(data.lpData), data.cbData / sizeof(char16_t));
  uint32_t senderStart = 0;
  std::vector<TText> names;
  if (!DecodeHandover(message, senderStart, names) || !JoinsBurst(latestStart_, senderStart))
    return false;
  latestStart_ = LaterStart(latestStart_, senderStart);
  AddFileNames(names);
  SetForegroundWindow(window_);
  return true;
}

// A close during a question answers it; during the work it asks whether to
// stop.
void TfrmMain::CloseDuringCommand() {
  if (!questionOpen_) {
    AskToStop(true);
    return;
  }
  questionClosed_ = true;
  closeRequested_ = true;
  CloseQuestionBox();
}

// Asked once: a close or Esc while the question is open adds nothing; a close
// after Yes still closes the window once the command has stopped. The command
// is below on this thread's stack and waits meanwhile.
void TfrmMain::AskToStop(bool closing) {
  if (stopRequested_) closeRequested_ = closeRequested_ || closing;
  if (stopQuestionOpen_ || stopRequested_) return;
  stopQuestionOpen_ = true;
  const bool stop = ConfirmBox(window_, closing ? StopQuestion() : StopWorkQuestion());
  stopQuestionOpen_ = false;
  if (!stop) return;
  if (!commandRunning_) {
    if (closing) DestroyWindow(window_);
    return;
  }
  stopRequested_ = true;
  closeRequested_ = closeRequested_ || closing;
}

bool TfrmMain::Question(const std::function<bool()>& box) {
  questionOpen_ = true;
  questionClosed_ = false;
  const bool yes = box();
  questionOpen_ = false;
  return yes && !questionClosed_;
}

namespace {

BOOL CALLBACK AnswerNoIfQuestionBox(HWND window, LPARAM owner) {
  wchar_t className[16] = {};
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) && IsWindowVisible(window) &&
      GetClassNameW(window, className, 16) && std::wcscmp(className, L"#32770") == 0)
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  return TRUE;
}

}  // namespace

// The question's box is the dialog this thread shows for the window; a box
// that has no No button stays, and its answer counts as No all the same.
void TfrmMain::CloseQuestionBox() {
  EnumThreadWindows(GetCurrentThreadId(), AnswerNoIfQuestionBox, reinterpret_cast<LPARAM>(window_));
}

// ---- Busy state -------------------------------------------------------------

void TfrmMain::EnterBusyState() {
  for (int id : InputControls) EnableWindow(Control(id), !IsWindowEnabled(Control(id)));
  EnableWindow(Control(IDC_ENCRYPT), FALSE);
  EnableWindow(Control(IDC_DECRYPT), FALSE);
  // The disabled control had the focus: the window takes the keys (Esc).
  if (GetActiveWindow() == window_) SetFocus(window_);
  PumpMessages();
  SetBusyCursor();
}

void TfrmMain::LeaveBusyState() {
  for (int id : InputControls) EnableWindow(Control(id), !IsWindowEnabled(Control(id)));
  ClearFileList();
  SetCommandButtons(0);
  SetControlText(IDC_FILENAME, u"");
  SetControlText(IDC_PASSWORD, u"");
  SetControlText(IDC_REPEAT, u"");
  focusBeforeDeactivation_ = Control(IDC_FILENAME);
  SetFocus(Control(IDC_FILENAME));
}

// ---- Messages ---------------------------------------------------------------

bool TfrmMain::PreTranslate(MSG& message) {
  if (!window_) return false;
  if (accelerators_ && TranslateAcceleratorW(window_, accelerators_, &message)) return true;
  // Esc during a command asks whether to stop it, as closing does.
  if (commandRunning_ && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    AskToStop(false);
    return true;
  }
  if (!IsDialogMessageW(window_, &message)) return false;
  if (message.message == WM_KEYDOWN) ShowDefaultButton();
  return true;
}

// The dialog manager moves the default-button frame to a push button that
// gets the focus by Tab and takes it from all when the focus goes elsewhere;
// a dialog would then give it back to its default button, and so does this.
void TfrmMain::ShowDefaultButton() {
  const int shownId = DefaultButtonId();
  for (int id : {IDC_FILE_LIST, IDC_BROWSE, IDC_ENCRYPT, IDC_DECRYPT}) {
    const HWND button = Control(id);
    const bool isDefault = (GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    if (isDefault != (id == shownId))
      SendMessageW(button, BM_SETSTYLE, id == shownId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

LRESULT CALLBACK TfrmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TfrmMain* form;
  if (message == WM_NCCREATE) {
    form = static_cast<TfrmMain*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    ScaleNonClientArea(window);
  } else {
    form = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      HandleCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_PROGRESS: ProgressMessage(wParam, lParam); return 0;
    case WM_WINDOW_CALL: (*reinterpret_cast<const std::function<void()>*>(lParam))(); return 0;
    case WM_PAINT: FormPaint(); return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlType != ODT_COMBOBOX) break;
      // The selection field is fitted to the 23-pixel box after creation.
      measure->itemHeight =
          UINT(Scale(measure->itemID == UINT(-1) ? ComboHeight - 6 : ComboItemHeight));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlType != ODT_COMBOBOX) break;
      DrawCipherItem(*draw, Scale(ComboTextIndent));
      return TRUE;
    }
    case DM_GETDEFID: {
      const int id = DefaultButtonId();
      return id != 0 ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case WM_ACTIVATE:
      // A plain window does not keep its focused control across activations
      // (a message box, another program): this one does, as a dialog would.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) focusBeforeDeactivation_ = focus;
      } else if (!HIWORD(wParam)) {
        const HWND target =
            focusBeforeDeactivation_ ? focusBeforeDeactivation_ : Control(IDC_FILENAME);
        SetFocus(IsWindowEnabled(target) ? target : window_);
      }
      return 0;
    case WM_SETCURSOR:
      if (BusyCursorShown()) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_DROPFILES: FilesDropped(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_DPICHANGED:
      DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETTINGCHANGE:
      // The regional settings may have changed: the language follows them.
      SetThreadLocale(LOCALE_USER_DEFAULT);
      SetLanguageLocaleId(PlatformLocaleId());
      break;
    case WM_QUERYENDSESSION:
      // A command half done would leave a temporary file or a broken original.
      if (commandRunning_) return FALSE;
      break;
    case WM_COPYDATA:
      return FilesHandedOver(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_CLOSE:
      if (commandRunning_)
        CloseDuringCommand();
      else
        DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      FormDestroy();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void TfrmMain::HandleCommand(int id, int code, HWND control) {
  // Clicks reach a button only while it is enabled, also when posted.
  const bool clicked = control && code == BN_CLICKED && IsWindowEnabled(control);
  switch (id) {
    case IDC_FILENAME:
      if (code == EN_CHANGE) txtFileNameChange();
      break;
    case IDC_BROWSE:
      if (clicked) btnBrowseClick();
      break;
    case IDC_FILE_LIST:
      if (clicked) btnListClick();
      break;
    case IDC_ENCRYPT:
      if (clicked) btnEncryptClick();
      break;
    case IDC_DECRYPT:
      if (clicked) btnDecryptClick();
      break;
    case IDM_ADD_INTEGRATION:
      if (!control) mnuMainFileAddUpdateIntegrationClick();
      break;
    case IDM_REMOVE_INTEGRATION:
      if (!control) mnuMainFileRemoveIntegrationClick();
      break;
    case IDM_QUIT:
      if (!control) mnuMainFileQuitClick();
      break;
    case IDM_ABOUT:
      if (!control) mnuMainHelpAboutClick();
      break;
    default: break;
  }
}
