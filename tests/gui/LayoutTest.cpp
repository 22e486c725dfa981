// The window as it is drawn: the separator lines read from the screen, the
// pictures for the documentation, and the layout at each DPI: at each
// LogPixels of the prefix the window is its 96-DPI design scaled with MulDiv
// (client area, controls, fonts, the list's item height, the pictures and
// the separators), and every label's text and every button's picture and
// text fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "GuiTest.h"
#include "ScreenCapture.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "Utf8.h"
#include "WindowDesign.h"

namespace {

// A length of the 96-DPI design at another DPI, rounded as MulDiv rounds.
int Scaled(int length, int dpi) {
  return (length * dpi + 48) / 96;
}

TRect Scaled(const TRect& rect, int dpi) {
  return {Scaled(rect[0], dpi), Scaled(rect[1], dpi), Scaled(rect[2], dpi), Scaled(rect[3], dpi)};
}

// Each channel moved by the amount and kept within 0..255.
std::string Shifted(const std::string& rgb, int amount) {
  char out[8];
  int channels[3];
  for (int i = 0; i < 3; ++i)
    channels[i] = std::clamp(std::stoi(rgb.substr(size_t(i) * 2, 2), nullptr, 16) + amount, 0, 255);
  std::snprintf(out, sizeof out, "%02X%02X%02X", channels[0], channels[1], channels[2]);
  return out;
}

std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> numbers;
  for (int n; in >> n;) numbers.push_back(n);
  return numbers;
}

// A font as "face|height" with the height's sign dropped.
std::string FaceAndSize(const std::string& font) {
  const size_t bar = font.find('|');
  const size_t end = font.find('|', bar + 1);
  return font.substr(0, bar) + "|" +
         std::to_string(std::abs(std::stoi(font.substr(bar + 1, end - bar - 1))));
}

// LogPixels for the programs started while it lives; 96 again afterwards.
class TDesktopDpi {
 public:
  explicit TDesktopDpi(DWORD dpi) { SetDesktopDpi(dpi); }
  ~TDesktopDpi() {
    try {
      SetDesktopDpi(96);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  }
  TDesktopDpi(const TDesktopDpi&) = delete;
  TDesktopDpi& operator=(const TDesktopDpi&) = delete;
};

}  // namespace

class LayoutTest : public TGuiTest {
 protected:
  // Checks the separator lines on the screen and keeps the window's picture
  // as window-TAG.bmp in the work folder; `list`: the window holds files
  // already.
  void Screenshot(const std::string& tag, int dpi, bool list = false) {
    SCOPED_TRACE(tag);
    if (list)
      FillInPassword("correct horse", 1);
    else
      FillIn("report.docx", "correct horse", 1);
    Sleep(500);
    TWindowDriver& w = Window();
    const POINT origin = w.ClientOrigin();
    const TRect window = w.WindowRect();
    const TScreenCapture screen;
    const auto at = [&](int x, int y) { return screen.Pixel(origin.x + x, origin.y + y); };
    const std::string background = at(Scaled(10, dpi), Scaled(112, dpi));
    const std::string dark = Shifted(background, -40), light = Shifted(background, 40);
    // The lines keep one pixel at any DPI: dark from left to right - 1, light below.
    const int left = Scaled(24, dpi), right = Scaled(240, dpi);
    for (int top : {112, 168, 224, 264, 328}) {
      const int y = Scaled(top, dpi);
      EXPECT_EQ(Joined(background, dark, dark, background, light, light),
                Joined(at(left - 1, y), at(left, y), at(right - 1, y), at(right, y),
                       at(left, y + 1), at(right - 1, y + 1)))
          << "separator at y=" << y << " (x=" << left - 1 << "," << left << "," << right - 1 << ","
          << right << " | light line below)";
    }
    screen.SaveBmp(GuiPaths().Work + L"\\window-" + Wide(tag) + L".bmp", window);
  }

