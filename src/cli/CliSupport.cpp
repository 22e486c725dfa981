/*
 * Builds the texts and exit statuses the commands share when they refuse, fail or stop. Wording is
 * chosen in Swedish or English as UTF-16 text and turned into UTF-8 at the last step, so names can
 * be joined in before the conversion. Fail and UsageError fill in a TCliReport and pass it to
 * Report, which does the writing and hands the status back, so a caller can report and return in
 * one statement. LoadPassword uses the same path: zero means the password was read, anything else
 * has already been reported.
 */
#include "cli/CliSupport.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "base/ShownName.h"
#include "base/Utf8.h"
#include "cli/Password.h"
#include "cli/StandardStreams.h"
#include "platform/Language.h"

namespace {

// Turns the result of ReadPassword into an exit status. A source that cannot be read counts as an
// I/O failure, while content the tool cannot use counts as a usage error with a hint. Ok leaves
// the switch without writing and gives ExitSuccess, so the caller can return this result directly.
// `source` is put in the message as it is, so a file name must be quoted beforehand.
[[nodiscard]] int ReportPasswordProblem(std::ostream& err, TPasswordStatus status,
                                        const TText& source) {
  switch (status) {
    case TPasswordStatus::Unreadable:
      return Fail(err, ExitIoFailure,
                  PickUtf8(u"kan inte läsa lösenordet från " + source,
                           u"cannot read the password from " + source));
    case TPasswordStatus::NotUtf8:
      return Fail(err, ExitUsage,
                  PickUtf8(u"lösenordet i " + source + u" är inte giltig UTF-8",
                           u"the password in " + source + u" is not valid UTF-8"),
                  "", PickUtf8(u"spara filen som UTF-8", u"save the file as UTF-8"));
    case TPasswordStatus::OutsideLatin1:
      return Fail(err, ExitUsage,
                  PickUtf8(u"lösenordet i " + source + u" innehåller ett tecken över U+00FF",
                           u"the password in " + source + u" holds a character above U+00FF"),
                  "",
                  PickUtf8(u"använd bara bokstäver, siffror och tecken från västeuropeiska språk",
                           u"use letters, digits and signs of Western European languages only"));
    case TPasswordStatus::Ok: break;
  }
  return ExitSuccess;
}

}  // namespace

std::string PickUtf8(const TText& swedish, const TText& english) {
  return Utf8FromText(PickText(swedish, english));
}

TText Quoted(const std::string& name) {
  return u"'" + TextFromUtf8(ShownUtf8Name(name)) + u"'";
}

TText Quoted(const TText& name) {
  return u"'" + ShownName(name) + u"'";
}

std::string StoppedOnRequest() {
  // A lost standard stream explains the stop better than the general sentence, so its text wins
  // when there is one.
  const std::string lost = StoppedByLostStream();
  if (!lost.empty()) return lost;
  return PickUtf8(u"avbrutet med Ctrl+C eller en begäran om att avsluta",
                  u"stopped by Ctrl+C or a termination request");
}

std::string NothingWasChanged() {
  return PickUtf8(u"inget har ändrats", u"nothing was changed");
}

std::string NeedsAValue(const std::string& option) {
  return PickUtf8(TextFromUtf8(option) + u" behöver ett värde",
                  TextFromUtf8(option) + u" needs a value");
}

std::string NoPasswordArgument() {
  return PickUtf8(u"lösenord tas inte emot på kommandoraden; använd --password-file",
                  u"passwords are not taken on the command line; use --password-file");
}

std::string UnknownCipher(const std::string& cipher) {
  return PickUtf8(u"okänd krypteringsalgoritm " + Quoted(cipher),
                  u"unknown cipher " + Quoted(cipher));
}

// The lines are gathered in one string and handed over in a single call. Two errors, empty Data
// and a hint give three lines: error, error, hint. With all three parts empty the text is empty,
// and the status is still returned.
int Report(std::ostream& err, int status, const TCliReport& report) {
  const std::string error = PickUtf8(u"sealwright: fel: ", u"sealwright: error: ");
  std::string text;
  for (const std::string& problem : report.Errors) text += error + problem + "\n";
  if (!report.Data.empty()) text += "sealwright: " + report.Data + "\n";
  if (!report.Hint.empty())
    text += PickUtf8(u"sealwright: tips: ", u"sealwright: hint: ") + report.Hint + "\n";
  // Where standard error is gone, the report goes to standard output.
  Say(err, text);
  return status;
}

int Fail(std::ostream& err, int status, const std::string& what, const std::string& data,
         const std::string& hint) {
  return Report(err, status, TCliReport{{what}, data, hint});
}

int UsageError(std::ostream& err, const std::string& message) {
  return Fail(err, ExitUsage, message, "",
              PickUtf8(u"kör 'sealwright --help' för att se alternativen",
                       u"run 'sealwright --help' for the options"));
}

// Both branches set `source` and `status` before the shared report at the end; the one early
// return is for a file that does not open, where nothing has been read.
int LoadPassword(const std::string& path, std::istream& in, std::ostream& err,
                 TByteString& password) {
  TPasswordStatus status;
  TText source;
  if (path == "-") {
    source = PickText(u"standard in", u"standard input");
    status = ReadPassword(in, password);
  } else {
    source = Quoted(path);
    // The path is UTF-8, which a plain narrow string would not mean on Windows. Binary mode keeps
    // line ends as they are in the file, so ReadPassword sees the raw bytes.
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file)
      return Fail(err, ExitIoFailure,
                  PickUtf8(u"kan inte öppna lösenordsfilen " + source,
                           u"cannot open the password file " + source));
    status = ReadPassword(file, password);
  }
  return ReportPasswordProblem(err, status, source);
}
