#include "app/WindowCommandUi_win.h"

#include "app/FormToolz.h"
#include "app/MessageBoxes.h"
#include "crypto/CipherItems.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

void TWindowCommandUi::ShowPhase(TCommandPhase phase) {
  form_.SetStatusText(PhaseText(phase));
  form_.SetPercentText(PhaseWaitText(phase));
  ::PumpMessages();
}

void TWindowCommandUi::StillWorking() {
  ::PumpMessages();
}

// The commands word every question but the first, which is the window's.
bool TWindowCommandUi::Confirm(TQuestion question, const TText& text) {
  return Ask(question == TQuestion::Begin ? ContinueQuestion() : text);
}

bool TWindowCommandUi::Ask(const TText& question) {
  const HWND window = form_.Handle();
  if (!warning_.empty()) {
    const TText warning = warning_;
    warning_.clear();
    if (!form_.Question([&] { return WarningBox(window, warning); })) return false;
  }
  return form_.Question([&] { return ConfirmBox(window, question); });
}

// The box shows the user's text alone; the technical detail is for the
// command-line tool's users.
void TWindowCommandUi::ErrorBox(const TText& text, const std::string&) {
  ::ErrorBox(form_.Handle(), text);
}

void TWindowCommandUi::InfoBox(const TText& text) {
  ::InfoBox(form_.Handle(), text);
}

void TWindowCommandUi::DoneBox(const TText& report, const TText& note) {
  if (found_ == nullptr) {
    TCommandUi::DoneBox(report, note);
    return;
  }
  const TText caption = found_->Caption;
  InfoBox(report +
          PickText(u" Filen dekrypterades med " + caption + u".",
                   u" The file was decrypted with " + caption + u".") +
          note);
}

void TWindowCommandUi::BeginWork() {
  form_.EnterBusyState();
}

// The messages that follow the work are read with the ordinary cursor.
void TWindowCommandUi::WorkEnded() {
  ::RestoreCursor();
}

void TWindowCommandUi::CommandEnded() {
  form_.LeaveBusyState();
}

// The overwrite pass shows its percentage itself, as it goes; the digest's and
// the cipher's reach the window's progress handler. A failed post is ignored:
// the work goes on without that report.
void TWindowCommandUi::Report(int percent, int kind) {
  if (kind == ProgressOverwrite) {
    form_.SetPercentText(IntText(int32_t(percent)) + u" %");
    ::PumpMessages();
    return;
  }
  PostMessageW(form_.Handle(), WM_PROGRESS, WPARAM(percent), LPARAM(kind));
  ::PumpMessages();
}

bool TWindowCommandUi::StopRequested() {
  return form_.StopRequested();
}
