// encrypt, decrypt and verify from a terminal: one file, or many as a batch.
#include "cli/FileCommands.h"

#include <iostream>
#include <string>

#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/StandardStreams.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"
#include "cli/TerminalUi.h"
#include "commands/Batch.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"
#include "platform/FileNames.h"
#include "platform/Toolz.h"

namespace {

// Nothing was changed in the file, or in any of the files.
std::string NothingChangedIn(const TFileOptions& options) {
  // With a single file the message can name it; with several, one general sentence covers them.
  return options.files.size() == 1 ? NothingChanged(options.files[0]) : NothingWasChanged();
}

// For stops noticed before a command has been started on any file, which is what makes the
// "nothing was changed" part true.
[[nodiscard]] int ReportStoppedUnchanged(const TFileOptions& options, std::ostream& err) {
  return Fail(err, ExitStopped, StoppedOnRequest(), NothingChangedIn(options));
}

}  // namespace

std::string NothingChanged(const std::string& file) {
  return PickUtf8(u"inget har ändrats (" + Quoted(file) + u")",
                  u"nothing was changed (" + Quoted(file) + u")");
}

std::string IsUnchanged(const std::string& file) {
  return PickUtf8(Quoted(file) + u" är oförändrad", Quoted(file) + u" is unchanged");
}

std::string MatchesPasswordAndSetting(const std::string& file, const TCipherItem* found) {
  // A null `found` means there is no setting to tell the user about, so the sentence speaks of
  // "this setting"; otherwise it names the one found.
  if (found == nullptr)
    return PickUtf8(Quoted(file) + u" stämmer med detta lösenord och denna inställning",
                    Quoted(file) + u" matches this password and setting");
  const TText name = TextFromUtf8(found->Name);
  return PickUtf8(Quoted(file) + u" stämmer med detta lösenord och inställningen " + name,
                  Quoted(file) + u" matches this password and the setting " + name);
}

// On success both `password` and `repeat` are filled, whichever way the password came, so the
// request can be built the same way for all commands. On failure the message has been written and
// the returned status is not zero.
int ObtainPassword(const TFileOptions& options, bool askTwice, std::istream& in, std::ostream& err,
                   TText& password, TText& repeat) {
  if (!options.passwordFile.empty()) {
    TByteString bytes;
    if (const int status = LoadPassword(options.passwordFile, in, err, bytes)) return status;
    // A password from a file is read once, so the repetition is the same text and cannot differ.
    password = repeat = FromByteString(bytes);
    return 0;
  }
  std::string first, second;
  if (!ReadHiddenLine(PickUtf8(u"Lösenord: ", u"Password: "), first)) {
    // A failed read has two causes. The stop is looked at first, or Ctrl+C at the prompt would be
    // reported as a missing terminal.
    if (StopRequested()) return ReportStoppedUnchanged(options, err);
    return UsageError(
        err, PickUtf8(u"det finns ingen terminal att fråga efter lösenordet på; använd "
                      u"--password-file",
                      u"there is no terminal to ask for the password; use --password-file"));
  }
  // When no second prompt follows, the repetition must still equal the password. When one does,
  // ReadHiddenLine gets this string to fill.
  second = first;
  if (askTwice &&
      !ReadHiddenLine(PickUtf8(u"Upprepa lösenordet: ", u"Repeat password: "), second)) {
    if (StopRequested()) return ReportStoppedUnchanged(options, err);
    return UsageError(err,
                      PickUtf8(u"lösenordet upprepades inte", u"the password was not repeated"));
  }
  // Typed text can hold any character; the command refuses what it cannot use.
  password = TextFromUtf8(first);
  repeat = TextFromUtf8(second);
  return 0;
}

// Takes the problems the ui collected during the run, adds the status and the state of the file,
// and writes it all as one report.
int ReportOutcome(TCommandOutcome outcome, const std::string& file, TCommandKind command,
                  TTerminalUi& ui, std::ostream& err, bool amongOthers) {
  TCliReport report = ui.TakeReport();
  // Failed sets no status of its own below and keeps this one.
  int status = ExitIoFailure;
  switch (outcome) {
    case TCommandOutcome::Done: status = ExitSuccess; break;
    case TCommandOutcome::Stopped:
      status = ExitStopped;
      break;  // the command said where the data is
    case TCommandOutcome::Cancelled:
    case TCommandOutcome::Refused:
    case TCommandOutcome::NotStarted:
      // These three outcomes share the usage status unless a stop lies behind them: a question cut
      // short by Ctrl+C comes back as Cancelled, and the status goes from 2 to 130.
      status = ExitUsage;
      // Questions are answered no once a stop was asked for.
      if (StopRequested()) {
        report.Errors.push_back(StoppedOnRequest());
        status = ExitStopped;
      }
      report.Data = NothingChanged(file);
      break;
    case TCommandOutcome::Rejected:
      status = ExitRejected;
      // The file was read here, so the text says it is unchanged, where the refusals above say
      // nothing was changed.
      report.Data = IsUnchanged(file);
      break;
    case TCommandOutcome::Failed:
      // Only for verify is the file's state stated here. After a failed encrypt or decrypt, Data
      // stays as the ui's report had it.
      if (command == TCommandKind::Verify) report.Data = IsUnchanged(file);
      break;
  }
  // Every way out but success says something.
  if (status != ExitSuccess && report.Errors.empty())
    report.Errors.push_back(PickUtf8(u"kommandot misslyckades", u"the command failed"));
  // Among other files' lines each line says which file it is about, whether
  // or not the command's words name it ("Stopped. The file is unchanged.").
  if (amongOthers)
    for (std::string& error : report.Errors) error = Utf8FromText(Quoted(file)) + ": " + error;
  // Called on success too, since the ui may hold warnings that must reach the user along with
  // status 0.
  return Report(err, status, report);
}

