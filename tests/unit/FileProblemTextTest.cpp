// What a failed file call is called in a message: each kind of failure has
// words of its own in both languages, a folder is called a folder, an error
// that names nothing does not show empty quotes, and a name is shown escaped.
#include <gtest/gtest.h>

#include <string>

#include "base/Utf8.h"
#include "commands/FileProblemText.h"
#include "platform/Language.h"

namespace {

// Builds an error from the kind and path and returns its message as UTF-8, ready to compare with
// narrow literals. The code 5 and the text "cannot" are the same for every call, so differences
// between messages come from the kind, the path and the language alone.
std::string TextOf(TFileErrorKind kind, const TText& path, bool swedish = false) {
  // The language is a setting outside the call, not an argument of FileProblemText, so it has to
  // be chosen before the message is built.
  SetSwedish(swedish);
  const std::string text = Utf8FromText(FileProblemText(TFileError(kind, 5, path, "cannot")));
  // Back to English, so that a Swedish call does not change the language for whatever runs next.
  SetSwedish(false);
  return text;
}

// Each row goes through TextOf twice, once per language. The rows also fix how the path steers the
// wording: one that ends in a separator, or is ".", is called a folder, so NotFound gives "The
// folder "/d/sub/" is not there." but speaks of a file for "/d/a.txt". An empty path drops the
// quotes along with the name.
TEST(FileProblemText, EachKindSaysWhatHappenedAndWhatToDo) {
  using K = TFileErrorKind;
  const struct {
    TFileErrorKind Kind;
    // DiskFull and TooManyOpen get a path too, yet their expected texts leave it out, since the
    // trouble lies with the disk or the system and not with that file.
    const char16_t* Path;
    const char* English;
    // Compared byte for byte with UTF-8 output, so the compiler must store these narrow literals
    // as UTF-8 for å, ä and ö to match.
    const char* Swedish;
  } cases[] = {
      {K::InUse, u"/d/a.txt",
       "The file \"/d/a.txt\" is in use by another program. Close that program and try again.",
       "Filen \"/d/a.txt\" används av ett annat program. Stäng det och försök igen."},
      {K::Locked, u"/d/a.TMP",
       "Another run is working on the file \"/d/a.TMP\" right now. Wait until it has finished, "
       "then try again.",
       "En annan körning arbetar med filen \"/d/a.TMP\" just nu. Vänta tills den är klar och "
       "försök sedan igen."},
      {K::AccessDenied, u"/d/a.txt",
       "Access to \"/d/a.txt\" was denied. The file or its folder is read-only, or you lack the "
       "rights to change it.",
       "Åtkomst nekades till \"/d/a.txt\". Filen eller mappen är skrivskyddad, eller så saknas "
       "behörighet."},
      {K::DiskFull, u"/d/a.txt", "The disk is full. Free some space and try again.",
       "Disken är full. Frigör utrymme och försök igen."},
      {K::NotFound, u"/d/a.txt", "The file \"/d/a.txt\" or its folder is no longer there.",
       "Filen \"/d/a.txt\" eller dess mapp finns inte längre."},
      {K::NotFound, u"/d/sub/", "The folder \"/d/sub/\" is not there.",
       "Mappen \"/d/sub/\" finns inte."},
      {K::NotFound, u".", "The folder \".\" is not there.", "Mappen \".\" finns inte."},
      {K::AlreadyExists, u"/d/a.txt", "The name \"/d/a.txt\" is already taken.",
       "Namnet \"/d/a.txt\" är redan upptaget."},
      {K::NotAFile, u"/d/pipe",
       "The name \"/d/pipe\" is not an ordinary file (a folder, a pipe or a device).",
       "Namnet \"/d/pipe\" är ingen vanlig fil (en mapp, en pipe eller en enhet)."},
      {K::NotAFile, u"", "The name is not an ordinary file (a folder, a pipe or a device).",
       "Namnet är ingen vanlig fil (en mapp, en pipe eller en enhet)."},
      {K::Changed, u"/d/a.txt",
       "The file \"/d/a.txt\" was changed or replaced by another program while the command ran.",
       "Filen \"/d/a.txt\" ändrades eller ersattes av ett annat program under arbetet."},
      {K::Changed, u"C:\\d\\",
       "The folder \"C:\\d\\\" was moved or replaced by another program while the command ran.",
       "Mappen \"C:\\d\\\" flyttades eller ersattes av ett annat program under arbetet."},
      {K::TooManyOpen, u"/d/a.txt",
       "The system cannot keep more files open. Close some programs and try again.",
       "Systemet kan inte hålla fler filer öppna. Stäng några program och försök igen."},
      {K::TooLarge, u"/d/a.enc",
       "The file \"/d/a.enc\" would be larger than allowed (a size limit set for this program, or "
       "a file system such as FAT32 that takes files of at most 4 GB).",
       "Filen \"/d/a.enc\" skulle bli större än tillåtet (en storleksgräns för programmet, eller "
       "ett filsystem som FAT32 som tar filer på högst 4 GB)."},
      {K::Other, u"/d/a.txt", "Reading or writing the file \"/d/a.txt\" failed.",
       "Ett fel uppstod vid läsning eller skrivning av filen \"/d/a.txt\"."},
      {K::Other, u"", "Reading or writing the file failed.",
       "Ett fel uppstod vid läsning eller skrivning av filen."},
  };
  for (const auto& c : cases) {
    // Adds the row's English text to a failure report, which tells rows of the same kind apart;
    // the checks below do not stop the loop, so one run can report several rows.
    SCOPED_TRACE(c.English);
    EXPECT_EQ(TextOf(c.Kind, c.Path), c.English);
    EXPECT_EQ(TextOf(c.Kind, c.Path, true), c.Swedish);
  }
}

// A name is the one part of the message someone else may have chosen: its
// controls are shown as escapes, never sent on raw.
TEST(FileProblemText, ANameIsShownEscaped) {
  // The path holds a real ESC byte and a real line feed. Each must come out as a backslash and a
  // letter, \e and \n, while the "[2J" after ESC stays as plain text: without its ESC a terminal
  // no longer takes it as the command to clear the screen.
  EXPECT_EQ(TextOf(TFileErrorKind::InUse, u"/d/\x1B[2Ja\nb.txt"),
            "The file \"/d/\\e[2Ja\\nb.txt\" is in use by another program. Close that program "
            "and try again.");
}

}  // namespace
