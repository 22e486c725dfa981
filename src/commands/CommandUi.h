// What a command needs from whoever started it: the window (message boxes,
// status lines, its busy state), the command-line tool (a terminal) or a test
// (a script of answers). The commands speak of what they do: the phase they
// are in, how far it is, a question, a message, the start and end of their
// work; each front end decides how that looks. The commands themselves are the
// same code for all.
#pragma once

#include <string>

#include "base/Types.h"
#include "engine/Progress.h"

struct TCipherItem;

// What a command is doing.
enum class TCommandPhase {
  Idle,  // between phases, and after the last one
  CreatingKey,
  Calculating,  // the plain file's digest
  Encrypting,
  Decrypting,
  Verifying,
  Destroying,  // overwriting the original, then removing it
};

// What a command asks, so that each front end can word or answer it its own
// way: a batch answers the first question once for all its files, and the
// last question before any original is destroyed once more.
enum class TQuestion {
  Begin,            // before anything is touched; the front end words it ("Continue?")
  DestroyOriginal,  // encrypt in place: the encrypted copy is done; destroy and replace the
                    // original?
  OtherSetting,     // decrypt: another setting opens the file; decrypt with it?
};

// The phase's line in the interface language ("Encrypting..."); empty for Idle.
TText PhaseText(TCommandPhase phase);
// The line under it until the phase reports a percentage: "Please wait..." while
// the key is made (which reports none), empty otherwise.
TText PhaseWaitText(TCommandPhase phase);
// The first question where a front end names nothing more: "Continue?".
TText ContinueQuestion();

class TCommandUi {
 public:
  virtual ~TCommandUi() = default;
  virtual void ShowPhase(TCommandPhase phase) = 0;
  // The command waits on work of its own or is between two pieces of it, and
  // calls again shortly: the window keeps itself painted and movable here.
  virtual void StillWorking() = 0;
  // Yes/No question. `text` is the command's wording, empty for Begin.
  [[nodiscard]] virtual bool Confirm(TQuestion question, const TText& text) = 0;
  // detail: the technical cause, in English, for those who can show it.
  virtual void ErrorBox(const TText& text, const std::string& detail) = 0;
  virtual void InfoBox(const TText& text) = 0;
  // The report of a command that was done, and a note of what the result could
  // not be given (empty when everything was kept): one message, unless a front
  // end keeps the note apart (a batch keeps notes and drops the speed).
  virtual void DoneBox(const TText& report, const TText& note) { InfoBox(report + note); }
  // The work begins (after the question); it has ended and only its messages
  // follow; the command is over. The window is busy from the first to the last.
  virtual void BeginWork() = 0;
  virtual void WorkEnded() = 0;
  virtual void CommandEnded() = 0;
  // Where the digest, the cipher and the overwrite pass report how far their
  // phase is (TProgressKind); null for nowhere.
  virtual TProgress* Progress() = 0;
  // The user asked to stop (Ctrl+C, a termination request, closing the window).
  // Commands look at it between their steps and stop while the user's file is
  // still whole; once destroying has begun they finish first.
  virtual bool StopRequested() { return false; }
  // The command goes on with a setting other than the request's: one it
  // found itself, or one the user accepted when asked.
  virtual void SettingFound(const TCipherItem& item) { (void)item; }
};
