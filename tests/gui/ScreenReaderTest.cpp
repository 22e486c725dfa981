// What a screen reader gets from the window: a name for every control Tab
// visits, the cipher list's in the window's language, and the status and
// percentage lines' changes as they happen, also where the accessibility
// library cannot be loaded.
#include <gtest/gtest.h>
#include <windows.h>

// This needs <windows.h> first.
#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <regex>

#include "AccessibleNames.h"
#include "GuiTest.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "Utf8.h"
#include "WinEventRecorder.h"

namespace {

struct TNameCase {
  const char* Locale;
  const char* CipherList;
  const char* FileList;  // the list of the dialog for several files
};

const TNameCase kNameCases[] = {
    {"en_US", "Encryption", "Files"},
    {"sv_SE", "Kryptering", "Filer"},
};

class ScreenReaderNames : public TGuiTest, public testing::WithParamInterface<TNameCase> {};

// Every control that Tab visits has a name; the two with no label before them
// have theirs in the window's language. The names are read as a reader reads
// them, which needs a system whose accessibility library shows annotations.
TEST_P(ScreenReaderNames, EveryTabStop) {
  std::string why;
  if (!AnnotatedNamesShow(why))
    GTEST_SKIP() << "names given by annotation cannot be read back on this system: " << why;
  const TNameCase& c = GetParam();
  for (const char* name : {"named-a.txt", "named-b.txt"}) WriteFileBytes(WinPath(name), "text");
  ASSERT_TRUE(Start(std::string(c.Locale) + ".UTF-8", {Win("named-a.txt"), Win("named-b.txt")}));
  TWindowDriver& w = Window();
  EXPECT_EQ(c.CipherList, AccessibleName(w.Control(IDC_ENCRYPTION))) << "the cipher list";
  for (int id : w.TabOrder())
    EXPECT_NE("none", AccessibleName(w.Control(id))) << "the name of control " << id;
  w.Click(IDC_FILE_LIST);
  ASSERT_EQ(std::string(c.FileList) + "|", w.WaitBox(20000)) << "the list's dialog";
  EXPECT_EQ(c.FileList, AccessibleName(GetDlgItem(w.FindBox(), IDC_LIST_FILES)))
      << "the dialog's list";
  w.AnswerBox(IDOK);
}

INSTANTIATE_TEST_SUITE_P(Window, ScreenReaderNames, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<TNameCase>& param) {
                           return std::string(param.param.Locale);
                         });

// The program's own modules, by file name in lower case.
bool HasModule(HWND window, const std::string& name) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) throw std::runtime_error("cannot open the program's process");
  HMODULE modules[512];
  DWORD bytes = 0;
  const BOOL listed = EnumProcessModules(process, modules, sizeof modules, &bytes);
  bool found = false;
  for (DWORD i = 0; listed && i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleBaseNameW(process, modules[i], path, MAX_PATH);
    std::string base = Utf8(std::wstring(path, length));
    for (char& ch : base) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    found = found || base == name;
  }
  CloseHandle(process);
  if (!listed) throw std::runtime_error("cannot list the program's modules");
  return found;
}

// The texts of one kind of event on one line, each as the line showed it
// when the event came, repeats in a row folded.
std::vector<std::string> Texts(const std::vector<TWinEvent>& events, DWORD event, int id) {
  std::vector<std::string> texts;
  for (const TWinEvent& e : events)
    if (e.Event == event && e.ControlId == id && e.Object == OBJID_CLIENT &&
        e.Child == CHILDID_SELF && (texts.empty() || texts.back() != e.Text))
      texts.push_back(e.Text);
  return texts;
}

// Whether `wanted` stand in `texts` in this order, others between them.
bool InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const std::string& text : texts)
    if (next < wanted.size() && text == wanted[next]) ++next;
  return next == wanted.size();
}

std::string Listed(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += "\"" + text + "\" ";
  return out;
}

struct TAnnouncementCase {
  const char* Name;
  bool WithoutLibrary;  // oleacc.dll cannot be loaded
};

const TAnnouncementCase kAnnouncementCases[] = {
    {"WithLibrary", false},
    {"WithoutLibrary", true},
};

class ScreenReaderAnnouncements : public TGuiTest,
                                  public testing::WithParamInterface<TAnnouncementCase> {};

TEST_P(ScreenReaderAnnouncements, DuringEncryption) {
  const TAnnouncementCase& c = GetParam();
  std::unique_ptr<TDisabledDll> disabled;
  if (c.WithoutLibrary) disabled = std::make_unique<TDisabledDll>(L"Sealwright.exe", L"oleacc");
  // Large enough that each phase lasts while the events arrive.
  WriteFileBytes(WinPath("spoken.dat"), RandomBytes(3000000));
  ASSERT_TRUE(Start("en_US.UTF-8"));
  TWindowDriver& w = Window();
  EXPECT_EQ(!c.WithoutLibrary, HasModule(w.Main(), "oleacc.dll"))
      << "the accessibility library is in the program";

  DWORD processId = 0;
  GetWindowThreadProcessId(w.Main(), &processId);
  TWinEventRecorder recorder(processId, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED);
  ASSERT_TRUE(EncryptFile("spoken", "spoken.dat", "pw", 1));
  EXPECT_EQ(kSignature, ReadFileBytes(WinPath("spoken.dat")).substr(0, 8)) << "encrypted";
  ExpectIdle("spoken");
  Sleep(500);  // the last events on their way
  const std::vector<TWinEvent> events = recorder.Events();

  // Each new text is a name change; a reader speaks those with something to say.
  const std::vector<std::string> named = Texts(events, EVENT_OBJECT_NAMECHANGE, IDC_STATUS),
                                 spoken = Texts(events, EVENT_OBJECT_LIVEREGIONCHANGED, IDC_STATUS);
  EXPECT_TRUE(InOrder(named, {"Creating key...", "Encrypting...", ""}))
      << "status line, name changes: " << Listed(named);
  EXPECT_TRUE(InOrder(spoken, {"Creating key...", "Encrypting..."}) &&
              std::find(spoken.begin(), spoken.end(), "") == spoken.end())
      << "status line, announcements: " << Listed(spoken);

  const std::vector<std::string> percent = Texts(events, EVENT_OBJECT_NAMECHANGE, IDC_PERCENT);
  const std::regex percentage("[0-9]+ %");
  EXPECT_TRUE(
      std::any_of(percent.begin(), percent.end(),
                  [&](const std::string& text) { return std::regex_match(text, percentage); }))
      << "percentage line, name changes: " << Listed(percent);
  // A reader would still be saying percentages long after the work had moved
  // on. The gap is measured where the events arrive, each a little late.
  std::vector<ULONGLONG> ticks;
  for (const TWinEvent& e : events)
    if (e.Event == EVENT_OBJECT_LIVEREGIONCHANGED && e.ControlId == IDC_PERCENT)
      ticks.push_back(e.Tick);
  ASSERT_FALSE(ticks.empty()) << "the percentage line was never announced";
  ULONGLONG shortest = ~0ull;
  for (size_t i = 1; i < ticks.size(); ++i) shortest = std::min(shortest, ticks[i] - ticks[i - 1]);
  EXPECT_GE(shortest, 1500u) << "the shortest gap between " << ticks.size()
                             << " announcements of the percentage line, in ms";
}

INSTANTIATE_TEST_SUITE_P(Window, ScreenReaderAnnouncements, testing::ValuesIn(kAnnouncementCases),
                         [](const testing::TestParamInfo<TAnnouncementCase>& param) {
                           return std::string(param.param.Name);
                         });

}  // namespace
