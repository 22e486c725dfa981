#include "cli/TerminalUi.h"

#include <iostream>

#include "base/Utf8.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"
#include "platform/Language.h"

TTerminalUi::TTerminalUi(std::istream& in, std::ostream& out, std::ostream& err, bool assumeYes,
                         bool showProgress)
    : in_(in), out_(out), err_(err), assumeYes_(assumeYes), showProgress_(showProgress) {}

void TTerminalUi::SetStatus(const TText& text) {
  status_ = text;
  if (!showProgress_) return;
  EndProgressLine();
  if (!text.empty()) err_ << Utf8FromText(text) << "\n";
}

// The overwrite pass shows its percentage as text ("41 %"); it gets the bar too.
void TTerminalUi::SetPercentText(const TText& text) {
  if (text.size() < 3 || text.compare(text.size() - 2, 2, u" %") != 0) return;
  int percent = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return;
    percent = percent * 10 + (text[i] - u'0');
  }
  if (percent <= 100) Report(percent, 0);
}

void TTerminalUi::Report(int percent, int) {
  if (!showProgress_) return;
  const int width = 40, filled = percent * width / 100;
  err_ << "\r  [" << std::string(std::size_t(filled), '#')
       << std::string(std::size_t(width - filled), ' ') << "] " << percent << " %" << std::flush;
  progressLineOpen_ = true;
}

void TTerminalUi::EndProgressLine() {
  if (progressLineOpen_) err_ << "\n";
  progressLineOpen_ = false;
}

bool TTerminalUi::Confirm(const TText& text) {
  EndProgressLine();
  // Nothing more is begun once the user asked to stop, whatever --yes said.
  if (::StopRequested()) return false;
  const TText question = text.empty() ? PickText(u"Fortsätta?", u"Continue?") : text;
  if (assumeYes_) return true;
  if (!StdinIsTerminal()) {
    err_ << "sealwright: " << Utf8FromText(question) << "\n"
         << "sealwright: no terminal to answer on; pass --yes to answer yes\n";
    return false;
  }
  err_ << Utf8FromText(question + PickText(u" [j/N] ", u" [y/N] ")) << std::flush;
  std::string answer;
  if (!std::getline(in_, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "j" || answer == "J" ||
         answer == "ja";
}

bool TTerminalUi::StopRequested() {
  return ::StopRequested();
}

void TTerminalUi::ErrorBox(const TText& text, const std::string& detail) {
  EndProgressLine();
  err_ << "sealwright: error: " << Utf8FromText(text) << "\n";
  if (!detail.empty()) err_ << "sealwright: cause: " << detail << "\n";
}

void TTerminalUi::InfoBox(const TText& text) {
  EndProgressLine();
  out_ << Utf8FromText(text) << "\n";
}
