// The window against the command-line tool on one large file, both under
// Wine: the same encryption in place, its destroy phase, and the decryption,
// each the best of a few runs, printed side by side with the phases each
// showed. A benchmark, not a test (scripts/bench-window runs it): its figures
// are for reading, and it fails only when a command does not go through.
//   window: from the answer to "Continue?" to the last question, from its
//           "Destroying..." to the report, and from "Continue?" to the report
//   tool:   from its "Creating key..." line to its "Destroying..." line, from
//           there to its report, and from "Creating key..." to its report
//           (sealwright encrypt|decrypt --cipher aes256 --progress --yes, both
//           streams read as they come: the setting given, as the window has it)
// and, beside it, a batch of many small files through the window, each
// direction from the click to the summary, printed as "window-batch encrypt
// SECONDS" and "window-batch decrypt SECONDS" for the scripts to read
// (SW_WINDOW_BATCH_FILES files of 4 KiB, 1000 unless set; 0 leaves it out).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "GuiTest.h"
#include "TestFiles.h"
#include "Utf8.h"
#include "WinEventRecorder.h"

namespace {

const char kPassword[] = "benchmark password";
const int kItem = 1;  // AES 256-bit (CBC), the tool's default
const char kFile[] = "bench.dat";

// Seconds on the clock that the recorded window events carry.
double Now() {
  return double(GetTickCount64()) / 1000;
}

int Setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// As Setting, where 0 is a value of its own.
int Count(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::atoi(value) >= 0 ? std::atoi(value) : fallback;
}

// One command's times in seconds; the destroy phase only encrypting.
struct TTimes {
  double Work = 0, Destroy = 0;
};

struct TLine {
  double At;
  std::string Text;
};

// Runs the tool in the user's folder with both its streams on one pipe, and
// stamps each line (a progress bar's update ends in "\r") as it arrives.
std::vector<TLine> RunTool(const std::wstring& tool, const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("no pipe");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = start.hStdError = writeEnd;
  std::wstring command = L"\"" + tool + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const std::wstring folder = WinPath("");
  const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, folder.c_str(), &start, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("the tool did not start");
  }
  std::vector<TLine> lines;
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    const double at = Now();
    for (DWORD i = 0; i < got; ++i) {
      if (buffer[i] == '\n' || buffer[i] == '\r') {
        if (!pending.empty()) lines.push_back({at, pending});
        pending.clear();
      } else {
        pending += buffer[i];
      }
    }
  }
  if (!pending.empty()) lines.push_back({Now(), pending});
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (code != 0) {
    std::string said;
    for (const TLine& line : lines) said += "\n  " + line.Text;
    throw std::runtime_error("the tool ended with " + std::to_string(code) + ":" + said);
  }
  return lines;
}

double LineTime(const std::vector<TLine>& lines, const std::string& prefix) {
  for (const TLine& line : lines)
    if (line.Text.rfind(prefix, 0) == 0) return line.At;
  throw std::runtime_error("the tool wrote no line " + prefix);
}

// The phase lines, in order.
std::vector<std::string> Phases(const std::vector<TLine>& lines) {
  std::vector<std::string> phases;
  for (const TLine& line : lines)
    if (line.Text.size() > 3 && line.Text.compare(line.Text.size() - 3, 3, "...") == 0)
      phases.push_back(line.Text);
  return phases;
}

// The status line's texts as the window raised them, each once, in order.
std::vector<std::string> StatusTexts(const std::vector<TWinEvent>& events) {
  std::vector<std::string> texts;
  for (const TWinEvent& event : events)
    if (event.ControlId == IDC_STATUS && !event.Text.empty() &&
        (texts.empty() || texts.back() != event.Text))
      texts.push_back(event.Text);
  return texts;
}

// When the status line first showed the text.
double StatusTime(const std::vector<TWinEvent>& events, const std::string& text) {
  for (const TWinEvent& event : events)
    if (event.ControlId == IDC_STATUS && event.Text == text) return double(event.Tick) / 1000;
  throw std::runtime_error("the window never showed " + text);
}

// The best of the runs, figure by figure.
void KeepBest(TTimes& best, const TTimes& times, bool first) {
  if (first || times.Work < best.Work) best.Work = times.Work;
  if (first || times.Destroy < best.Destroy) best.Destroy = times.Destroy;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : " > ") + text;
  return out;
}

void Row(const char* figure, double window, double tool) {
  std::printf("%-40s %8.3f %8.3f %6.2f   1.10 %s\n", figure, window, tool, window / tool,
              window / tool <= 1.10 ? "met" : "MISSED");
}

class WindowBench : public TGuiTest {};

