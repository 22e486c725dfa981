// The tool's one error style and its shared option handling.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/Types.h"

// Everything the tool says when it does not do what was asked, in this shape:
//   sealwright: error: WHAT HAPPENED          (one line per problem)
//   sealwright: WHAT BECAME OF THE USER'S DATA (where that is known)
//   sealwright: hint: WHAT TO DO              (where there is something to do)
// The exit status (TExitStatus in CliApp.h) says which kind of failure it was.
struct TCliReport {
  std::vector<std::string> Errors;
  std::string Data;
  std::string Hint;
};

// Writes the report on err in the shape above; returns status.
[[nodiscard]] int Report(std::ostream& err, int status, const TCliReport& report);
// A report of one problem.
[[nodiscard]] int Fail(std::ostream& err, int status, const std::string& what,
                       const std::string& data = "", const std::string& hint = "");
// A report of an argument the tool cannot use, pointing at --help; returns ExitUsage.
[[nodiscard]] int UsageError(std::ostream& err, const std::string& message);

// What is said of a stop that came before the work was done.
extern const char kStoppedOnRequest[];

// Reads the password from a file ("-": standard input); 0 or the exit status
// after a message.
[[nodiscard]] int LoadPassword(const std::string& path, std::istream& in, std::ostream& err,
                               TByteString& password);
