// What a user at a Windows console sees of the tool: its texts in every
// language whatever the console's code page (here 850, as a Swedish Windows
// has it), the code page left as it was, and the same texts as UTF-8 bytes
// when the output goes to a file; and passwords typed in the console reach the
// key as the same characters in a UTF-8 password file do.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "ConsoleTest.h"
#include "Utf8.h"

namespace {

constexpr UINT kSwedishOemCodePage = 850;
// In a UTF-8 file as in the console: å, ä and ö, upper and lower case.
const char kPassword[] = "\xC3\x85sa-l\xC3\xB6sen \xC3\xA4r h\xC3\xA4r";
const wchar_t kTypedPassword[] = L"Åsa-lösen är här";

std::wstring Tool() {
  std::wstring path = ToolUnderTest();
  if (!path.empty() && path[0] == L'/') {
    for (auto& ch : path)
      if (ch == L'/') ch = L'\\';
    path = L"Z:" + path;
  }
  return L"\"" + path + L"\" ";
}

struct TFileRun {
  DWORD ExitCode = 0;
  std::string Bytes;  // standard output and standard error, in the order written
};

// The tool with standard output and standard error in a file, no input and no
// console. Each run gets a file of its own: under Wine a program's handles may
// stay open a moment after it has ended.
TFileRun RunToFile(const std::wstring& arguments) {
  static int runs = 0;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring fileName = L"console-output-" + std::to_wstring(++runs) + L".txt";
  const wchar_t* const name = fileName.c_str();
  const HANDLE file =
      CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  const HANDLE none =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  TFileRun run;
  run.ExitCode = RunWithHandles(Tool() + arguments, none, file, DETACHED_PROCESS);
  CloseHandle(file);
  CloseHandle(none);

  std::ifstream in(name, std::ios::binary);
  run.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  DeleteFileW(name);
  return run;
}

bool IsUtf8(const std::string& bytes) {
  return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                              int(bytes.size()), nullptr, 0) > 0;
}

// The lines of a text as a console shows them: no "\r", no trailing spaces.
std::vector<std::wstring> ScreenLines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (const wchar_t ch : text) {
    if (ch == L'\n')
      lines.emplace_back();
    else if (ch != L'\r')
      lines.back() += ch;
  }
  for (auto& line : lines) line.erase(line.find_last_not_of(L' ') + 1);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool Shows(const TConsoleRun& run, const std::wstring& text) {
  for (const auto& line : run.Screen)
    if (line.find(text) != std::wstring::npos) return true;
  return false;
}

std::string Screen(const TConsoleRun& run) {
  std::string text;
  for (const auto& line : run.Screen) text += Utf8(line) + "\n";
  return text;
}

bool Exists(const wchar_t* name) {
  return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

class ConsoleTest : public testing::Test {
 protected:
  // A letter, encrypted with the password from a UTF-8 file.
  static void SetUpTestSuite() {
    WriteFile("console-password.txt", std::string(kPassword) + "\n");
    WriteFile("console-wrong.txt", "fel\n");
    WriteFile("console-letter.txt", "Hej!\n");
    DeleteFileW(L"console-letter.enc");
    ASSERT_EQ(RunToFile(L"encrypt --password-file console-password.txt -o console-letter.enc "
                        L"console-letter.txt")
                  .ExitCode,
              0u);
  }
};

// The screen ends with exactly what a file gets, and the file gets UTF-8.
TEST_F(ConsoleTest, ShowsTheTextsAFileGetsAsUtf8) {
  const struct {
    const wchar_t* arguments;
    const wchar_t* shown;  // a line with å, ä and ö
  } cases[] = {
      {L"--swedish --help", L"  encrypt  lås en fil med ett lösenord"},
      // On standard error.
      {L"--swedish decrypt --password-file console-wrong.txt -o console-out.txt "
       L"console-letter.enc",
       L"Antingen har fel lösenord använts eller så är filen skadad."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.arguments));
    const TConsoleRun console = RunInConsole(Tool() + c.arguments, kSwedishOemCodePage, L"");
    const TFileRun file = RunToFile(c.arguments);
    EXPECT_TRUE(Shows(console, c.shown)) << Screen(console);
    EXPECT_EQ(console.CodePageAfter, kSwedishOemCodePage);
    EXPECT_EQ(console.ExitCode, file.ExitCode);
    ASSERT_TRUE(IsUtf8(file.Bytes)) << file.Bytes;
    // A console shows the progress of each step besides, above the messages.
    const std::vector<std::wstring> lines = ScreenLines(Wide(file.Bytes));
    ASSERT_GE(console.Screen.size(), lines.size()) << Screen(console);
    EXPECT_EQ(std::vector<std::wstring>(console.Screen.end() - std::ptrdiff_t(lines.size()),
                                        console.Screen.end()),
              lines)
        << Screen(console);
  }
  EXPECT_FALSE(Exists(L"console-out.txt"));
}

// Typed at the prompt (no echo), or as the visible line of --password-file -.
TEST_F(ConsoleTest, TypedPasswordsGiveTheKeyOfTheirCharacters) {
  const std::wstring twice = std::wstring(kTypedPassword) + L"\n" + kTypedPassword + L"\n";
  const struct {
    const wchar_t* arguments;
    std::wstring typed;
    const wchar_t* result;  // to verify with the password file
    const wchar_t* shown;
  } cases[] = {
      {L"--swedish encrypt -o console-typed.enc console-letter.txt", twice, L"console-typed.enc",
       L"Upprepa lösenordet:"},
      // In place: the question is answered in the console too.
      {L"--swedish encrypt console-copy.txt", twice + L"j\nj\n", L"console-copy.txt",
       L"Förstör..."},
      {L"--swedish verify --password-file - console-letter.enc",
       std::wstring(kTypedPassword) + L"\n", L"console-letter.enc", L"stämmer med detta lösenord"},
  };
  WriteFile("console-copy.txt", "Hej igen!\n");
  DeleteFileW(L"console-typed.enc");
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.arguments));
    const TConsoleRun console = RunInConsole(Tool() + c.arguments, kSwedishOemCodePage, c.typed);
    EXPECT_EQ(console.ExitCode, 0u) << Screen(console);
    EXPECT_TRUE(Shows(console, c.shown)) << Screen(console);
    EXPECT_EQ(RunToFile(L"verify --password-file console-password.txt " + std::wstring(c.result))
                  .ExitCode,
              0u);
  }
}

TEST_F(ConsoleTest, TypedPasswordsOutsideLatin1AreRefused) {
  DeleteFileW(L"console-euro.enc");
  const TConsoleRun console =
      RunInConsole(Tool() + L"--swedish encrypt -o console-euro.enc console-letter.txt",
                   kSwedishOemCodePage, L"€uro\n€uro\n");
  EXPECT_EQ(console.ExitCode, 2u);
  EXPECT_TRUE(Shows(console, L"Lösenordet får endast innehålla ANSI-tecken.")) << Screen(console);
  EXPECT_FALSE(Exists(L"console-euro.enc"));
}

}  // namespace

std::wstring& ToolUnderTest() {
  static std::wstring path;
  return path;
}
