#include "cli/TerminalUi.h"

#include <iostream>
#include <utility>

#include "base/ShownName.h"
#include "base/Utf8.h"
#include "cli/StandardStreams.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"
#include "crypto/CipherItems.h"
#include "platform/Language.h"

TTerminalUi::TTerminalUi(std::istream& in, std::ostream& out, std::ostream& err,
                         TTerminalSetup setup)
    : in_(in), out_(out), err_(err), setup_(std::move(setup)) {}

// Each phase on a line of its own, its progress as a bar below it.
void TTerminalUi::ShowPhase(TCommandPhase phase) {
  if (!setup_.ShowProgress) return;
  EndProgressLine();
  const TText text = PhaseText(phase);
  if (!text.empty()) err_ << Utf8FromText(text) << "\n";
}

void TTerminalUi::Report(int percent, int) {
  if (!setup_.ShowProgress) return;
  // Integer division rounds down: 41 percent fills 41 * 40 / 100 = 16 places and leaves 24 blank.
  const int width = 40, filled = percent * width / 100;
  err_ << "\r  [" << std::string(std::size_t(filled), '#')
       << std::string(std::size_t(width - filled), ' ') << "] " << percent << " %" << std::flush;
  progressLineOpen_ = true;
}

void TTerminalUi::EndProgressLine() {
  if (progressLineOpen_) err_ << "\n";
  progressLineOpen_ = false;
}

TText TTerminalUi::BeginQuestion() const {
  const TText file = Quoted(setup_.File);
  switch (setup_.Command) {
    case TCommandKind::Encrypt:
      return PickText(u"Kryptera " + file + u"?", u"Encrypt " + file + u"?");
    case TCommandKind::Decrypt:
      return PickText(u"Dekryptera " + file + u"?", u"Decrypt " + file + u"?");
    case TCommandKind::Verify: break;
  }
  return ContinueQuestion();
}

// The commands word every question but the first, which is the tool's.
bool TTerminalUi::Confirm(TQuestion question, const TText& text) {
  return Ask(question == TQuestion::Begin ? BeginQuestion() : text);
}

bool TTerminalUi::Ask(const TText& question) {
  EndProgressLine();
  // Nothing more is begun once the user asked to stop, whatever --yes said.
  if (::StopRequested()) return false;
  if (setup_.AssumeYes) return true;
  if (!setup_.InputIsTerminal) {
    err_ << "sealwright: " << Utf8FromText(question) << "\n";
    report_.Errors.push_back(PickUtf8(u"ingen terminal att svara på", u"no terminal to answer on"));
    report_.Hint = PickUtf8(u"ange --yes för att svara ja", u"pass --yes to answer yes");
    return false;
  }
  err_ << Utf8FromText(question + PickText(u" [j/N] ", u" [y/N] ")) << std::flush;
  std::string answer;
  const bool yes =
      std::getline(in_, answer) && (answer == "y" || answer == "Y" || answer == "yes" ||
                                    answer == "j" || answer == "J" || answer == "ja");
  // An answer cut short by a stop is reported as the stop.
  if (!yes && !::StopRequested())
    report_.Errors.push_back(PickUtf8(u"svaret var inte ja", u"the answer was not yes"));
  return yes;
}

bool TTerminalUi::StopRequested() {
  // Without the :: this would call itself.
  return ::StopRequested();
}

// The technical cause goes in brackets after the user's text. It is one line
// that quotes paths as they are (TFileError), so it is shown as a name is.
void TTerminalUi::ErrorBox(const TText& text, const std::string& detail) {
  EndProgressLine();
  std::string error = Utf8FromText(text);
  if (!detail.empty()) error += " (" + ShownUtf8Name(detail) + ")";
  report_.Errors.push_back(error);
}

void TTerminalUi::InfoBox(const TText& text) {
  EndProgressLine();
  Say(out_, Utf8FromText(text) + "\n");
}

void TTerminalUi::DoneBox(const TText& report, const TText& note) {
  TText found;
  if (found_ != nullptr) {
    const TText name = TextFromUtf8(found_->Name);
    found =
        PickText(u" Inställningen som hittades: " + name + u".", u" Setting found: " + name + u".");
  }
  InfoBox(report + found + note);
}

TCliReport TTerminalUi::TakeReport() {
  EndProgressLine();
  TCliReport report;
  // Leaves report_ empty, so a second call does not repeat the same problems.
  std::swap(report, report_);
  return report;
}
