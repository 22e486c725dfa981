#include "UnixCommands.h"

#include <atomic>
#include <stdexcept>

#include "TestFiles.h"
#include "Utf8.h"

namespace {

// Wine's conversions between the two kinds of names, exported by its kernel32
// only; both return memory of the process heap.
using TToUnix = char*(CDECL*)(const wchar_t*);
using TToWindows = wchar_t*(CDECL*)(const char*);

template <typename TFunction>
TFunction WineExport(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto function = reinterpret_cast<TFunction>(
      reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, name) : nullptr));
  if (!function) throw std::runtime_error(std::string("not under Wine: no ") + name);
  return function;
}

bool NameIs(const std::wstring& entry, const std::wstring& assignment) {
  const size_t equals = assignment.find(L'=');
  return entry.size() > equals &&
         CompareStringOrdinal(entry.c_str(), int(equals) + 1, assignment.c_str(), int(equals) + 1,
                              TRUE) == CSTR_EQUAL;
}

// The current environment with the given variables replaced or added, as a
// block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::string>& overrides) {
  std::vector<std::wstring> assignments;
  for (const std::string& assignment : overrides) assignments.push_back(Wide(assignment));
  std::wstring block;
  wchar_t* const current = GetEnvironmentStringsW();
  for (const wchar_t* entry = current; *entry; entry += wcslen(entry) + 1) {
    bool replaced = false;
    for (const std::wstring& assignment : assignments) replaced |= NameIs(entry, assignment);
    if (!replaced) block.append(entry).push_back(L'\0');
  }
  FreeEnvironmentStringsW(current);
  for (const std::wstring& assignment : assignments) block.append(assignment).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each stands for two.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

void StartUnix(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::wstring& directory) {
  std::wstring commandLine;
  for (const std::string& argument : argv)
    commandLine += (commandLine.empty() ? L"" : L" ") + QuotedArgument(Wide(argument));
  std::wstring block = EnvironmentBlock(environment);
  const std::wstring program = WindowsPath(argv.at(0));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // For an ELF file Wine (8.0) reports success without filling in the
  // handles: what the structure holds afterwards is stale stack content, not
  // handles of ours. Closing it once closed this thread's message queue, and
  // the next message sent waited on whatever took that handle's number.
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, &block[0],
                      directory.empty() ? nullptr : directory.c_str(), &startup, &process))
    throw std::runtime_error("cannot start " + argv[0] + ", error " +
                             std::to_string(GetLastError()));
}

int RunUnix(const std::vector<std::string>& argv, DWORD timeoutMs) {
  static std::atomic<int> counter{0};
  wchar_t folder[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, folder))
    throw std::runtime_error("no folder for temporary files");
  const std::wstring status = std::wstring(folder) + L"sw-gui-unix-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter) + L".status";
  // The status appears under its name only when it is complete; a file of
  // that name left by a run that was stopped must not pass for it.
  DeleteFileW(status.c_str());
  std::vector<std::string> shell = {
      "/bin/sh", "-c",
      "\"$@\"; echo $? >\"$SW_STATUS.new\" && mv \"$SW_STATUS.new\" \"$SW_STATUS\"", "sh"};
  shell.insert(shell.end(), argv.begin(), argv.end());
  StartUnix(shell, {"SW_STATUS=" + UnixPath(status)}, L"");
  const DWORD start = GetTickCount();
  while (!FileExists(status)) {
    if (GetTickCount() - start > timeoutMs)
      throw std::runtime_error("no end of " + argv.at(0) + " within " + std::to_string(timeoutMs) +
                               " ms");
    Sleep(20);
  }
  const std::string text = ReadFileBytes(status);
  DeleteFileW(status.c_str());
  return std::stoi(text);
}

std::string UnixPath(const std::wstring& windowsPath) {
  static const TToUnix toUnix = WineExport<TToUnix>("wine_get_unix_file_name");
  char* const name = toUnix(windowsPath.c_str());
  if (!name) throw std::runtime_error("no Unix name for " + Utf8(windowsPath));
  const std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::wstring WindowsPath(const std::string& unixPath) {
  static const TToWindows toWindows = WineExport<TToWindows>("wine_get_dos_file_name");
  wchar_t* const name = toWindows(unixPath.c_str());
  if (!name) throw std::runtime_error("no Windows name for " + unixPath);
  const std::wstring result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}