  void ExpectLayout(const std::string& label, int dpi) {
    SCOPED_TRACE(label);
    TWindowDriver& w = Window();
    for (const TDesignRect& design : kDesign) {
      const TRect expected = Scaled(design.Rect, dpi), got = w.Rect(design.Id);
      if (IsLabel(design.Id)) {
        // A label may grow to its text, never shrink.
        EXPECT_EQ(WithoutWidth(expected), WithoutWidth(got))
            << "position and height of label " << design.Id;
        EXPECT_GE(got[2], expected[2]) << "width of label " << design.Id;
      } else {
        EXPECT_EQ(expected, got) << "rectangle of control " << design.Id;
      }
    }
    const std::string verdana = "Verdana|-" + std::to_string(Scaled(11, dpi)) + "|400|0";
    EXPECT_EQ(
        Joined(verdana, verdana, "Fixedsys|" + std::to_string(Scaled(12, dpi)),
               std::to_string(Scaled(15, dpi))),
        Joined(w.Font(IDC_FILENAME_LABEL), w.Font(IDC_ENCRYPT), FaceAndSize(w.Font(IDC_FILENAME)),
               std::to_string(w.Send(IDC_ENCRYPTION, CB_GETITEMHEIGHT, 0, 0))))
        << "fonts and the list's item height";
    for (int id : {IDC_FILENAME_LABEL, IDC_PASSWORD_LABEL, IDC_REPEAT_LABEL, IDC_BROWSE,
                   IDC_ENCRYPT, IDC_DECRYPT}) {
      const TRect rect = w.Rect(id);
      const std::vector<int> extent = Numbers(w.Extent(id));
      ASSERT_EQ(6u, extent.size()) << "extent of control " << id << ": " << w.Extent(id);
      const int width = rect[2], height = rect[3];
      if (IsLabel(id)) {
        EXPECT_TRUE(extent[0] <= width && extent[1] <= height)
            << "text of label " << id << " (" << extent[0] << " x " << extent[1] << ") fits it ("
            << width << " x " << height << ")";
      } else {
        EXPECT_EQ((std::vector<int>{Scaled(16, dpi), Scaled(16, dpi)}),
                  (std::vector<int>{extent[2], extent[3]}))
            << "picture size of button " << id;
        EXPECT_TRUE(extent[4] > 0 && extent[4] <= width && extent[5] <= height)
            << "picture and text of button " << id << " (" << extent[4] << " x " << extent[5]
            << ") fit it (" << width << " x " << height << ")";
      }
    }
  }

  void SetUp() override {
    TGuiTest::SetUp();
    WriteFileBytes(WinPath("report.docx"), RandomBytes(2000));
  }
};

// The pictures of the documentation; the separators as drawn.
class ScreenshotTest : public LayoutTest, public testing::WithParamInterface<const char*> {};

TEST_P(ScreenshotTest, Window) {
  const std::string language = GetParam();
  ASSERT_TRUE(Start(language + ".UTF-8"));
  Screenshot(language.substr(0, 2), 96);
}

INSTANTIATE_TEST_SUITE_P(Layout, ScreenshotTest, testing::Values("en_US", "sv_SE"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(0, 2);
                         });

// The languages alternate, as their labels differ in width.
struct TDpiCase {
  int Dpi;
  const char* Locale;
  const char* Tag;  // of the window's picture; 144dpi is the documentation's
};

class HighDpiTest : public LayoutTest, public testing::WithParamInterface<TDpiCase> {};

TEST_P(HighDpiTest, DesignScaled) {
  const TDpiCase& c = GetParam();
  const TDesktopDpi dpi(DWORD(c.Dpi));
  ASSERT_TRUE(Start(c.Locale));
  ExpectLayout(std::to_string(c.Dpi) + " DPI, " + c.Locale, c.Dpi);
  Screenshot(c.Tag, c.Dpi);
}

INSTANTIATE_TEST_SUITE_P(Layout, HighDpiTest,
                         testing::Values(TDpiCase{96, "en_US.UTF-8", "dpi-96"},
                                         TDpiCase{120, "sv_SE.UTF-8", "dpi-120"},
                                         TDpiCase{144, "en_US.UTF-8", "144dpi"},
                                         TDpiCase{192, "sv_SE.UTF-8", "dpi-192"}),
                         [](const testing::TestParamInfo<TDpiCase>& param) {
                           return std::to_string(param.param.Dpi);
                         });