// The numbers of the statuses do not follow their seriousness, so they are ranked first: for 2
// (usage) and 1 (rejected) the ranks are 1 and 2, and the result is 1. On equal ranks `a` is
// returned.
int MoreSeriousStatus(int a, int b) {
  const auto rank = [](int status) {
    switch (status) {
      case ExitSuccess: return 0;
      case ExitUsage: return 1;
      case ExitRejected: return 2;
      case ExitIoFailure: return 3;
      default: return 4;  // stopped
    }
  };
  return rank(a) >= rank(b) ? a : b;
}

// The arguments are checked before the password is asked for, so nobody types one for a run that
// is then refused. After that the work goes either to the batch or to RunOneFile with a terminal
// ui.
int RunFileCommand(TCommandKind command, const std::vector<std::string>& args, std::istream& in,
                   std::ostream& out, std::ostream& err) {
  TFileOptions options;
  if (const int status = ParseFileOptions(command, args, options, err)) return status;
  // "sealwright encrypt *" in a folder with a file named "--yes" must not
  // answer the question that destroys the originals.
  if (!options.optionsEnded)
    if (const int status = RefuseOptionsThatNameFiles(options.optionWords, err)) return status;
  for (std::string& file : options.files) {
    // Must come before the conversion below: that would replace invalid bytes with U+FFFD, and the
    // changed name would then pass this check.
    if (const int status = RefuseUnnamable(file, false, err)) return status;
    // The result takes the name the file is worked on by, which must be its own.
    file = Utf8FromText(WithLongNames(TextFromUtf8(file)));
  }
  // An option that was not given is an empty string, which passes.
  if (const int status = RefuseUnnamable(options.output, true, err)) return status;
  if (const int status = RefuseUnnamable(options.outputDir, true, err)) return status;
  // The lookup gives null for an unknown name, so this test has to stand before `item` is used.
  const TCipherItem* item = FindCipherItem(options.cipher);
  if (item == nullptr) return UsageError(err, UnknownCipher(options.cipher));
  if (command == TCommandKind::Encrypt && item->Cipher == TBlockCipher::Blowfish &&
      !options.legacyBlowfish)
    return Fail(
        err, ExitUsage,
        PickUtf8(u"blowfish-inställningarna ger nästan inget skydd: deras blockoperation blir "
                 u"en XOR med ett värde per nyckel, så vem som helst kan få fram innehållet",
                 u"the blowfish settings give almost no secrecy: their block operation reduces "
                 u"to XOR with one value per key, so anyone can recover the content"),
        "",
        PickUtf8(u"använd aes256; ange --legacy-blowfish bara för att göra en fil till en gammal "
                 u"installation",
                 u"use aes256; pass --legacy-blowfish only to make a file for an old "
                 u"installation"));

  TCommandRequest request;
  request.CipherIndex = item->Index;
  // "decrypt FILE" carries the index of the default aes256 but asks for a search; "decrypt
  // --cipher aes256 FILE" has the same index and no search. Encrypt has nothing to search in and
  // uses the index.
  request.FindSetting = !options.cipherNamed && command != TCommandKind::Encrypt;
  if (const int status = ObtainPassword(options, command == TCommandKind::Encrypt, in, err,
                                        request.Password, request.RepeatPassword))
    return status;
  // A stop can also arrive while the password is being read successfully. No file has been worked
  // on yet, so the message holds.
  if (StopRequested()) return ReportStoppedUnchanged(options, err);
  // --output-dir leads to the batch even for one file, so the code below deals with exactly one
  // file and -o at most.
  if (options.files.size() > 1 || !options.outputDir.empty())
    return RunFileBatch(command, options, request, in, out, err);
  const std::string& file = options.files[0];
  request.FileName = TextFromUtf8(file);
  request.OutputName = TextFromUtf8(options.output);

  TTerminalSetup setup;
  // Naming the result with -o counts as a yes, as --yes does. Verify accepts neither option, so
  // this is false for it.
  setup.AssumeYes = options.yes || !options.output.empty();
  setup.InputIsTerminal = StdinIsTerminal();
  setup.ShowProgress = options.progress || StderrIsTerminal();
  setup.Command = command;
  setup.File = file;
  TTerminalUi ui(in, out, err, setup);
  const TCommandOutcome outcome = RunOneFile(command, ui, SystemFileSystem(), request);
  // The match is the result of a verify and goes to standard output; problems and warnings go to
  // `err` through ReportOutcome.
  if (command == TCommandKind::Verify && outcome == TCommandOutcome::Done)
    Say(out, MatchesPasswordAndSetting(file, ui.FoundSetting()) + "\n");
  return ReportOutcome(outcome, file, command, ui, err);
}
