// The commands' user interface on a terminal: phases and a progress bar on
// standard error (when it is a terminal), questions answered by --yes or typed,
// errors in the tool's one style.
#pragma once

#include <iosfwd>

#include "commands/CommandUi.h"

class TTerminalUi : public TCommandUi, public TProgress {
 public:
  TTerminalUi(std::istream& in, std::ostream& out, std::ostream& err, bool assumeYes,
              bool showProgress);
  void SetStatus(const TText& text) override;
  void SetPercentText(const TText& text) override;
  void PumpMessages() override {}
  bool Confirm(const TText& text) override;
  void ErrorBox(const TText& text, const std::string& detail) override;
  void InfoBox(const TText& text) override;
  void EnterBusyState() override {}
  void LeaveBusyState() override {}
  void RestoreCursor() override {}
  TProgress* Progress() override { return this; }
  bool StopRequested() override;
  void Report(int percent, int kind) override;

 private:
  void EndProgressLine();
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool assumeYes_;
  bool showProgress_;
  bool progressLineOpen_ = false;
  TText status_;
};