// The window holding several files, at each DPI in both languages: the
// design stays, the list's button stands beside Browse with its text inside
// it, the box shows the count and the names.
struct TListCase {
  int Dpi;
  const char* Locale;
  const char* Line;
  const char* Tag;  // list-96 and list-144dpi are the documentation's
};

class ListLayoutTest : public LayoutTest, public testing::WithParamInterface<TListCase> {};

TEST_P(ListLayoutTest, ListInTheDesign) {
  const TListCase& c = GetParam();
  for (const char* name : {"budget.xlsx", "notes.txt"}) WriteFileBytes(WinPath(name), "x");
  const TDesktopDpi dpi(DWORD(c.Dpi));
  ASSERT_TRUE(Start(c.Locale, {Win("report.docx"), Win("budget.xlsx"), Win("notes.txt")}));
  ExpectLayout(std::string("list, ") + c.Tag, c.Dpi);
  TWindowDriver& w = Window();
  const TRect button = w.Rect(IDC_FILE_LIST);
  EXPECT_EQ(Scaled(TRect{24, 72, 105, 33}, c.Dpi), button) << "the list's button";
  const std::vector<int> extent = Numbers(w.Extent(IDC_FILE_LIST));
  ASSERT_EQ(6u, extent.size());
  EXPECT_TRUE(extent[4] > 0 && extent[4] <= button[2] && extent[5] <= button[3])
      << "the list's button fits its text (" << extent[4] << " x " << extent[5] << ")";
  // As many names as fit whole, then "…".
  const std::string line = w.Text(IDC_FILENAME);
  const std::string full = c.Line;
  const std::string cut = line.size() > 3 ? line.substr(0, line.size() - 3) : line;
  EXPECT_TRUE(line == full || (line.size() > 5 && line.substr(line.size() - 3) == "…" &&
                               full.rfind(cut, 0) == 0 && cut.back() == ' '))
      << "the box: " << line;
  const std::vector<int> shown = Numbers(w.Extent(IDC_FILENAME));
  ASSERT_EQ(6u, shown.size());
  EXPECT_LE(shown[0], w.Rect(IDC_FILENAME)[2]) << "the box's line fits it: " << line;
  Screenshot(c.Tag, c.Dpi, true);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ListLayoutTest,
    testing::Values(
        TListCase{96, "en_US.UTF-8", "3 files: budget.xlsx, notes.txt, report.docx", "list-96"},
        TListCase{96, "sv_SE.UTF-8", "3 filer: budget.xlsx, notes.txt, report.docx", "list-96-sv"},
        TListCase{120, "en_US.UTF-8", "3 files: budget.xlsx, notes.txt, report.docx", "list-120"},
        TListCase{120, "sv_SE.UTF-8", "3 filer: budget.xlsx, notes.txt, report.docx",
                  "list-120-sv"},
        TListCase{144, "en_US.UTF-8", "3 files: budget.xlsx, notes.txt, report.docx",
                  "list-144dpi"},
        TListCase{144, "sv_SE.UTF-8", "3 filer: budget.xlsx, notes.txt, report.docx",
                  "list-144-sv"},
        TListCase{192, "en_US.UTF-8", "3 files: budget.xlsx, notes.txt, report.docx", "list-192"},
        TListCase{192, "sv_SE.UTF-8", "3 filer: budget.xlsx, notes.txt, report.docx",
                  "list-192-sv"}),
    [](const testing::TestParamInfo<TListCase>& param) {
      return std::to_string(param.param.Dpi) + "_" + std::string(param.param.Locale).substr(0, 2);
    });

// A move to a monitor of another DPI, there and back: the layout follows and
// the window stays where the system put it.
TEST_F(LayoutTest, DpiChangedMessage) {
  ASSERT_TRUE(Start("en_US.UTF-8"));
  const TRect before = Window().WindowRect();
  for (int dpi : {144, 96}) {
    Window().ChangeDpi(dpi);
    const TRect after = Window().WindowRect();
    EXPECT_EQ(Joined(std::to_string(before[0]), std::to_string(before[1])),
              Joined(std::to_string(after[0]), std::to_string(after[1])))
        << "WM_DPICHANGED to " << dpi << ": top left corner kept";
    ExpectLayout("WM_DPICHANGED to " + std::to_string(dpi), dpi);
    Screenshot("dpi-changed-" + std::to_string(dpi), dpi);
  }
}

