/*
 * Runs a modal list box on a copy of the caller's files and returns what remains. EditFileList
 * keeps the state on its stack and passes its address to ListProc, which stores it in DWLP_USER;
 * the Remove button leads to RemoveSelected, which erases from the state and has Fill rebuild the
 * list. List positions serve as indexes into Files, so the list box must keep that order.
 */
#include "app/FileListDialog_win.h"

#include <algorithm>

#include "app/ControlIds.h"
#include "app/ScreenReader_win.h"
#include "base/ShownName.h"
#include "platform/Language.h"
#include "platform/WinOwners_win.h"

namespace {

struct TListState {
  std::vector<TText> Files;
  // The list is the dialog's first control, with no label before it.
  TScreenReaderAnnotations ScreenReader{};
};

// Long paths stay readable: the list scrolls sideways to its widest line.
void FitHorizontalExtent(HWND list, const std::vector<TText>& files) {
  const TWindowDc dc(list);
  // Text is measured in the list's own font, not the context's default one.
  const HGDIOBJ previous =
      SelectObject(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (const TText& file : files) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc.Get(), Wide(file), int(file.size()), &size);
    widest = std::max(widest, int(size.cx));
  }
  SelectObject(dc.Get(), previous);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 8), 0);
}

void Fill(HWND dialog, const TListState& state) {
  const HWND list = GetDlgItem(dialog, IDC_LIST_FILES);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // The list shows the names as every message does; the files stay as named.
  std::vector<TText> shown;
  for (const TText& file : state.Files) shown.push_back(ShownName(file));
  for (const TText& file : shown)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(file)));
  FitHorizontalExtent(list, shown);
  // The reset dropped the selection without an LBN_SELCHANGE, so the button is disabled here.
  EnableWindow(GetDlgItem(dialog, IDC_LIST_REMOVE), FALSE);
}

void RemoveSelected(HWND dialog, TListState& state) {
  const HWND list = GetDlgItem(dialog, IDC_LIST_FILES);
  const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  // Also covers LB_ERR (-1).
  if (count <= 0) return;
  std::vector<int> selected(static_cast<std::size_t>(count));
  SendMessageW(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(selected.data()));
  // Highest index first, so an erase shifts none still to come: with 1 and 3 selected, erasing 1
  // first would move file 3 to index 2.
  std::sort(selected.rbegin(), selected.rend());
  for (int index : selected)
    if (index >= 0 && std::size_t(index) < state.Files.size())
      state.Files.erase(state.Files.begin() + index);
  Fill(dialog, state);
  // Fill has just disabled the Remove button, which may hold the focus.
  SetFocus(GetDlgItem(dialog, state.Files.empty() ? IDOK : IDC_LIST_FILES));
}

INT_PTR CALLBACK ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG.
  auto* state = reinterpret_cast<TListState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<TListState*>(lParam);
      SetWindowTextW(dialog, Wide(PickText(u"Filer", u"Files")));
      SetDlgItemTextW(dialog, IDC_LIST_REMOVE, Wide(PickText(u"&Ta bort", u"&Remove")));
      state->ScreenReader.SetName(GetDlgItem(dialog, IDC_LIST_FILES), PickText(u"Filer", u"Files"));
      Fill(dialog, *state);
      return TRUE;
    case WM_DESTROY:
      if (state) state->ScreenReader.Clear();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_LIST_FILES:
          if (HIWORD(wParam) == LBN_SELCHANGE)
            EnableWindow(
                GetDlgItem(dialog, IDC_LIST_REMOVE),
                SendMessageW(GetDlgItem(dialog, IDC_LIST_FILES), LB_GETSELCOUNT, 0, 0) > 0);
          return TRUE;
        case IDC_LIST_REMOVE:
          if (HIWORD(wParam) == BN_CLICKED && state) RemoveSelected(dialog, *state);
          return TRUE;
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: break;
      }
      break;
    default: break;
  }
  return FALSE;
}

}  // namespace

std::vector<TText> EditFileList(HINSTANCE instance, HWND owner, const std::vector<TText>& files) {
  TListState state{files};
  // IDOK and IDCANCEL are both above 0, so removals stand however the user closes the dialog; 0 or
  // -1 means it could not be shown.
  if (DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_FILE_LIST), owner, ListProc,
                      reinterpret_cast<LPARAM>(&state)) <= 0)
    return files;
  return state.Files;
}
