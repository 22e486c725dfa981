/*
 * Failures become text on the error stream and an exit status for the caller to pass on. Fail and
 * UsageError fill in a TCliReport and hand it to Report, which does the printing. LoadPassword
 * opens its source, lets ReadPassword decode it and sends the result through
 * ReportPasswordProblem, so a return of 0 means the password is set and nothing was printed.
 */
#include "cli/CliSupport.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/CliApp.h"
#include "cli/Password.h"

namespace {

// Ok leaves the switch and returns 0 with nothing printed, which lets LoadPassword pass any status
// through here.
[[nodiscard]] int ReportPasswordProblem(std::ostream& err, TPasswordStatus status,
                                        const std::string& source) {
  switch (status) {
    case TPasswordStatus::Unreadable:
      return Fail(err, ExitIoFailure, "cannot read the password from " + source);
    case TPasswordStatus::NotUtf8:
      return Fail(err, ExitUsage, "the password in " + source + " is not valid UTF-8", "",
                  "save the file as UTF-8");
    case TPasswordStatus::OutsideLatin1:
      return Fail(err, ExitUsage, "the password in " + source + " holds a character above U+00FF",
                  "", "use letters, digits and signs of Western European languages only");
    case TPasswordStatus::Ok: break;
  }
  return ExitSuccess;
}

}  // namespace

const char kStoppedOnRequest[] = "stopped by Ctrl+C or a termination request";

int Report(std::ostream& err, int status, const TCliReport& report) {
  for (const std::string& error : report.Errors) err << "sealwright: error: " << error << "\n";
  if (!report.Data.empty()) err << "sealwright: " << report.Data << "\n";
  if (!report.Hint.empty()) err << "sealwright: hint: " << report.Hint << "\n";
  return status;
}

int Fail(std::ostream& err, int status, const std::string& what, const std::string& data,
         const std::string& hint) {
  return Report(err, status, TCliReport{{what}, data, hint});
}

int UsageError(std::ostream& err, const std::string& message) {
  return Fail(err, ExitUsage, message, "", "run 'sealwright --help' for the options");
}

int LoadPassword(const std::string& path, std::istream& in, std::ostream& err,
                 TByteString& password) {
  TPasswordStatus status;
  std::string source;
  if (path == "-") {
    source = "standard input";
    status = ReadPassword(in, password);
  } else {
    source = "'" + path + "'";
    // Binary mode leaves CR LF as it stands, and ReadPassword drops the CR itself. u8path is
    // needed because Windows would read a plain narrow path in the local code page.
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return Fail(err, ExitIoFailure, "cannot open the password file " + source);
    status = ReadPassword(file, password);
  }
  return ReportPasswordProblem(err, status, source);
}
