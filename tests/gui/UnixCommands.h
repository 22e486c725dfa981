// Unix programs started from inside Wine, for what no Windows call can do:
// the locale of a new Wine process and the kernel's immutable attribute.
//
// CreateProcessW runs an ELF file (Wine forks and execs it) with a Unix
// environment made from the environment block it is given; a Wine program
// started the ordinary way inherits its parent's Unix environment instead,
// whatever the block says. Wine hands back no process handle for an ELF file,
// so no exit status either: RunUnix has a shell write the status to a file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One argument as CommandLineToArgvW (and Wine's split for an ELF file)
// reads it back.
std::wstring QuotedArgument(const std::wstring& argument);

// Starts argv[0] (a Unix path) with the arguments, the current environment
// with `environment` ("NAME=value") put over it, in `directory` (a Windows
// path; empty: the current one). Does not wait.
void StartUnix(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::wstring& directory);

// Runs argv to its end and returns its exit status.
int RunUnix(const std::vector<std::string>& argv, DWORD timeoutMs = 30000);

// The Unix name of a Windows path, and back (Wine's own conversions).
std::string UnixPath(const std::wstring& windowsPath);
std::wstring WindowsPath(const std::string& unixPath);