// The end of a batch of 300 files, of which most were deleted after they
// were listed: the result fits the screen at each DPI in both languages,
// holds a row per file, copies the whole report, grows with its frame, and
// Enter or Esc closes it.
struct TResultCase {
  int Dpi;
  const char* Locale;
  const char* Counts;
  const char* Gone;  // what a deleted file's row says
  WPARAM Key;        // that closes it
  const char* Tag;   // of the picture
};

class ResultLayoutTest : public LayoutTest, public testing::WithParamInterface<TResultCase> {};

TEST_P(ResultLayoutTest, ThreeHundredFiles) {
  const TResultCase& c = GetParam();
  const size_t count = 300;
  std::vector<std::string> paths;
  MakeFolders(WinPath("result"));
  for (size_t i = 0; i < count; ++i) {
    paths.push_back(Win("result/f" + std::to_string(100 + i) + ".txt"));
    WriteFileBytes(Wide(paths.back()), "x");
  }
  const TDesktopDpi dpi(DWORD(c.Dpi));
  ASSERT_TRUE(Start(c.Locale, paths));
  TWindowDriver& w = Window();
  ASSERT_TRUE(w.WaitTextPrefix(IDC_FILENAME, "300 fil", 30000)) << w.Text(IDC_FILENAME);
  // Every eighth file stays.
  for (size_t i = 0; i < count; ++i)
    if (i % 8 != 0) {
      ASSERT_TRUE(DeleteFileW(Wide(paths[i]).c_str())) << paths[i];
    }
  FillInPassword("pw-result", 1);
  w.Click(IDC_ENCRYPT);
  ASSERT_TRUE(NextBoxes({{"question", 20, Matching("^(Confirm|Bekräfta)\\|"), IDYES},
                         {"last question", 180, Matching("^(Confirm|Bekräfta)\\|"), IDYES}}));
  // Found without reading it: the driver's reading presses Copy.
  HWND dialog = nullptr;
  for (const DWORD begun = GetTickCount(); !(dialog = w.FindBox()); Sleep(20))
    ASSERT_LT(GetTickCount() - begun, 300000u) << "no result";
  ASSERT_TRUE(GetDlgItem(dialog, IDC_RESULT_LIST)) << "not the result: " << w.Box();
  Sleep(500);

  wchar_t caption[100] = L"";
  GetWindowTextW(dialog, caption, 100);
  EXPECT_EQ(w.Caption(), Utf8(caption)) << "the window's title";
  EXPECT_EQ(int(count), w.ResultRows(dialog));
  const auto rectOf = [](HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
  };
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
  const auto inside = [](const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
  };
  // The controls within the dialog's client area, the buttons at its bottom
  // right below the list, and the counts' text inside its line.
  const auto expectPlaced = [&](const std::string& when) {
    SCOPED_TRACE(when);
    const RECT frame = rectOf(dialog);
    EXPECT_TRUE(inside(frame, monitor.rcWork)) << "the dialog fits the screen's work area";
    RECT client = {};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    for (int id : {IDC_RESULT_ICON, IDC_RESULT_COUNTS, IDC_RESULT_LIST, IDC_RESULT_COPY, IDOK})
      EXPECT_TRUE(inside(rectOf(GetDlgItem(dialog, id)), client)) << "control " << id;
    const RECT list = rectOf(GetDlgItem(dialog, IDC_RESULT_LIST)),
               copy = rectOf(GetDlgItem(dialog, IDC_RESULT_COPY)),
               ok = rectOf(GetDlgItem(dialog, IDOK));
    const int margin = Scaled(11, c.Dpi);
    EXPECT_EQ(Joined(std::to_string(client.right - margin), std::to_string(client.bottom - margin)),
              Joined(std::to_string(ok.right), std::to_string(ok.bottom)))
        << "OK at the bottom right";
    EXPECT_TRUE(copy.right < ok.left && copy.top == ok.top && list.bottom < ok.top)
        << "Copy beside OK, both below the list";
    EXPECT_EQ(Joined(std::to_string(client.left + margin), std::to_string(client.right - margin)),
              Joined(std::to_string(list.left), std::to_string(list.right)))
        << "the list spans the dialog";
    const std::vector<int> extent = Numbers(Probe().Extent(GetDlgItem(dialog, IDC_RESULT_COUNTS)));
    const RECT counts = rectOf(GetDlgItem(dialog, IDC_RESULT_COUNTS));
    ASSERT_EQ(6u, extent.size());
    EXPECT_TRUE(extent[0] <= counts.right - counts.left && extent[1] <= counts.bottom - counts.top)
        << "the counts fit their line (" << extent[0] << " x " << extent[1] << ")";
  };
  expectPlaced("as it opened");
  EXPECT_EQ(monitor.rcWork.bottom - monitor.rcWork.top, rectOf(dialog).bottom - rectOf(dialog).top)
      << "300 rows take the screen's height, no more";
  TScreenCapture().SaveBmp(GuiPaths().Work + L"\\window-" + Wide(c.Tag) + L".bmp", [&] {
    const RECT r = rectOf(dialog);
    return TRect{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
  }());

  const std::string report = w.CopiedReport(dialog);
  const std::string kept = Win("result/f100.txt"), gone = Win("result/f101.txt");
  EXPECT_EQ(std::string(c.Counts) + "\n\n", report.substr(0, std::strlen(c.Counts) + 2));
  EXPECT_EQ(count + 3, size_t(std::count(report.begin(), report.end(), '\n')))
      << "the counts, an empty line, the titles and a line per file";
  EXPECT_NE(std::string::npos, report.find("\nf101.txt\t" + gone.substr(0, gone.rfind('\\') + 1) +
                                           "\t" + c.Gone + "\t\n"))
      << report.substr(0, 600);
  EXPECT_NE(std::string::npos, report.find("\nf100.txt\t")) << kept;

  // A smaller frame: the list shrinks, the buttons follow the corner.
  const RECT before = rectOf(dialog);
  SetWindowPos(dialog, nullptr, before.left, before.top, Scaled(600, c.Dpi), Scaled(400, c.Dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(300);
  expectPlaced("made smaller");

  // From the list, where Copy's focus does not take the key.
  const HWND rows = GetDlgItem(dialog, IDC_RESULT_LIST);
  PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(rows), TRUE);
  Sleep(300);
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof thread;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread));
  ASSERT_EQ(rows, thread.hwndFocus) << "the focus in the list";
  PostMessageW(thread.hwndFocus, WM_KEYDOWN, c.Key, 1);
  PostMessageW(thread.hwndFocus, WM_KEYUP, c.Key, 0xC0000001);
  for (const DWORD begun = GetTickCount(); IsWindow(dialog) && IsWindowVisible(dialog); Sleep(20))
    ASSERT_LT(GetTickCount() - begun, 10000u) << "the key did not close the result";
  ASSERT_TRUE(WaitCommandEnd("after the result"));
  for (size_t i = 0; i < count; i += 8)
    EXPECT_EQ(kSignature, ReadFileBytes(Wide(paths[i])).substr(0, 8)) << paths[i];
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ResultLayoutTest,
    testing::Values(TResultCase{96, "en_US.UTF-8",
                                "Encrypted: 38 of 300 files. Skipped: 262. Failed: 0.",
                                "No longer there", VK_RETURN, "batch-result-96"},
                    TResultCase{192, "en_US.UTF-8",
                                "Encrypted: 38 of 300 files. Skipped: 262. Failed: 0.",
                                "No longer there", VK_ESCAPE, "batch-result-192"},
                    TResultCase{192, "sv_SE.UTF-8",
                                "Krypterade: 38 av 300 filer. Överhoppade: 262. Misslyckade: 0.",
                                "Finns inte längre", VK_RETURN, "batch-result-192-sv"}),
    [](const testing::TestParamInfo<TResultCase>& param) {
      return std::to_string(param.param.Dpi) + "_" + std::string(param.param.Locale).substr(0, 2);
    });
