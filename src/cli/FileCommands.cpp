#include "cli/FileCommands.h"

#include <cstring>
#include <iostream>
#include <string>

#include "base/ShownName.h"
#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/StandardStreams.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"
#include "cli/TerminalUi.h"
#include "commands/Batch.h"
#include "commands/Commands.h"
#include "commands/FileProblemText.h"
#include "crypto/CipherItems.h"
#include "engine/FileFormat.h"
#include "platform/FileNames.h"
#include "platform/Toolz.h"

namespace {

const char* CommandName(TCommandKind command) {
  switch (command) {
    case TCommandKind::Encrypt: return "encrypt";
    case TCommandKind::Decrypt: return "decrypt";
    case TCommandKind::Verify: break;
  }
  return "verify";
}

// 0, or the exit status after a usage message. Options may stand anywhere
// before "--", after the files too; everything after "--" is a file.
[[nodiscard]] int ParseOptions(TCommandKind command, const std::vector<std::string>& args,
                               TFileOptions& options, std::ostream& err) {
  const TText name = Quoted(CommandName(command));
  const bool writes = command != TCommandKind::Verify;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options.optionsEnded) {
      options.files.push_back(arg);
      continue;
    }
    const bool takesValue = arg == "--cipher" || arg == "--password-file" ||
                            (writes && (arg == "-o" || arg == "--output-dir"));
    const bool isOption = takesValue || (arg == "--yes" && writes) || arg == "--progress" ||
                          (arg == "--legacy-blowfish" && command == TCommandKind::Encrypt);
    if (isOption) options.optionWords.push_back(arg);
    if (arg == "--") {
      options.optionsEnded = true;
    } else if (takesValue) {
      if (i + 1 >= args.size()) return UsageError(err, NeedsAValue(arg));
      std::string& target = arg == "--cipher"          ? options.cipher
                            : arg == "--password-file" ? options.passwordFile
                            : arg == "-o"              ? options.output
                                                       : options.outputDir;
      target = args[++i];
      options.cipherNamed = options.cipherNamed || arg == "--cipher";
    } else if (arg == "--yes" && writes) {
      options.yes = true;
    } else if (arg == "--progress") {
      options.progress = true;
    } else if (arg == "--legacy-blowfish" && command == TCommandKind::Encrypt) {
      options.legacyBlowfish = true;
    } else if (arg == "--password") {
      return UsageError(err, NoPasswordArgument());
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return UsageError(err, PickUtf8(u"okänt alternativ " + Quoted(arg) + u" för " + name,
                                      u"unknown option " + Quoted(arg) + u" for " + name));
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.files.empty())
    return UsageError(err, PickUtf8(name + u" behöver en fil", name + u" needs a file"));
  if (!options.output.empty() && !options.outputDir.empty())
    return UsageError(err, PickUtf8(u"-o och --output-dir kan inte användas tillsammans",
                                    u"-o and --output-dir cannot be used together"));
  if (!options.output.empty() && options.files.size() > 1)
    return UsageError(
        err, PickUtf8(u"-o anger resultatet av en fil; använd --output-dir MAPP för flera",
                      u"-o names the result of one file; use --output-dir DIR for several"));
  return 0;
}

// Names travel to the file system as UTF-16. Bytes that are not UTF-8 would
// arrive as U+FFFD, and the name could then lead to another file.
bool NameSurvivesAsText(const std::string& name) {
  return Utf8FromText(TextFromUtf8(name)) == name;
}

// 0, or ExitUsage after a message when `name` cannot be passed on exactly.
[[nodiscard]] int RefuseUnnamable(const std::string& name, bool isOutput, std::ostream& err) {
  if (NameSurvivesAsText(name)) return 0;
  return Fail(err, ExitUsage,
              PickUtf8(u"namnet " + Quoted(name) +
                           u" är inte giltig UTF-8, så sealwright kan inte ange den filen exakt",
                       u"the name " + Quoted(name) +
                           u" is not valid UTF-8, so sealwright cannot name that file exactly"),
              NothingWasChanged(),
              isOutput ? PickUtf8(u"välj ett utdatanamn i UTF-8", u"choose an output name in UTF-8")
                       : PickUtf8(u"byt namn på filen till ett namn i UTF-8 och kör sedan "
                                  u"kommandot igen",
                                  u"rename the file to a name in UTF-8, then run the command "
                                  u"again"));
}

// Nothing was changed in the file, or in any of the files.
std::string NothingChangedIn(const TFileOptions& options) {
  return options.files.size() == 1 ? NothingChanged(options.files[0]) : NothingWasChanged();
}

[[nodiscard]] int ReportStoppedUnchanged(const TFileOptions& options, std::ostream& err) {
  return Fail(err, ExitStopped, StoppedOnRequest(), NothingChangedIn(options));
}

}  // namespace

