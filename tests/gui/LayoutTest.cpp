// The window as it is drawn: the separator lines read from the screen, the
// pictures for the documentation, and the layout at each DPI: at each
// LogPixels of the prefix the window is its 96-DPI design scaled with MulDiv
// (client area, controls, fonts, the list's item height, the pictures and
// the separators), and every label's text and every button's picture and
// text fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
