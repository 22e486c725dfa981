// The tool's one error style and its shared option handling.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/Types.h"

// Exit statuses of the tool, one for each kind of failure.
enum TExitStatus : int {
  ExitSuccess = 0,
  ExitRejected = 1,  // wrong password, wrong setting or damaged file
  ExitUsage = 2,     // usage error or refused input
  ExitIoFailure = 3,
  ExitStopped = 130,  // stopped at a request (Ctrl+C, a termination signal), as shells count SIGINT
};

// Everything the tool says when it does not do what was asked, in this shape:
//   sealwright: error: WHAT HAPPENED          (one line per problem)
//   sealwright: WHAT BECAME OF THE USER'S DATA (where that is known)
//   sealwright: hint: WHAT TO DO              (where there is something to do)
// The exit status (TExitStatus) says which kind of failure it was.
// In Swedish the prefixes read "fel:" and "tips:".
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

// The tool's own words in the language of the run (PickText), as UTF-8.
std::string PickUtf8(const TText& swedish, const TText& english);

// A name or argument as the tool's texts quote it: 'NAME', shown as every
// message shows a name (base/ShownName.h: control characters and direction
// overrides as escapes, each byte that is not part of UTF-8 as \xNN), so
// what is shown is what was given and nothing in it reaches the terminal raw.
TText Quoted(const std::string& name);
// The same for a name that is already text: a lone surrogate of a Windows
// name shows as \uD800.
TText Quoted(const TText& name);

// What is said of a stop that came before the work was done (naming the
// standard stream whose loss asked for it, where that was the cause).
std::string StoppedOnRequest();
// What is said of the user's files when a run refused or stopped before any of them.
std::string NothingWasChanged();

// Usage errors that more than one command reports.
std::string NeedsAValue(const std::string& option);
std::string NoPasswordArgument();
std::string UnknownCipher(const std::string& cipher);

// Reads the password from a file ("-": standard input); 0 or the exit status
// after a message.
[[nodiscard]] int LoadPassword(const std::string& path, std::istream& in, std::ostream& err,
                               TByteString& password);
