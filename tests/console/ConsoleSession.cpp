/*
 * Runs a command line in a console by way of two processes that talk through files in a temporary
 * work folder. RunInConsole writes the typed text and the command there, makes a pseudo console
 * and starts this same program inside it. That second process, in RunConsoleSession, queues the
 * keys, runs the command, reads the screen and writes a report. RunInConsole then tears the
 * console down and turns the report back into a TConsoleRun.
 */
#include "ConsoleSession.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "Utf8.h"

const wchar_t kSessionSwitch[] = L"--console-session";

namespace {

// The console is tall enough for the tool's help without scrolling, and wide
// enough for its longest messages on one line each.
constexpr SHORT kWidth = 1000;
constexpr SHORT kHeight = 200;
// Bounds the wait for the command in RunWithHandles. RunInConsole waits 10 seconds longer, 70000
// ms, so that a session whose command was stopped at 60000 ms still has time to write its report.
constexpr DWORD kMostMilliseconds = 60000;

// Not in the headers of this mingw-w64: CreatePseudoConsole came with Windows
// 10 1809 (Wine has it since 5.0).
using THpcon = void*;
using TCreatePseudoConsole = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, THpcon*);
using TClosePseudoConsole = void(WINAPI*)(THpcon);
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;

// Reads GetLastError, so it must be called before another system call can change the value.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

std::wstring Quote(const std::wstring& text) {
  return L"\"" + text + L"\"";
}

std::wstring ThisProgram() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, &path[0], DWORD(path.size())));
  return path;
}

// Stores the UTF-16 units as they are, two bytes each and in binary mode, so that no code page or
// newline translation touches the text between the two processes.
void WriteUnits(const std::wstring& path, const std::wstring& text) {
  std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
  if (!file) throw std::runtime_error("cannot write " + Utf8(path));
}

// A file that cannot be opened gives an empty text rather than an error; for the report,
// ParseReport then throws.
std::wstring ReadUnits(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::wstring text(bytes.size() / 2, L'\0');
  if (!text.empty()) std::memcpy(&text[0], bytes.data(), text.size() * 2);
  return text;
}

// A key as the keyboard gives it: down and up, with its character.
void Type(HANDLE input, const std::wstring& typed) {
  for (const wchar_t ch : typed) {
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
      KEY_EVENT_RECORD& key = keys[i].Event.KeyEvent;
      keys[i].EventType = KEY_EVENT;
      key.bKeyDown = i == 0;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = ch == L'\n' ? VK_RETURN : 0;
      key.uChar.UnicodeChar = ch == L'\n' ? L'\r' : ch;
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(input, keys, 2, &written)) Fail("cannot type into the console");
  }
}

std::vector<std::wstring> ReadScreen(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) Fail("cannot read the screen");
  std::vector<std::wstring> lines;
  bool continues = false;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(std::size_t(info.dwSize.X), L' ');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(output, &row[0], DWORD(row.size()), COORD{0, y}, &read))
      Fail("cannot read the screen");
    // A row with a character in its last column is taken as wrapped, and the next row is joined to
    // it: 1500 characters at width 1000 come back as one line. In a blank row find_last_not_of
    // gives npos, which is not size() - 1, and npos + 1 is 0, so the row is erased whole.
    const bool full = row.find_last_not_of(L' ') == row.size() - 1;
    row.erase(row.find_last_not_of(L' ') + 1);
    if (continues)
      lines.back() += row;
    else
      lines.push_back(row);
    continues = full;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The session's report: exit code, code page, then the screen, one line each.
std::wstring Report(const TConsoleRun& run) {
  std::wstring text = std::to_wstring(run.ExitCode) + L"\n" + std::to_wstring(run.CodePageAfter);
  for (const auto& line : run.Screen) text += L"\n" + line;
  return text;
}

// Undoes Report: "0\n850\nHej" gives exit code 0, code page 850 and one screen line. An empty text
// still makes one empty line, which is fewer than the two numbers need, so it throws.
TConsoleRun ParseReport(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(L'\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  if (lines.size() < 2) throw std::runtime_error("the console session gave no report");
  TConsoleRun run;
  run.ExitCode = DWORD(std::stoul(lines[0]));
  run.CodePageAfter = UINT(std::stoul(lines[1]));
  run.Screen.assign(lines.begin() + 2, lines.end());
  return run;
}

// CONIN$ and CONOUT$ name the console of the calling process whatever its standard handles are.
// The handle is inheritable because RunWithHandles passes it on to the command.
HANDLE OpenConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("cannot open " + Utf8(name));
  return handle;
}

}  // namespace

