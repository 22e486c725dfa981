// Questions to GuiProbe, the hook library that answers from inside the
// program under test what Wine keeps private to that process: its menu, its
// fonts and text sizes, a message box's icon; and what only that process can
// do: drop a file on its window, tell it that its DPI changed.
#pragma once

#include <windows.h>

#include <string>

class TProbe {
 public:
  TProbe();
  ~TProbe();
  TProbe(const TProbe&) = delete;
  TProbe& operator=(const TProbe&) = delete;

  // One line per item: indentation by depth, then "popup", "sep" or the
  // command id, a blank and the text (a tab written as "\t").
  std::string Menu(HWND window);
  // "face|height|weight|charset" of the control's font.
  std::string Font(HWND control);
  // "text-width text-height picture-width picture-height ideal-width
  // ideal-height": the control's text in its own font, a button's pictures and
  // the size the button asks for.
  std::string Extent(HWND control);
  // warning, question, error, information, other or none.
  std::string BoxIcon(HWND box);
  // WM_DROPFILES with the files (one a line), as the shell posts it after a drop.
  void Drop(HWND window, const std::wstring& paths);
  // WM_DPICHANGED as after a move to a monitor of that DPI.
  void ChangeDpi(HWND window, int dpi);

 private:
  std::wstring Ask(HWND window, LPARAM query, const std::wstring& argument = std::wstring());
  static LRESULT CALLBACK ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HMODULE library_ = nullptr;
  HOOKPROC hook_ = nullptr;
  HWND replyWindow_ = nullptr;
  std::wstring reply_;
  bool replied_ = false;
};
