// The options of encrypt, decrypt and verify, and the names they are given.
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/FileCommands.h"
#include "cli/FilePatterns.h"
#include "platform/FileSystem.h"

namespace {

// Verify leaves the switch and shares the last return, so the function ends with a value on every
// path.
const char* CommandName(TCommandKind command) {
  switch (command) {
    case TCommandKind::Encrypt: return "encrypt";
    case TCommandKind::Decrypt: return "decrypt";
    case TCommandKind::Verify: break;
  }
  return "verify";
}

// Names travel to the file system as UTF-16. Bytes that are not UTF-8 would
// arrive as U+FFFD, and the name could then lead to another file.
bool NameSurvivesAsText(const std::string& name) {
  // A round trip shows whether anything was lost: a byte FF comes back as the three bytes EF BF
  // BD, so the comparison fails. An empty name survives.
  return Utf8FromText(TextFromUtf8(name)) == name;
}

}  // namespace

// Works in two passes: the loop sorts the arguments into options and files, then the file list is
// expanded and checked against the options. Rules about the number of files belong in the second
// part, since patterns and folders change that number.
int ParseFileOptions(TCommandKind command, const std::vector<std::string>& args,
                     TFileOptions& options, std::ostream& err) {
  const TText name = Quoted(CommandName(command));
  // Verify makes no result, so -o, --output-dir and --yes are not options for it and end in the
  // "unknown option" message.
  const bool writes = command != TCommandKind::Verify;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tested before anything else, so a second "--" is taken as a file name.
    if (options.optionsEnded) {
      options.files.push_back(arg);
      continue;
    }
    const bool takesValue = arg == "--cipher" || arg == "--password-file" ||
                            (writes && (arg == "-o" || arg == "--output-dir"));
    const bool recursive = arg == "-r" || arg == "--recursive";
    const bool isOption = takesValue || (arg == "--yes" && writes) || arg == "--progress" ||
                          recursive ||
                          (arg == "--legacy-blowfish" && command == TCommandKind::Encrypt);
    // Recorded under the same conditions as the branches below, so a new option must be added in
    // both places. Otherwise RefuseOptionsThatNameFiles would not see it.
    if (isOption) options.optionWords.push_back(arg);
    if (arg == "--") {
      options.optionsEnded = true;
    } else if (takesValue) {
      // An option that is the last argument has no value; without this test the read below would
      // go past the end of `args`.
      if (i + 1 >= args.size()) return UsageError(err, NeedsAValue(arg));
      std::string& target = arg == "--cipher"          ? options.cipher
                            : arg == "--password-file" ? options.passwordFile
                            : arg == "-o"              ? options.output
                                                       : options.outputDir;
      // The step of `i` takes the value out of the loop, so it is not examined as an option or
      // added to `optionWords`, even if it starts with a dash. When an option is repeated, the
      // last value counts.
      target = args[++i];
      // Kept apart from the value, because "--cipher aes256" leaves the same text as the default
      // but means that no setting is to be searched for.
      options.cipherNamed = options.cipherNamed || arg == "--cipher";
    } else if (arg == "--yes" && writes) {
      options.yes = true;
    } else if (recursive) {
      options.recursive = true;
    } else if (arg == "--progress") {
      options.progress = true;
    } else if (arg == "--legacy-blowfish" && command == TCommandKind::Encrypt) {
      options.legacyBlowfish = true;
    } else if (arg == "--password") {
      // Has its own branch ahead of the general one, so the user is pointed to --password-file
      // instead of being told that the option is unknown.
      return UsageError(err, NoPasswordArgument());
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      // A lone "-" and an empty argument do not count as options and go on to the file list.
      return UsageError(err, PickUtf8(u"okänt alternativ " + Quoted(arg) + u" för " + name,
                                      u"unknown option " + Quoted(arg) + u" for " + name));
    } else {
      options.files.push_back(arg);
    }
  }
  // Tests what the user wrote, before patterns and folders are looked up.
  if (options.files.empty())
    return UsageError(err, PickUtf8(name + u" behöver en fil", name + u" needs a file"));
  // Once the options are known, so that no file a pattern finds is taken for
  // one, and before -o is held to a single file.
  if (const int status =
          ExpandFilePatternsHere(options.files, NothingWasChanged(), options.recursive, err))
    return status;
  // Runs on the list the patterns have already been expanded in, so a folder that a pattern found
  // is replaced by its files too.
  if (options.recursive)
    if (const int status = TakeFilesInFolders(options.files, options.folders, err)) return status;
  if (!options.output.empty() && !options.outputDir.empty())
    return UsageError(err, PickUtf8(u"-o och --output-dir kan inte användas tillsammans",
                                    u"-o and --output-dir cannot be used together"));
  // Counts the files after expansion: "-r -o OUT FOLDER" is one argument but is refused when the
  // folder holds two files.
  if (!options.output.empty() && options.files.size() > 1)
    return UsageError(
        err, PickUtf8(u"-o anger resultatet av en fil; använd --output-dir MAPP för flera",
                      u"-o names the result of one file; use --output-dir DIR for several"));
  return 0;
}

// Serves files and results alike; `isOutput` changes only the hint, as a result can be given
// another name while an existing file has to be renamed.
int RefuseUnnamable(const std::string& name, bool isOutput, std::ostream& err) {
  if (NameSurvivesAsText(name)) return 0;
  return Fail(err, ExitUsage,
              PickUtf8(u"namnet " + Quoted(name) +
                           u" är inte giltig UTF-8, så sealwright kan inte ange den filen exakt",
                       u"the name " + Quoted(name) +
                           u" is not valid UTF-8, so sealwright cannot name that file exactly"),
              NothingWasChanged(),
              isOutput ? PickUtf8(u"välj ett utdatanamn i UTF-8", u"choose an output name in UTF-8")
                       : PickUtf8(u"byt namn på filen till ett namn i UTF-8 och kör sedan "
                                  u"kommandot igen",
                                  u"rename the file to a name in UTF-8, then run the command "
                                  u"again"));
}

// Looks each word up as a name relative to the current folder and stops at the first one that
// exists. The caller skips this when "--" was given, since the user has then drawn the line
// between options and files.
int RefuseOptionsThatNameFiles(const std::vector<std::string>& words, std::ostream& err) {
  TFileSystem& fs = SystemFileSystem();
  for (const std::string& word : words) {
    bool named = false;
    try {
      // Anything but Missing counts, a folder as well as a file. With a folder named "-r" present,
      // "encrypt -r docs" is refused before the password is asked for.
      named = fs.KindOf(TextFromUtf8(word)) != TPathKind::Missing;
    } catch (const TFileError&) {
      named = true;  // something is there, or the name could not be looked at
    }
    if (named)
      return Fail(err, ExitUsage,
                  PickUtf8(Quoted(word) + u" tolkas som ett alternativ, men det finns också en "
                                          u"fil med det namnet",
                           Quoted(word) + u" is taken as an option, but there is also a file of "
                                          u"that name"),
                  NothingWasChanged(),
                  PickUtf8(u"skriv '--' före filerna: det som följer efter '--' tolkas aldrig som "
                           u"ett alternativ",
                           u"put '--' before the files: nothing after '--' is taken as an "
                           u"option"));
  }
  return 0;
}
