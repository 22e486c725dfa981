// info: whether a file is encrypted, and how long its body is, without a password.
#include <iostream>
#include <string>
#include <vector>

#include "base/ShownName.h"
#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/FileCommands.h"
#include "cli/FilePatterns.h"
#include "cli/StopRequest.h"
#include "commands/FileProblemText.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileFormat.h"
#include "platform/FileSystem.h"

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
    const bool encrypted = StartsWithSignature(*handle);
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
  if (const int status = ExpandFilePatternsHere(files, "", false, err)) return status;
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
