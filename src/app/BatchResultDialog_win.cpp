/*
 * Shows the outcome of a batch in a modal, resizable dialog: an icon and a line of counts above a
 * list of files, with buttons to close it or copy the report. ShowBatchResult keeps the state on
 * its stack and hands its address to ResultProc, which stores it in the window for later messages.
 * Opening runs in a fixed order: DPI and texts, then the list's rows, then the first size, which
 * is computed from those rows. After that each resize goes through Layout.
 */
#include "app/BatchResultDialog_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "app/ControlIds.h"
#include "app/FormToolz_win.h"
#include "app/ScreenReader_win.h"
#include "platform/Language.h"
#include "platform/WinOwners_win.h"

namespace {

// IDI_ERROR and IDI_INFORMATION, the message boxes' own icons.
const WORD kErrorIcon = 32513, kInformationIcon = 32516;

// The design at 96 DPI, in pixels.
const int kMargin = 11, kGap = 7, kIconSize = 32, kButtonHeight = 25, kButtonMinWidth = 88,
          kButtonPadding = 24, kWidth = 760, kMinWidth = 380, kMinHeight = 240, kCellPadding = 16,
          kWideColumn = 360, kResultColumn = 220;

// Lives in ShowBatchResult's frame for as long as the dialog is open. Report is a reference to the
// caller's object, not a copy, so it must outlive the dialog.
struct TResultState {
  const TBatchReport& Report;
  TText Caption;
  UINT Dpi = USER_DEFAULT_SCREEN_DPI;
  // The list is the dialog's only control of its kind, with no label before it.
  TScreenReaderAnnotations ScreenReader{};
};

// MulDiv rounds to the nearest pixel: a margin of 11 at 144 DPI is 16.5 and becomes 17.
int Scale(const TResultState& state, int length) {
  return MulDiv(length, int(state.Dpi), USER_DEFAULT_SCREEN_DPI);
}

// The size the text takes in the control's font: on one line, or broken
// into lines of at most `width`.
SIZE TextSize(HWND control, const TText& text, int width = 0) {
  const TWindowDc dc(control);
  // A fresh DC holds the system font, so the control's own font is selected before measuring. The
  // old one goes back before the DC is released.
  const HGDIOBJ previous =
      SelectObject(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect = {0, 0, width, 0};
  DrawTextW(dc.Get(), Wide(text), int(text.size()), &rect,
            DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc.Get(), previous);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

TText WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra unit makes room for the terminator GetWindowTextW writes. The reported length may be
  // larger than the text, so the string is then cut to the count actually copied.
  TText text(std::size_t(length) + 1, u'\0');
  text.resize(
      std::size_t(GetWindowTextW(window, reinterpret_cast<wchar_t*>(&text[0]), length + 1)));
  return text;
}

int ButtonWidth(const TResultState& state, HWND button) {
  return std::max(Scale(state, kButtonMinWidth),
                  int(TextSize(button, WindowText(button)).cx) + Scale(state, kButtonPadding));
}

// Where the controls stand in a client area of `width` x `height`; the
// height the counts need comes back, so the first size can be chosen.
int Layout(HWND dialog, const TResultState& state, int width, int height) {
  const int margin = Scale(state, kMargin), gap = Scale(state, kGap),
            icon = Scale(state, kIconSize), buttonHeight = Scale(state, kButtonHeight);
  const HWND counts = GetDlgItem(dialog, IDC_RESULT_COUNTS);
  const int textLeft = margin + icon + margin;
  // Kept at least an icon wide in a very narrow window, because TextSize takes a width of 0 or
  // less as a request for a single line.
  const int textWidth = std::max(width - textLeft - margin, icon);
  const int textHeight = int(TextSize(counts, state.Report.Counts, textWidth).cy);
  const int headHeight = std::max(icon, textHeight);
  const HWND ok = GetDlgItem(dialog, IDOK), copy = GetDlgItem(dialog, IDC_RESULT_COPY);
  const int okWidth = ButtonWidth(state, ok), copyWidth = ButtonWidth(state, copy);
  const int buttonTop = height - margin - buttonHeight;
  const int listTop = margin + headHeight + gap;
  // The five controls move in one step, which avoids drawing them in between. DeferWindowPos may
  // return a new handle or null; after a null the remaining moves are skipped and there is nothing
  // left to end.
  HDWP moves = BeginDeferWindowPos(5);
  const auto place = [&](HWND control, int x, int y, int w, int h) {
    if (moves)
      moves = DeferWindowPos(moves, control, nullptr, x, y, std::max(w, 0), std::max(h, 0),
                             SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(GetDlgItem(dialog, IDC_RESULT_ICON), margin, margin, icon, icon);
  // Counts shorter than the icon are centred beside it: text 16 high next to an icon of 32 starts
  // 8 below the margin. Taller text starts at the margin and pushes the list down through
  // headHeight.
  place(counts, textLeft, margin + std::max(0, (icon - textHeight) / 2), textWidth, textHeight);
  place(GetDlgItem(dialog, IDC_RESULT_LIST), margin, listTop, width - 2 * margin,
        buttonTop - gap - listTop);
  place(ok, width - margin - okWidth, buttonTop, okWidth, buttonHeight);
  place(copy, width - margin - okWidth - gap - copyWidth, buttonTop, copyWidth, buttonHeight);
  if (moves) EndDeferWindowPos(moves);
  InvalidateRect(dialog, nullptr, TRUE);
  return headHeight;
}

// The list's UTF-16 messages, whichever character set the headers default to.
int StringWidth(HWND list, const TText& text) {
  return int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(Wide(text))));
}

// Cell 0 inserts the row and the others only set text in it, so a row's cells must be written from
// 0 upwards.
void SetCell(HWND list, int row, int cell, const TText& text) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = cell;
  item.pszText = const_cast<wchar_t*>(Wide(text));
  if (cell == 0)
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  else
    SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

// Builds the columns, then the rows, while tracking the widest text of each column. The columns
// must exist first, and BatchReportColumns may return at most four titles, since `cells` holds
// four texts per row.
void Fill(HWND list, const TResultState& state) {
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  const std::vector<TText> titles = BatchReportColumns();
  std::vector<int> widths;
  for (const TText& title : titles) widths.push_back(StringWidth(list, title));
  for (std::size_t i = 0; i < titles.size(); ++i) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(Wide(titles[i]));
    column.iSubItem = int(i);
    column.cx = widths[i];
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
  }
  // Redrawing is off while rows are added, so that a long report doesn't repaint the list for each
  // cell.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  int row = 0;
  for (const TBatchReportRow& report : state.Report.Rows) {
    const TText* cells[] = {&report.Name, &report.Folder, &report.Result, &report.Messages};
    for (std::size_t cell = 0; cell < widths.size(); ++cell) {
      SetCell(list, row, int(cell), *cells[cell]);
      widths[cell] = std::max(widths[cell], StringWidth(list, *cells[cell]));
    }
    ++row;
  }
  // Long names and folders are cut, to leave room for what happened; the
  // last column scrolls sideways to its longest message.
  const int caps[] = {kWideColumn, kWideColumn, kResultColumn};
  for (std::size_t cell = 0; cell < widths.size(); ++cell) {
    // LVM_GETSTRINGWIDTHW measures the bare text, so the cell's inner space is added here. At 96
    // DPI a name 500 wide gives 516 and is cut to 360, while a message of 500 keeps its 516.
    int width = widths[cell] + Scale(state, kCellPadding);
    if (cell < 3) width = std::min(width, Scale(state, caps[cell]));
    ListView_SetColumnWidth(list, int(cell), width);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// The first size shows every row where the screen has room for them, and
// never more than the screen's work area; the dialog stands over its owner.
void FirstSize(HWND dialog, TResultState& state) {
  HMONITOR monitor = MonitorFromWindow(GetWindow(dialog, GW_OWNER), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  // The primary screen's full size stands in if the monitor can't be queried.
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;
  const HWND list = GetDlgItem(dialog, IDC_RESULT_LIST);
  // With -1 for each argument the list estimates the space for the items it holds now, hence Fill
  // has to run before this.
  const DWORD rows = DWORD(ListView_ApproximateViewRect(list, -1, -1, -1));
  // Adjusting an empty rectangle leaves just the thickness of the borders and caption, which
  // converts between client and outer sizes below.
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongW(dialog, GWL_EXSTYLE)));
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  const int width = std::min(Scale(state, kWidth), int(work.right - work.left) - frameWidth);
  // Called for the height of the head at the final width, as the counts may wrap. The positions it
  // sets are provisional; the WM_SIZE from SetWindowPos below lays the controls out again.
  const int head = Layout(dialog, state, width, Scale(state, kMinHeight));
  // Mirrors the vertical sums in Layout, so the two must change together. At 96 DPI with a head of
  // 32 the fixed parts are 11 + 32 + 7 + 7 + 25 + 11 = 93; the rest is rows and a horizontal
  // scroll bar.
  const int wanted = Scale(state, kMargin) + head + Scale(state, kGap) + HIWORD(rows) +
                     GetSystemMetrics(SM_CYHSCROLL) + Scale(state, kGap) +
                     Scale(state, kButtonHeight) + Scale(state, kMargin);
  const int height = std::min(std::max(wanted, Scale(state, kMinHeight)),
                              int(work.bottom - work.top) - frameHeight);
  RECT owner = work;
  GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
  const int outerWidth = width + frameWidth, outerHeight = height + frameHeight;
  // Centred on the owner, then pushed inside the work area: an owner from 100 to 900 and a dialog
  // 776 wide give (1000 - 776) / 2 = 112. The upper bound can't fall below the lower, because the
  // width was already limited to the work area.
  const int left = std::clamp(int(owner.left + owner.right - outerWidth) / 2, int(work.left),
                              int(work.right) - outerWidth);
  const int top = std::clamp(int(owner.top + owner.bottom - outerHeight) / 2, int(work.top),
                             int(work.bottom) - outerHeight);
  SetWindowPos(dialog, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The whole report as text, for another program; false when the clipboard
// could not be had.
bool CopyReport(HWND dialog, const TResultState& state) {
  const TText text = BatchReportText(state.Report);
  // Counts the terminator, which CF_UNICODETEXT requires: three characters take 8 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (!OpenClipboard(dialog)) return false;
  bool copied = false;
  if (EmptyClipboard()) {
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* target = GlobalLock(memory)) {
        std::memcpy(target, text.c_str(), bytes);
        GlobalUnlock(memory);
        // On success the system owns the memory and it must not be freed here; on failure it is
        // still ours, and is freed below.
        copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!copied) GlobalFree(memory);
    }
  }
  CloseClipboard();
  return copied;
}

INT_PTR CALLBACK ResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it. Windows sends messages such as WM_GETMINMAXINFO before
  // that, which is why the other cases test it.
  auto* state = reinterpret_cast<TResultState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // Stored before anything else, since FirstSize triggers a nested WM_SIZE that must find the
      // state here to lay out the controls.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<TResultState*>(lParam);
      state->Dpi = WindowDpi(dialog);
      SetWindowTextW(dialog, Wide(state->Caption));
      SetDlgItemTextW(dialog, IDC_RESULT_COUNTS, Wide(state->Report.Counts));
      SetDlgItemTextW(dialog, IDC_RESULT_COPY, Wide(PickText(u"&Kopiera", u"&Copy")));
      SendDlgItemMessageW(
          dialog, IDC_RESULT_ICON, STM_SETICON,
          reinterpret_cast<WPARAM>(LoadIconW(
              nullptr, MAKEINTRESOURCEW(state->Report.AnyFailed ? kErrorIcon : kInformationIcon))),
          0);
      const HWND list = GetDlgItem(dialog, IDC_RESULT_LIST);
      state->ScreenReader.SetName(list, PickText(u"Filer", u"Files"));
      Fill(list, *state);
      FirstSize(dialog, *state);
      SetFocus(GetDlgItem(dialog, IDOK));
      // FALSE tells the dialog manager to leave the focus on OK, where it was just set.
      return FALSE;
    }
    case WM_DESTROY:
      if (state) state->ScreenReader.Clear();
      return FALSE;
    case WM_SIZE:
      // A minimized window has no client area to arrange.
      if (state && wParam != SIZE_MINIMIZED) Layout(dialog, *state, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_GETMINMAXINFO:
      if (state) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = Scale(*state, kMinWidth);
        limits->ptMinTrackSize.y = Scale(*state, kMinHeight);
      }
      return TRUE;
    case WM_DPICHANGED:
      if (state) {
        // Updated before the move, because SetWindowPos sends WM_SIZE while it runs and Layout
        // scales by this value.
        state->Dpi = HIWORD(wParam);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(dialog, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RESULT_COPY:
          if (HIWORD(wParam) == BN_CLICKED && state && !CopyReport(dialog, *state))
            MessageBeep(MB_ICONWARNING);
          return TRUE;
        case IDOK:
        // Escape and the title bar's close button arrive as IDCANCEL.
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: break;
      }
      break;
    default: break;
  }
  return FALSE;
}

}  // namespace

void ShowBatchResult(HWND owner, const TBatchReport& report) {
  // The dialog borrows its owner's title. DialogBoxParamW returns only once the dialog has closed,
  // so passing the address of a local is sound.
  TResultState state{report, WindowText(owner)};
  DialogBoxParamW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)),
                  MAKEINTRESOURCEW(IDD_BATCH_RESULT), owner, ResultProc,
                  reinterpret_cast<LPARAM>(&state));
}
