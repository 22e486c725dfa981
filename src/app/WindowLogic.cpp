/*
 * Turns plain inputs (program arguments, an open dialog's buffer, a file name, a stored number)
 * into the choices and message texts a window acts on. No state is kept between calls, and files
 * are reached through the predicate or file system the caller passes in. Arguments are filtered
 * first and then go through AddFileNames, so the rule for duplicates lives in one place. A text
 * function that has nothing to say returns an empty text.
 */
#include "app/WindowLogic.h"

#include <algorithm>

#include "base/ShownName.h"
#include "crypto/CipherItems.h"
#include "engine/FileFormat.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

namespace {

// The whole argument must match, in either case: "/swedish" is a switch, while "/swedish2" goes on
// to be tested as a file name.
bool IsLanguageSwitch(const TText& argument) {
  const TText upper = UpperText(argument);
  return upper == u"/SWEDISH" || upper == u"/ENGLISH";
}

}  // namespace

// Taking the front of the full list keeps both functions on one filter; the price is that
// fileExists is asked about later arguments too.
TText CommandLineFile(const std::vector<TText>& arguments,
                      const std::function<bool(const TText&)>& fileExists) {
  const std::vector<TText> files = CommandLineFiles(arguments, fileExists);
  return files.empty() ? TText() : files.front();
}

std::vector<TText> CommandLineFiles(const std::vector<TText>& arguments,
                                    const std::function<bool(const TText&)>& fileExists) {
  std::vector<TText> files;
  for (const TText& argument : arguments) {
    if (IsLanguageSwitch(argument)) continue;
    if (!argument.empty() && fileExists(argument)) AddFileNames(files, {argument});
  }
  return files;
}

void AddFileNames(std::vector<TText>& list, const std::vector<TText>& names) {
  for (const TText& name : names) {
    const TText key = UpperText(name);
    bool listed = false;
    // Names added earlier in this call are in the list by now, so repeats within `names` are
    // dropped too. The spelling that came first stays. Only the text is compared: a relative and a
    // full path to one file count as two.
    for (const TText& present : list) listed = listed || UpperText(present) == key;
    if (!listed) list.push_back(name);
  }
}

std::vector<TText> OpenDialogNames(const TText& buffer) {
  // With no null character find gives npos, which min turns into the buffer's size; the loop below
  // then has nothing to read.
  const std::size_t first = std::min(buffer.find(u'\0'), buffer.size());
  const TText folder = buffer.substr(0, first);
  std::vector<TText> names;
  // An empty name, meaning two nulls in a row, ends the list. Folder "C:\A" followed by "x" and
  // "y" gives "C:\A\x" and "C:\A\y".
  for (std::size_t at = first + 1; at < buffer.size() && buffer[at] != u'\0';) {
    const std::size_t end = std::min(buffer.find(u'\0', at), buffer.size());
    // A root such as "C:\" already ends in a separator and must not get a second one.
    const bool separated = !folder.empty() && (folder.back() == u'\\' || folder.back() == u'/');
    names.push_back(folder + (separated ? u"" : u"\\") + buffer.substr(at, end - at));
    at = end + 1;
  }
  // Nothing followed the first string, so it is itself the full name of a single file.
  if (names.empty() && !folder.empty()) names.push_back(folder);
  return names;
}

TCommandButton ChooseCommandButton(TFileSystem& fs, const TText& fileName) {
  if (fileName.empty() || !fs.FileExists(fileName)) return TCommandButton::None;
  return IsEncryptedFile(fs, fileName) ? TCommandButton::Decrypt : TCommandButton::Encrypt;
}

int CipherIndexFromSetting(int32_t stored) {
  return stored >= 0 && stored < CipherItemCount ? int(stored) : DefaultCipherIndex;
}

TText WeakCipherWarning(int cipherIndex) {
  // The range checks must stay ahead of the table lookup, which would otherwise read outside
  // CipherItems.
  if (cipherIndex < 0 || cipherIndex >= CipherItemCount ||
      CipherItems[cipherIndex].Cipher != TBlockCipher::Blowfish)
    return TText();
  const TText item = u"\"" + TText(CipherItems[cipherIndex].Caption) + u"\"";
  const TText strong = u"\"" + TText(CipherItems[DefaultCipherIndex].Caption) + u"\"";
  const TText swedish = item +
                        u" ger nästan inget skydd: den som gissar de första 8 byten i en fil kan "
                        u"läsa hela filen. Inställningen finns bara för att öppna äldre filer; "
                        u"använd " +
                        strong +
                        u" för att skydda en fil.\n\n"
                        u"Vill du ändå kryptera med " +
                        item + u"?";
  const TText english = item +
                        u" gives almost no protection: whoever guesses the first 8 bytes of a "
                        u"file can read all of it. This setting exists only to open older files; "
                        u"use " +
                        strong +
                        u" to protect a file.\n\n"
                        u"Encrypt with " +
                        item + u" anyway?";
  return PickText(swedish, english);
}

TText PercentText(int32_t percent) {
  return IntText(percent) + u" %";
}

TText WorkFileClashText(const TText& workName, const TText& inputName) {
  // File names go into the message escaped, so a line break in one cannot reshape the text.
  const TText work = ShownName(workName), input = ShownName(inputName);
  return PickText(work + u" är den temporära filen som " + input +
                      u" behöver, och båda finns i listan. Ingen fil har ändrats.\n\nTa bort "
                      u"den ena ur listan och försök igen.",
                  work + u" is the temporary file that " + input +
                      u" needs, and both are in the list. No file was changed.\n\nRemove one "
                      u"of them from the list and try again.");
}
