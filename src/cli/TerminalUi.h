// The commands' user interface on a terminal: phases and a progress bar on
// standard error (when it is a terminal), questions answered by --yes or typed,
// and the problems a command reports kept for the tool's one report
// (CliSupport.h), which follows once the command's outcome is known.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/CliSupport.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"

struct TTerminalSetup {
  bool AssumeYes = false;        // every question is answered yes (--yes, -o)
  bool InputIsTerminal = false;  // a question can be answered on the input
  bool ShowProgress = false;     // phases and the progress bar go to the error stream
  // The first question (TQuestion::Begin) names the command and the file
  // ("Encrypt 'report.docx'?"); a verify, which changes nothing, asks "Continue?".
  TCommandKind Command = TCommandKind::Verify;
  std::string File;  // UTF-8
};

class TTerminalUi : public TCommandUi, public TProgress {
 public:
  TTerminalUi(std::istream& in, std::ostream& out, std::ostream& err, TTerminalSetup setup);
  void ShowPhase(TCommandPhase phase) override;
  void StillWorking() override {}
  bool Confirm(TQuestion question, const TText& text) override;
  // A question the tool words itself (a batch's one question for all its
  // files), asked and answered as the commands' questions are.
  [[nodiscard]] bool Ask(const TText& question);
  void ErrorBox(const TText& text, const std::string& detail) override;
  void InfoBox(const TText& text) override;
  // A decrypt that found its setting names it after its report.
  void DoneBox(const TText& report, const TText& note) override;
  void BeginWork() override {}
  void WorkEnded() override {}
  void CommandEnded() override {}
  TProgress* Progress() override { return this; }
  bool StopRequested() override;
  void Report(int percent, int kind) override;
  void SettingFound(const TCipherItem& item) override { found_ = &item; }
  // The setting the command found itself; null when it was named or not found.
  const TCipherItem* FoundSetting() const { return found_; }

  // The problems reported so far and why a question was answered no (errors
  // and hint; the caller adds what became of the data). Ends the progress line.
  TCliReport TakeReport();

 private:
  void EndProgressLine();
  TText BeginQuestion() const;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  TTerminalSetup setup_;
  bool progressLineOpen_ = false;
  TCliReport report_;
  const TCipherItem* found_ = nullptr;
};
