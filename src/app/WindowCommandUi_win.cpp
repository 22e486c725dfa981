#include "app/WindowCommandUi_win.h"

#include "app/FormToolz.h"
#include "app/MessageBoxes.h"

void TWindowCommandUi::SetStatus(const TText& text) {
  form_.SetStatusText(text);
}

void TWindowCommandUi::SetPercentText(const TText& text) {
  form_.SetPercentText(text);
}

void TWindowCommandUi::PumpMessages() {
  ::PumpMessages();
}

bool TWindowCommandUi::Confirm(const TText& text) {
  if (!warning_.empty()) {
    const TText warning = warning_;
    warning_.clear();
    if (!WarningBox(form_.Handle(), warning)) return false;
  }
  return ConfirmBox(form_.Handle(), text);
}

// The box shows the user's text alone; the technical detail is for the
// command-line tool's users.
void TWindowCommandUi::ErrorBox(const TText& text, const std::string&) {
  ::ErrorBox(form_.Handle(), text);
}

void TWindowCommandUi::InfoBox(const TText& text) {
  ::InfoBox(form_.Handle(), text);
}

void TWindowCommandUi::EnterBusyState() {
  form_.EnterBusyState();
}

void TWindowCommandUi::LeaveBusyState() {
  form_.LeaveBusyState();
}

void TWindowCommandUi::RestoreCursor() {
  ::RestoreCursor();
}

// A failed post is ignored: the work goes on without that report.
void TWindowCommandUi::Report(int percent, int kind) {
  PostMessageW(form_.Handle(), WM_PROGRESS, WPARAM(percent), LPARAM(kind));
  ::PumpMessages();
}

bool TWindowCommandUi::StopRequested() {
  return form_.StopRequested();
}