int RefuseOptionsThatNameFiles(const std::vector<std::string>& words, std::ostream& err) {
  TFileSystem& fs = SystemFileSystem();
  for (const std::string& word : words) {
    bool named = false;
    try {
      named = fs.KindOf(TextFromUtf8(word)) != TPathKind::Missing;
    } catch (const TFileError&) {
      named = true;  // something is there, or the name could not be looked at
    }
    if (named)
      return Fail(err, ExitUsage,
                  PickUtf8(Quoted(word) + u" tolkas som ett alternativ, men det finns också en "
                                          u"fil med det namnet",
                           Quoted(word) + u" is taken as an option, but there is also a file of "
                                          u"that name"),
                  NothingWasChanged(),
                  PickUtf8(u"skriv '--' före filerna: det som följer efter '--' tolkas aldrig som "
                           u"ett alternativ",
                           u"put '--' before the files: nothing after '--' is taken as an "
                           u"option"));
  }
  return 0;
}

std::string NothingChanged(const std::string& file) {
  return PickUtf8(u"inget har ändrats (" + Quoted(file) + u")",
                  u"nothing was changed (" + Quoted(file) + u")");
}

std::string IsUnchanged(const std::string& file) {
  return PickUtf8(Quoted(file) + u" är oförändrad", Quoted(file) + u" is unchanged");
}

std::string MatchesPasswordAndSetting(const std::string& file, const TCipherItem* found) {
  if (found == nullptr)
    return PickUtf8(Quoted(file) + u" stämmer med detta lösenord och denna inställning",
                    Quoted(file) + u" matches this password and setting");
  const TText name = TextFromUtf8(found->Name);
  return PickUtf8(Quoted(file) + u" stämmer med detta lösenord och inställningen " + name,
                  Quoted(file) + u" matches this password and the setting " + name);
}

int ObtainPassword(const TFileOptions& options, bool askTwice, std::istream& in, std::ostream& err,
                   TText& password, TText& repeat) {
  if (!options.passwordFile.empty()) {
    TByteString bytes;
    if (const int status = LoadPassword(options.passwordFile, in, err, bytes)) return status;
    password = repeat = FromByteString(bytes);
    return 0;
  }
  std::string first, second;
  if (!ReadHiddenLine(PickUtf8(u"Lösenord: ", u"Password: "), first)) {
    if (StopRequested()) return ReportStoppedUnchanged(options, err);
    return UsageError(
        err, PickUtf8(u"det finns ingen terminal att fråga efter lösenordet på; använd "
                      u"--password-file",
                      u"there is no terminal to ask for the password; use --password-file"));
  }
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

int ReportOutcome(TCommandOutcome outcome, const std::string& file, TCommandKind command,
                  TTerminalUi& ui, std::ostream& err, bool amongOthers) {
  TCliReport report = ui.TakeReport();
  int status = ExitIoFailure;
  switch (outcome) {
    case TCommandOutcome::Done: status = ExitSuccess; break;
    case TCommandOutcome::Stopped:
      status = ExitStopped;
      break;  // the command said where the data is
    case TCommandOutcome::Cancelled:
    case TCommandOutcome::Refused:
    case TCommandOutcome::NotStarted:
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
      report.Data = IsUnchanged(file);
      break;
    case TCommandOutcome::Failed:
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
  return Report(err, status, report);
}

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

namespace {

[[nodiscard]] int RunFileCommand(TCommandKind command, const std::vector<std::string>& args,
                                 std::istream& in, std::ostream& out, std::ostream& err) {
  TFileOptions options;
  if (const int status = ParseOptions(command, args, options, err)) return status;
  // "sealwright encrypt *" in a folder with a file named "--yes" must not
  // answer the question that destroys the originals.
  if (!options.optionsEnded)
    if (const int status = RefuseOptionsThatNameFiles(options.optionWords, err)) return status;
  for (std::string& file : options.files) {
    if (const int status = RefuseUnnamable(file, false, err)) return status;
    // The result takes the name the file is worked on by, which must be its own.
    file = Utf8FromText(WithLongNames(TextFromUtf8(file)));
  }
  if (const int status = RefuseUnnamable(options.output, true, err)) return status;
  if (const int status = RefuseUnnamable(options.outputDir, true, err)) return status;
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
  request.FindSetting = !options.cipherNamed && command != TCommandKind::Encrypt;
  request.OverlapWork = true;
  if (const int status = ObtainPassword(options, command == TCommandKind::Encrypt, in, err,
                                        request.Password, request.RepeatPassword))
    return status;
  if (StopRequested()) return ReportStoppedUnchanged(options, err);
  if (options.files.size() > 1 || !options.outputDir.empty())
    return RunFileBatch(command, options, request, in, out, err);
  const std::string& file = options.files[0];
  request.FileName = TextFromUtf8(file);
  request.OutputName = TextFromUtf8(options.output);

  TTerminalSetup setup;
  setup.AssumeYes = options.yes || !options.output.empty();
  setup.InputIsTerminal = StdinIsTerminal();
  setup.ShowProgress = options.progress || StderrIsTerminal();
  setup.Command = command;
  setup.File = file;
  TTerminalUi ui(in, out, err, setup);
  const TCommandOutcome outcome = RunOneFile(command, ui, SystemFileSystem(), request);
  if (command == TCommandKind::Verify && outcome == TCommandOutcome::Done)
    Say(out, MatchesPasswordAndSetting(file, ui.FoundSetting()) + "\n");
  return ReportOutcome(outcome, file, command, ui, err);
}

}  // namespace

int RunEncryptCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  return RunFileCommand(TCommandKind::Encrypt, args, in, out, err);
}

int RunDecryptCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  return RunFileCommand(TCommandKind::Decrypt, args, in, out, err);
}

int RunVerifyCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  return RunFileCommand(TCommandKind::Verify, args, in, out, err);
}

namespace {

[[nodiscard]] int InfoOfOne(const std::string& file, std::ostream& out, std::ostream& err) {
  if (const int status = RefuseUnnamable(file, false, err)) return status;
  TFileSystem& fs = SystemFileSystem();
  const TText name = TextFromUtf8(file);
  const TText quoted = Quoted(file);
  const auto refuseNotOrdinary = [&] {
    return Fail(err, ExitUsage,
                PickUtf8(quoted + u" är ingen vanlig fil (en pipe, en enhet eller en socket)",
                         quoted + u" is not an ordinary file (a pipe, a device or a socket)"),
                PickUtf8(quoted + u" lästes inte", quoted + u" was not read"));
  };
  try {
    switch (fs.KindOf(name)) {
      case TPathKind::Missing:
        return Fail(err, ExitIoFailure,
                    PickUtf8(quoted + u" finns inte", quoted + u" does not exist"));
      case TPathKind::BrokenLink:
        return Fail(err, ExitIoFailure,
                    PickUtf8(quoted + u" är en länk till en fil som inte finns",
                             quoted + u" is a link to a file that does not exist"));
      case TPathKind::Folder:
        return Fail(err, ExitUsage, PickUtf8(quoted + u" är en mapp", quoted + u" is a folder"));
      case TPathKind::Special: return refuseNotOrdinary();
      case TPathKind::File: break;
    }
    // Read through the one handle, so a read error is reported rather than
    // taken for "not encrypted".
    const auto handle = fs.Open(name, TOpenMode::Read);
    const int64_t size = handle->Size();
    char head[SignatureSize];
    const bool encrypted = handle->Read(head, sizeof head) == sizeof head &&
                           std::memcmp(head, EncryptedSignature, sizeof head) == 0;
    const auto number = [](int64_t n) { return TextFromUtf8(std::to_string(n)); };
    if (encrypted && size < HeaderSize)
      out << PickUtf8(quoted + u" börjar som en krypterad fil men är för kort: " + number(size) +
                          u" byte, mindre än dess filhuvud på " + number(HeaderSize) + u" byte",
                      quoted + u" begins like an encrypted file but is cut short: " + number(size) +
                          u" bytes, less than its " + number(HeaderSize) + u"-byte header")
          << "\n";
    else if (encrypted)
      out << PickUtf8(quoted + u" är krypterad; innehåll " + number(size - HeaderSize) +
                          u" byte (krypteringsinställningen sparas inte i filen)",
                      quoted + u" is encrypted; body " + number(size - HeaderSize) +
                          u" bytes (the cipher setting is not recorded in the file)")
          << "\n";
    else
      out << PickUtf8(quoted + u" är inte krypterad; " + number(size) + u" byte",
                      quoted + u" is not encrypted; " + number(size) + u" bytes")
          << "\n";
  } catch (const TFileError& error) {
    // The name was replaced by something else since it was looked at.
    if (error.Kind == TFileErrorKind::NotAFile) return refuseNotOrdinary();
    // The system's own words go in brackets, as after the commands' messages.
    const TText detail = TextFromUtf8(ShownUtf8Name(error.what()));
    return Fail(err, ExitIoFailure,
                PickUtf8(FileProblemText(error) + u" (" + detail + u")", detail));
  }
  return ExitSuccess;
}

}  // namespace

int RunInfoCli(const std::vector<std::string>& args, std::istream&, std::ostream& out,
               std::ostream& err) {
  if (args.empty())
    return UsageError(err, PickUtf8(u"'info' behöver en fil", u"'info' needs a file"));
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return UsageError(
          err, PickUtf8(u"okänt alternativ " + Quoted(arg), u"unknown option " + Quoted(arg)));
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty())
    return UsageError(err, PickUtf8(u"'info' behöver en fil", u"'info' needs a file"));
  int status = ExitSuccess;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A stop (Ctrl+C, an output that is gone) ends the listing between files;
    // the files not looked at are named.
    if (StopRequested()) {
      std::string names;
      for (std::size_t j = i; j < files.size(); ++j)
        names += (j == i ? "" : ", ") + Utf8FromText(Quoted(files[j]));
      TCliReport report;
      report.Errors.push_back(StoppedOnRequest());
      report.Data = PickUtf8(u"inte undersökta: ", u"not looked at: ") + names;
      return MoreSeriousStatus(status, Report(err, ExitStopped, report));
    }
    status = MoreSeriousStatus(status, InfoOfOne(files[i], out, err));
  }
  return status;
}
