// The window's captions in each language: window, labels, buttons, list,
// menu, file dialog and about box; which language the locale and the
// switches choose.
#include <gtest/gtest.h>

#include "GuiTest.h"

namespace {

struct TLanguage {
  std::string Caption;
  // Parallel to kTextIds: entry i is the caption of control kTextIds[i]. Entry 0, the file label,
  // is also read on its own in the short cases.
  std::vector<std::string> Texts;  // of kTextIds
  std::string Menu;
  std::string Browse;
  std::string About;
};

// The test walks this array and indexes Texts without a check, so a new id needs a text at the
// same place in both languages.
const int kTextIds[] = {IDC_FILENAME_LABEL, IDC_BROWSE,  IDC_PASSWORD_LABEL,
                        IDC_REPEAT_LABEL,   IDC_ENCRYPT, IDC_DECRYPT};

const TLanguage kEnglish = {
    kEnglishCaption,
    {"Filename:", "&Browse...", "Password:", "Repeat password:", "&Encrypt!", "&Decrypt!"},
    "popup &File|  2001 &Add/update integration with Windows|"
    "  2002 &Remove integration with Windows|  sep -|  2003 &Quit!|popup &Help|  2004 &About...",
    "Browse...|",
    "About Sealwright 3.50|Sealwright was created by the Sealwright developers."};

const TLanguage kSwedish = {
    "Förseglaren 3.50",
    {"Filnamn:", "&Bläddra...", "Lösenord:", "Upprepa lösenordet:", "&Kryptera!", "&Dekryptera!"},
    "popup &Arkiv|  2001 &Lägg till/uppdatera integrering med Windows|"
    "  2002 &Ta bort integrering med Windows|  sep -|  2003 &Avsluta!|popup &Hjälp|  2004 &Om...",
    "Bläddra...|",
    "Om Förseglaren 3.50|Förseglaren är skapad av utvecklarna av Sealwright."};

// A full case looks at every caption; a short one at what decides the language.
struct TLanguageCase {
  const char* Name;
  const char* Locale;
  std::vector<std::string> Arguments;
  const TLanguage* Expected;
  bool Full;
};

// Of these locales only sv_SE brings Swedish; sv_FI does not, so the country counts as well as the
// language.
const TLanguageCase kLanguageCases[] = {
    {"en_US", "en_US.UTF-8", {}, &kEnglish, true},
    {"sv_SE", "sv_SE.UTF-8", {}, &kSwedish, true},
    {"sv_FI", "sv_FI.UTF-8", {}, &kEnglish, false},
    {"sv_SE_ENGLISH", "sv_SE.UTF-8", {"/ENGLISH"}, &kEnglish, false},
    // Lower case matches; the first switch wins.
    {"en_US_swedish_ENGLISH", "en_US.UTF-8", {"/swedish", "/ENGLISH"}, &kSwedish, false},
    // Only the whole switch counts.
    {"en_US_SWED_dash_SWEDISH", "en_US.UTF-8", {"/SWED", "-SWEDISH"}, &kEnglish, false},
};

// The menu's items joined by "|", the shortcut texts cut off.
std::string MenuTexts(const std::string& menu) {
  std::string out, line;
  // A line feed at the end adds no empty item: in "a\nb\n" start goes 0, 2, 4, and 4 is the size,
  // so the result is "a|b".
  for (size_t start = 0; start < menu.size();) {
    size_t end = menu.find('\n', start);
    if (end == std::string::npos) end = menu.size();
    line = menu.substr(start, end - start);
    // The probe writes a tab as two characters, a backslash and a t, and these are searched for.
    // Without them find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find("\\t"));
    out += (out.empty() ? "" : "|") + line;
    start = end + 1;
  }
  return out;
}

class LanguageTest : public TGuiTest, public testing::WithParamInterface<TLanguageCase> {};

TEST_P(LanguageTest, Captions) {
  const TLanguageCase& c = GetParam();
  const TLanguage& language = *c.Expected;
  ASSERT_TRUE(Start(c.Locale, c.Arguments));
  TWindowDriver& w = Window();
  EXPECT_EQ(language.Caption, w.Caption()) << "window caption";
  EXPECT_EQ(language.Texts[0], w.Text(IDC_FILENAME_LABEL)) << "file label";
  if (!c.Full) return;

  for (size_t i = 0; i < std::size(kTextIds); ++i)
    EXPECT_EQ(language.Texts[i], w.Text(kTextIds[i])) << "caption of control " << kTextIds[i];
  EXPECT_EQ(kItems, w.Items(IDC_ENCRYPTION)) << "cipher items";
  EXPECT_EQ(language.Menu, MenuTexts(w.Menu())) << "menu";

  w.Click(IDC_BROWSE);
  ASSERT_TRUE(NextBox("file dialog", 30, Exactly(language.Browse), IDCANCEL));
  // The name and the focus are read only once the command has returned, as it may still change
  // them after its dialog has closed.
  ASSERT_TRUE(WaitCommandEnd("file dialog"));
  // Joined sets its bar after an empty first value too, so an empty name and the focus on Browse
  // give a bar followed by the button's id.
  EXPECT_EQ(Joined("", std::to_string(IDC_BROWSE)), Joined(w.Text(IDC_FILENAME), w.Focus()))
      << "Browse cancelled: name and focus unchanged";
  w.MenuCommand(IDM_ABOUT);
  ASSERT_TRUE(NextBox("about box", 10, Exactly(language.About), IDOK));
}

INSTANTIATE_TEST_SUITE_P(Window, LanguageTest, testing::ValuesIn(kLanguageCases),
                         [](const testing::TestParamInfo<TLanguageCase>& param) {
                           // GoogleTest takes only letters, digits and underscores here and wants
                           // each name once.
                           return std::string(param.param.Name);
                         });

}  // namespace
