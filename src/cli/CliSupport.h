// The tool's one error style and its shared option handling.
#pragma once

#include <iosfwd>
#include <string>

#include "base/Types.h"

// "sealwright: error: MESSAGE" and an optional "sealwright: hint: HINT"; returns status.
int Fail(std::ostream& err, int status, const std::string& message, const std::string& hint = "");
int UsageError(std::ostream& err, const std::string& message);
// "sealwright: stopped: OUTCOME" after a request to stop; returns ExitStopped.
int ReportStopped(std::ostream& err, const std::string& outcome);

// Reads the password from a file ("-": standard input); 0 or the exit status
// after a message.
int LoadPassword(const std::string& path, std::istream& in, std::ostream& err,
                 TByteString& password);
