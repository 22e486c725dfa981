// Drives the program's main window from the test's own process: its controls
// by their ids (ControlIds.h), its menu commands and the message boxes it
// owns. Clicks and answers are posted, never sent: a sent click would not
// return while its handler sits in a modal message box. A step that cannot be
// done throws; what a step reads is for the test to judge.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "Probe.h"

// Left, top, width, height.
using TRect = std::array<int, 4>;

class TWindowDriver {
 public:
  TWindowDriver(HWND main, TProbe& probe) : main_(main), probe_(probe) {}

  HWND Main() const { return main_; }
  // The id 0 names the main window itself.
  HWND Control(int id) const;

  std::string Caption() { return Text(0); }
  std::string Text(int id);
  // WM_SETTEXT: an edit control reports the change as typing does.
  void SetText(int id, const std::string& text);
  // Selects an item of a combo box and reports it as the user's choice.
  void Select(int id, int index);
  int Selected(int id);
  // A combo box's items, joined by "|".
  std::string Items(int id);
  void Click(int id);
  bool Enabled(int id);
  // The ids of the push buttons drawn as the default button, or "none".
  std::string DefaultButton();
  // The ids of the controls that Tab visits, in that order.
  std::vector<int> TabOrder();
  // The control with the keyboard focus: its id, "0" for the main window,
  // "none" without focus, "other" in another window (a message box).
  std::string Focus();
  LONG Style(int id);
  LRESULT Send(int id, UINT message, WPARAM wParam, LPARAM lParam);

  // In the main window's client coordinates; for the id 0 the client area.
  TRect Rect(int id);
  POINT ClientOrigin();  // on the screen
  TRect WindowRect();    // on the screen

  void MenuCommand(int id);
  void Close();
  // A key pressed and let go with the main window in front (posted to it).
  void Key(UINT virtualKey);
  // Whether the window handles a message within the time given.
  bool Responds(DWORD timeoutMs);
  // Waits until the control shows the text, or a text that begins with
  // `prefix`; false when the time ran out.
  bool WaitText(int id, const std::string& text, DWORD timeoutMs);
  bool WaitTextPrefix(int id, const std::string& prefix, DWORD timeoutMs);

  // Through the probe, inside the program.
  std::string Menu() { return probe_.Menu(main_); }
  std::string Font(int id) { return probe_.Font(Control(id)); }
  std::string Extent(int id) { return probe_.Extent(Control(id)); }
  void Drop(const std::string& path) { Drop(std::vector<std::string>{path}); }
  void Drop(const std::vector<std::string>& paths);
  void ChangeDpi(int dpi) { probe_.ChangeDpi(main_, dpi); }

  // Message boxes (and the file dialog): visible dialogs owned by the main
  // window. A box reads "caption|text".
  HWND FindBox();
  std::string Box();  // "none" without one
  std::string WaitBox(DWORD timeoutMs);
  // Presses a button of the open box and waits until the box is gone.
  void AnswerBox(int id);
  // "icon|button ids|default button ids" of the open box.
  std::string BoxKind();
  // The rows of the batch's result dialog.
  int ResultRows(HWND dialog);
  std::string CopiedReport(HWND dialog);

 private:
  LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::string TextOf(HWND window);

  HWND main_;
  TProbe& probe_;
};
