// What a command needs from whoever started it: the window (message boxes,
// status lines, message pump), the command-line tool (a terminal) or a test
// (a script of answers). The commands themselves are the same code for all.
#pragma once

#include <string>

#include "base/Types.h"
#include "engine/Progress.h"

class TCommandUi {
 public:
  virtual ~TCommandUi() = default;
  virtual void SetStatus(const TText& text) = 0;
  virtual void SetPercentText(const TText& text) = 0;
  virtual void PumpMessages() = 0;
  // Yes/No question; an empty text asks the default question "Continue?".
  [[nodiscard]] virtual bool Confirm(const TText& text) = 0;
  // detail: the technical cause, in English, for those who can show it.
  virtual void ErrorBox(const TText& text, const std::string& detail) = 0;
  virtual void InfoBox(const TText& text) = 0;
  // The report of a command that was done, and a note of what the result could
  // not be given (empty when everything was kept): one message, unless a front
  // end keeps the note apart (a batch keeps notes and drops the speed).
  virtual void DoneBox(const TText& report, const TText& note) { InfoBox(report + note); }
  virtual void EnterBusyState() = 0;
  virtual void LeaveBusyState() = 0;
  virtual void RestoreCursor() = 0;
  // Where the engine and the file digest report percentages; null for none.
  virtual TProgress* Progress() = 0;
  // The user asked to stop (Ctrl+C, a termination request). Commands look at it
  // between their steps and stop while the user's file is still whole; once
  // destroying has begun they finish first.
  virtual bool StopRequested() { return false; }
};
