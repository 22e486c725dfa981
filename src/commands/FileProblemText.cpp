/*
 * Turns a file error into one or two sentences for the user, in Swedish or English as PickText
 * chooses. The path is first made into a quoted fragment and tested for being a folder's name; the
 * switch on the error's kind then fits the fragment into whole sentences. An error without a path
 * gives an empty fragment, so each sentence that uses it has to read well with and without a name.
 */
#include "commands/FileProblemText.h"

#include "base/ShownName.h"
#include "platform/Language.h"

namespace {

// " X" with the name in quotes, or nothing when the error names no file.
TText Named(const TText& path) {
  // The leading space belongs to the fragment, so callers join it straight to a word: a path shown
  // as a.txt gives The file "a.txt", and an empty path leaves "The file" without a double space.
  return path.empty() ? TText() : u" \"" + ShownName(path) + u"\"";
}

// A folder's name as the file layer gives it: with its last separator, or
// "." for the current one.
bool IsFolderName(const TText& path) {
  // Only the form of the name is tested, not the disk: "docs/" and "." count as folders, "docs" as
  // a file. The test for empty comes first because back() on an empty string is undefined.
  return !path.empty() && (path.back() == u'/' || path.back() == u'\\' || path == u".");
}

}  // namespace

// Each message is given in both languages in one call, Swedish first, so a change of meaning has
// to be made twice.
TText FileProblemText(const TFileError& error) {
  const TText file = Named(error.Path);
  const bool folder = IsFolderName(error.Path);
  switch (error.Kind) {
    case TFileErrorKind::InUse:
      return PickText(
          u"Filen" + file + u" används av ett annat program. Stäng det och försök igen.",
          u"The file" + file + u" is in use by another program. Close that program and try again.");
    case TFileErrorKind::Locked:
      return PickText(u"En annan körning arbetar med filen" + file +
                          u" just nu. Vänta tills den är klar och försök sedan igen.",
                      u"Another run is working on the file" + file +
                          u" right now. Wait until it has finished, then try again.");
    case TFileErrorKind::AccessDenied:
      return PickText(u"Åtkomst nekades till" + file +
                          u". Filen eller mappen är skrivskyddad, eller så saknas behörighet.",
                      u"Access to" + file +
                          u" was denied. The file or its folder is read-only, or you lack the "
                          u"rights to change it.");
    case TFileErrorKind::DiskFull:
      return PickText(u"Disken är full. Frigör utrymme och försök igen.",
                      u"The disk is full. Free some space and try again.");
    case TFileErrorKind::NotFound:
      // A file can be missing because its folder is, so the wording for files covers both; for a
      // folder's name the folder itself was not found.
      if (folder)
        return PickText(u"Mappen" + file + u" finns inte.",
                        u"The folder" + file + u" is not there.");
      return PickText(u"Filen" + file + u" eller dess mapp finns inte längre.",
                      u"The file" + file + u" or its folder is no longer there.");
    case TFileErrorKind::AlreadyExists:
      return PickText(u"Namnet" + file + u" är redan upptaget.",
                      u"The name" + file + u" is already taken.");
    case TFileErrorKind::NotAFile:
      return PickText(u"" + (file.empty() ? TText(u"Namnet") : u"Namnet" + file) +
                          u" är ingen vanlig fil (en mapp, en pipe eller en enhet).",
                      u"" + (file.empty() ? TText(u"The name") : u"The name" + file) +
                          u" is not an ordinary file (a folder, a pipe or a device).");
    case TFileErrorKind::Changed:
      if (folder)
        return PickText(
            u"Mappen" + file + u" flyttades eller ersattes av ett annat program under arbetet.",
            u"The folder" + file +
                u" was moved or replaced by another program while the command ran.");
      return PickText(u"Filen" + file +
                          u" ändrades eller ersattes av ett annat program under "
                          u"arbetet.",
                      u"The file" + file +
                          u" was changed or replaced by another program while "
                          u"the command ran.");
    case TFileErrorKind::TooManyOpen:
      return PickText(
          u"Systemet kan inte hålla fler filer öppna. Stäng några program och försök "
          u"igen.",
          u"The system cannot keep more files open. Close some programs and try "
          u"again.");
    case TFileErrorKind::TooLarge:
      return PickText(u"Filen" + file +
                          u" skulle bli större än tillåtet (en storleksgräns för programmet, "
                          u"eller ett filsystem som FAT32 som tar filer på högst 4 GB).",
                      u"The file" + file +
                          u" would be larger than allowed (a size limit set for this program, "
                          u"or a file system such as FAT32 that takes files of at most 4 GB).");
    // Goes on to the general sentence below. Without a default label, a compiler that checks
    // switches over enums can point out a kind added without a text.
    case TFileErrorKind::Other: break;
  }
  return PickText(u"Ett fel uppstod vid läsning eller skrivning av filen" + file + u".",
                  u"Reading or writing the file" + file + u" failed.");
}
