// The commands' user interface in the main window: the phase and its
// percentage on the status lines, message boxes owned by the window, the busy
// state with its cursor from the start of the work to the end of the command,
// and progress as WM_PROGRESS messages posted to the window, each followed by
// processing the queue, as is every change of phase. Another setting the user
// takes for a file is for that file: the list keeps the user's choice.
#pragma once

#include "app/MainWindow_win.h"
#include "commands/CommandUi.h"

class TWindowCommandUi : public TCommandUi, public TProgress {
 public:
  explicit TWindowCommandUi(TfrmMain& form) : form_(form) {}

  void ShowPhase(TCommandPhase phase) override;
  void StillWorking() override;
  bool Confirm(TQuestion question, const TText& text) override;
  // A question the window words itself (a batch's one question for all its
  // files), after the warning as the first question would have it.
  [[nodiscard]] bool Ask(const TText& question);
  void ErrorBox(const TText& text, const std::string& detail) override;
  void InfoBox(const TText& text) override;
  // The report names the setting the file opened with when it was not the
  // list's.
  void DoneBox(const TText& report, const TText& note) override;
  void BeginWork() override;
  void WorkEnded() override;
  void CommandEnded() override;
  TProgress* Progress() override { return this; }
  void Report(int percent, int kind) override;
  bool StopRequested() override;
  void SettingFound(const TCipherItem& item) override { found_ = &item; }

  // A warning shown before the command's first question, which comes once the
  // request passed every check and before anything is touched; No to it is a
  // No to that question.
  void WarnBeforeQuestion(const TText& warning) { warning_ = warning; }

 protected:
  TfrmMain& form_;

 private:
  TText warning_;
  const TCipherItem* found_ = nullptr;
};
