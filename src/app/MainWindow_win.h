// The main window TfrmMain: its controls and menu, captions in the interface
// language, the command button rule, and the wiring of controls to the
// commands, which live in Commands.h.
#pragma once

#include "platform/WinApi_win.h"

// These need <windows.h> first.
#include <shellapi.h>

#include <functional>
#include <vector>

#include "app/ButtonPictures_win.h"
#include "app/ScreenReader_win.h"
#include "base/Types.h"
#include "commands/Commands.h"
#include "platform/WinOwners_win.h"

// Private window message of the progress reports: wParam the percentage 0..100,
// lParam the kind (0 file digest, 1 encryption, 2 decryption).
constexpr UINT WM_PROGRESS = WM_USER + 10;
// Private window message that runs a call on the window's thread for another
// thread (SendMessageW): lParam points to a std::function<void()>.
constexpr UINT WM_WINDOW_CALL = WM_APP + 1;

class TfrmMain {
 public:
  // arguments: the command line without the program path; started: when the
  // process was made (Handover.h), which decides who joins its burst.
  TfrmMain(HINSTANCE instance, std::vector<TText> arguments, uint32_t started);
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;
  ~TfrmMain();

  // Creates, fills and shows the window; false when it could not be created.
  [[nodiscard]] bool Create(int showCommand);
  HWND Handle() const { return window_; }
  // Keyboard shortcuts and dialog keys (Tab, Enter, mnemonics) of the window;
  // true when the message was handled.
  bool PreTranslate(MSG& message);

  // The busy state around the long part of a command.
  void EnterBusyState();
  void LeaveBusyState();
  void SetStatusText(const TText& text);
  void SetPercentText(const TText& text);
  // "File 2 of 3" before every percentage while a batch runs; empty for none.
  void SetFileCounter(const TText& counter) { fileCounter_ = counter; }
  // A command's question: `box` shows it and returns Yes. A close of the
  // window while it is open is a No to it (the box goes at once), and the
  // window closes once the command has ended.
  [[nodiscard]] bool Question(const std::function<bool()>& box);
  // The user chose to stop the command (closing the window, or Esc).
  bool StopRequested() const { return stopRequested_; }
  // The question whether to stop is open: another box would stand beside it.
  bool StopQuestionOpen() const { return stopQuestionOpen_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleCommand(int id, int code, HWND control);

  void CreateControls();
  HWND AddControl(const wchar_t* className, DWORD style, DWORD exStyle, int id, int left, int top,
                  int width, int height, HFONT font);
  // A length of the 96-DPI design in this window's pixels.
  int Scale(int designPixels) const { return MulDiv(designPixels, int(dpi_), 96); }
  void MakeFonts();
  void FitCipherList();
  void AttachPictures();
  void LayOutControls();
  // place: where the window goes (its top left corner); null for the screen's centre.
  void FitClientArea(const RECT* place = nullptr);
  void DpiChanged(UINT dpi, const RECT& suggested);
  void ApplyCaptions(bool swedish);
  void WidenToText(int id);
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  TText ControlText(int id) const;
  void SetControlText(int id, const TText& text);
  // The status and percentage lines: a new text is told to screen readers.
  void SetLineText(int id, const TText& text);
  void TakeFileName(const TText& name);
  // Names from outside the box: one is taken as TakeFileName takes it, the
  // existing files of several become the list.
  void TakeFileNames(const std::vector<TText>& names);
  // Files handed over by a later process of the same selection join the list.
  void AddFileNames(const std::vector<TText>& names);
  void ShowFileList();
  TText FittedListLine() const;
  void ClearFileList();
  void ShowListButton(bool shown);
  void SetCommandButtons(int enabledId);
  void SetCommandButtons(int defaultId, bool encrypt, bool decrypt);
  int DefaultButtonId() const;
  void ShowDefaultButton();

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void FormPaint();
  void txtFileNameChange();
  void btnBrowseClick();
  void btnListClick();
  void btnEncryptClick();
  void btnDecryptClick();
  void RunCommand(TCommandKind kind);
  void mnuMainFileAddUpdateIntegrationClick();
  void mnuMainFileRemoveIntegrationClick();
  void mnuMainFileQuitClick();
  void mnuMainHelpAboutClick();
  void ProgressMessage(WPARAM percent, LPARAM kind);
  void FilesDropped(HDROP drop);
  bool FilesHandedOver(const COPYDATASTRUCT& data);
  void CloseDuringCommand();
  // The question whether to stop the running command; closing: the window
  // goes once the command has stopped.
  void AskToStop(bool closing);
  // Answers the open question's box No.
  void CloseQuestionBox();

  HINSTANCE instance_;
  std::vector<TText> arguments_;
  uint32_t started_;
  // When the latest process of this window's burst was made.
  uint32_t latestStart_;
  // The files of the list; empty while the box holds one file name.
  std::vector<TText> files_;
  TText fileCounter_;
  HWND window_ = nullptr;
  int showCommand_ = SW_SHOWNORMAL;
  HMENU menu_ = nullptr;
  // The table of the resources, or the built-in one when the resources have none.
  HACCEL accelerators_ = nullptr;
  TAcceleratorTable builtInAccelerators_;
  // The DPI of the monitor the window is on; the layout is the design scaled to it.
  UINT dpi_ = 96;
  TGdiObject<HFONT> defaultFont_;
  TGdiObject<HFONT> fixedFont_;
  TButtonPicture browsePicture_, encryptPicture_, decryptPicture_;
  TScreenReaderAnnotations screenReader_;
  TText title_;
  TText lastBrowsedName_;
  HWND focusBeforeDeactivation_ = nullptr;
  int defaultButtonId_ = 0;
  // A command is running: its handler is on the stack below the message pump.
  bool commandRunning_ = false;
  // The window was closed while a command ran; it goes when the command ends.
  bool closeRequested_ = false;
  // The user chose to stop the command; asked while stopQuestionOpen_.
  bool stopRequested_ = false;
  bool stopQuestionOpen_ = false;
  // A command's question is open (Question); the window was closed meanwhile.
  bool questionOpen_ = false;
  bool questionClosed_ = false;
};