TConsoleRun RunInConsole(const std::wstring& commandLine, UINT codePage,
                         const std::wstring& typed) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto create = reinterpret_cast<TCreatePseudoConsole>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "CreatePseudoConsole")));
  const auto close = reinterpret_cast<TClosePseudoConsole>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "ClosePseudoConsole")));
  if (!create || !close) Fail("this system has no pseudo consoles");

  wchar_t tempPath[MAX_PATH];
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, tempPath);
  // GetTempFileNameW creates an empty file to reserve a unique name; it is deleted so that a
  // folder can take the name.
  if (!GetTempFileNameW(tempPath, L"con", 0, folder)) Fail("cannot make a work file");
  DeleteFileW(folder);
  if (!CreateDirectoryW(folder, nullptr)) Fail("cannot make a work folder");
  const std::wstring work = folder;
  WriteUnits(work + L"\\typed", typed);
  WriteUnits(work + L"\\command", commandLine);

  HANDLE inputRead, inputWrite, outputRead, outputWrite;
  if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0) ||
      !CreatePipe(&outputRead, &outputWrite, nullptr, 0))
    Fail("cannot make pipes");
  THpcon console = nullptr;
  if (FAILED(create(COORD{kWidth, kHeight}, inputRead, outputWrite, 0, &console)))
    Fail("cannot make a pseudo console");
  // The console holds its own copies of these ends. Were outputWrite kept open here, ReadFile in
  // the drain thread would never see the pipe end and the join would hang.
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  // What the console sends its terminal is not read, but must flow.
  std::thread drain([outputRead] {
    char bytes[4096];
    DWORD count = 0;
    while (ReadFile(outputRead, bytes, sizeof bytes, &count, nullptr) && count != 0) {
    }
  });

  SIZE_T size = 0;
  // This call is expected to fail: it is made for the size it stores.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list(size);
  const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  PROCESS_INFORMATION process = {};
  std::wstring session = Quote(ThisProgram()) + L" " + kSessionSwitch + L" " + Quote(work) + L" " +
                         std::to_wstring(codePage);
  const bool started =
      InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
      UpdateProcThreadAttribute(attributes, 0, kPseudoConsoleAttribute, console, sizeof console,
                                nullptr, nullptr) &&
      CreateProcessW(nullptr, &session[0], nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                     nullptr, nullptr, &startup.StartupInfo, &process);
  // Kept because the clean-up calls below may change the last error before Fail reads it.
  const DWORD startError = GetLastError();
  if (started) {
    WaitForSingleObject(process.hProcess, kMostMilliseconds + 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // The order matters: closing the console ends its output, which lets the drain's ReadFile return
  // and the join finish. The drain must still be reading here, since the close can wait for the
  // last output to be taken.
  close(console);
  CloseHandle(inputWrite);
  drain.join();
  CloseHandle(outputRead);
  if (!started) {
    SetLastError(startError);
    Fail("cannot start the console session");
  }
  const std::wstring report = ReadUnits(work + L"\\report");
  for (const wchar_t* name : {L"\\typed", L"\\command", L"\\report"})
    DeleteFileW((work + name).c_str());
  RemoveDirectoryW(work.c_str());
  return ParseReport(report);
}

// The command gets input and output by inheritance, so both must be inheritable handles.
// commandLine is taken by value because CreateProcessW needs a buffer it may write to.
DWORD RunWithHandles(std::wstring commandLine, HANDLE input, HANDLE output, DWORD creationFlags) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, creationFlags, nullptr,
                      nullptr, &startup, &process))
    return kFailedRun;
  // Stays the result when the time runs out and the command is terminated, or when the exit code
  // cannot be read.
  DWORD exitCode = kFailedRun;
  if (WaitForSingleObject(process.hProcess, kMostMilliseconds) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &exitCode);
  else
    TerminateProcess(process.hProcess, kFailedRun);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

int RunConsoleSession(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const std::wstring work = argv[2];
  const UINT codePage = UINT(std::stoul(argv[3]));

  TConsoleRun run;
  // Set before the command starts, so that the value read after its end shows whether the command
  // changed it.
  SetConsoleCP(codePage);
  SetConsoleOutputCP(codePage);
  const HANDLE input = OpenConsole(L"CONIN$");
  const HANDLE output = OpenConsole(L"CONOUT$");
  // The keys wait in the console's input buffer until the command reads them.
  Type(input, ReadUnits(work + L"\\typed"));
  run.ExitCode = RunWithHandles(ReadUnits(work + L"\\command"), input, output, 0);
  run.CodePageAfter = GetConsoleOutputCP();
  run.Screen = ReadScreen(output);
  // Written last: an exception on the way leaves no report, and RunInConsole throws. The command's
  // exit code travels in the report, so this process returns 0 even when the command fails.
  WriteUnits(work + L"\\report", Report(run));
  return 0;
}