TEST_F(WindowBench, AgainstTheTool) {
  const int megabytes = Setting("SW_BENCH_MIB", 512), runs = Setting("SW_BENCH_RUNS", 3);
  const char* toolPath = std::getenv("SW_BENCH_TOOL");
  ASSERT_NE(toolPath, nullptr) << "SW_BENCH_TOOL names the tool's .exe";
  const std::wstring tool = Wide(toolPath);
  WriteFileBytes(WinPath("pw.txt"), std::string(kPassword) + "\n");
  const std::string original = RandomBytes(std::size_t(megabytes) << 20);
  WriteFileBytes(WinPath(kFile), original);
  const std::wstring arguments =
      L" --english --cipher aes256 --progress --yes --password-file pw.txt " + Wide(kFile);

  ASSERT_TRUE(Start("en_US.UTF-8"));
  DWORD processId = 0;
  GetWindowThreadProcessId(Window().Main(), &processId);
  TTimes window[2], tool_[2];  // encrypt, decrypt: the best of the runs
  std::vector<std::string> windowPhases[2], toolPhases[2];
  // Each run encrypts the file and decrypts it again through the window, then
  // through the tool.
  for (int run = 0; run < runs; ++run) {
    for (int decrypting = 0; decrypting < 2; ++decrypting) {
      TWinEventRecorder events(processId, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
      FillIn(kFile, kPassword, kItem);
      Window().Click(decrypting ? IDC_DECRYPT : IDC_ENCRYPT);
      ASSERT_EQ(Window().WaitBox(30000), kQuestion);
      TTimes times;
      const double answered = Now();
      Window().AnswerBox(IDYES);
      std::string box = Window().WaitBox(600000);
      if (!decrypting) {
        ASSERT_EQ(box, kFinalQuestion);
        times.Work = Now() - answered;
        Window().AnswerBox(IDYES);
        box = Window().WaitBox(600000);
      } else {
        times.Work = Now() - answered;
      }
      const double reported = Now();
      ASSERT_NE(box.find("Done! Speed"), std::string::npos) << box;
      Window().AnswerBox(IDOK);
      ASSERT_TRUE(WaitCommandEnd("the window's command"));
      const std::vector<TWinEvent> shown = events.Events();
      // The destroy phase as the tool's is timed: from its line to the report.
      if (!decrypting) times.Destroy = reported - StatusTime(shown, "Destroying...");
      windowPhases[decrypting] = StatusTexts(shown);
      KeepBest(window[decrypting], times, run == 0);
    }
    for (int decrypting = 0; decrypting < 2; ++decrypting) {
      const std::vector<TLine> lines =
          RunTool(tool, (decrypting ? L"decrypt" : L"encrypt") + arguments);
      const double key = LineTime(lines, "Creating key..."), done = LineTime(lines, "Done! Speed");
      TTimes times;
      if (!decrypting) {
        const double destroying = LineTime(lines, "Destroying...");
        times = {destroying - key, done - destroying};
      } else {
        times = {done - key, 0};
      }
      toolPhases[decrypting] = Phases(lines);
      KeepBest(tool_[decrypting], times, run == 0);
    }
  }
  EXPECT_EQ(ReadFileBytes(WinPath(kFile)), original) << "the file came back";

  std::printf(
      "\n== the window against the tool, %d MiB in place, AES 256-bit (seconds, best of %d)\n",
      megabytes, runs);
  std::printf("%-40s %8s %8s %6s %6s\n", "figure", "window", "tool", "ratio", "goal");
  Row("encrypt, Continue? to the last question", window[0].Work, tool_[0].Work);
  Row("encrypt, its destroy phase", window[0].Destroy, tool_[0].Destroy);
  Row("decrypt, Continue? to the report", window[1].Work, tool_[1].Work);
  for (int decrypting = 0; decrypting < 2; ++decrypting) {
    std::printf("%s, the window: %s\n", decrypting ? "decrypt" : "encrypt",
                Joined(windowPhases[decrypting]).c_str());
    std::printf("%s, the tool:   %s\n", decrypting ? "decrypt" : "encrypt",
                Joined(toolPhases[decrypting]).c_str());
    EXPECT_EQ(windowPhases[decrypting], toolPhases[decrypting]) << "the same phases";
  }
}

// The window's batch on many small files, encrypted in place and decrypted
// in place: from the click to the summary, the questions answered at once.
TEST_F(WindowBench, Batch) {
  const int count = Count("SW_WINDOW_BATCH_FILES", 1000);
  if (count == 0) GTEST_SKIP() << "SW_WINDOW_BATCH_FILES=0";
  MakeFolders(WinPath("batch"));
  std::vector<std::string> names, paths, contents;
  for (int i = 0; i < count; ++i) {
    names.push_back("batch/" + std::to_string(10000 + i) + ".dat");
    contents.push_back(RandomBytes(4096));
    WriteFileBytes(WinPath(names.back()), contents.back());
    paths.push_back(Win(names.back()));
  }
  ASSERT_TRUE(Start("en_US.UTF-8"));
  for (int decrypting = 0; decrypting < 2; ++decrypting) {
    Window().Drop(paths);
    ASSERT_TRUE(Window().WaitTextPrefix(IDC_FILENAME, std::to_string(count) + " files: ", 60000))
        << "the window did not take the files";
    FillInPassword(kPassword, kItem);
    const double clicked = Now();
    Window().Click(decrypting ? IDC_DECRYPT : IDC_ENCRYPT);
    // The batch's question, the last question when encrypting, the result.
    std::string box;
    for (int question = 0; question < 2 - decrypting; ++question) {
      box = Window().WaitBox(600000);
      ASSERT_EQ(box.rfind("Confirm|", 0), 0u) << box;
      Window().AnswerBox(IDYES);
    }
    // The time the result shows, before reading it presses its Copy.
    for (const double waited = Now(); !Window().FindBox(); Sleep(20))
      ASSERT_LT(Now() - waited, 3600.0) << "no result";
    const double summary = Now();
    box = Window().Box();
    ASSERT_EQ(box.rfind("Result information|", 0), 0u) << box;
    Window().AnswerBox(IDOK);
    ASSERT_TRUE(WaitCommandEnd("the window's batch"));
    std::printf("window-batch %s %.3f\n", decrypting ? "decrypt" : "encrypt", summary - clicked);
    std::fflush(stdout);
  }
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(ReadFileBytes(WinPath(names[i])), contents[i]) << names[i] << " came back";
}

}  // namespace
