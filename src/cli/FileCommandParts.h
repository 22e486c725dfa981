// What the tool's file commands share between one file and many: their
// options, the password, and the report of one file's outcome.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/Types.h"
#include "cli/TerminalUi.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"

struct TFileOptions {
  std::string cipher = "aes256";
  bool cipherNamed = false;  // --cipher given: otherwise decrypt and verify find the setting
  std::string passwordFile;
  std::string output;     // -o: the result of the one file
  std::string outputDir;  // --output-dir: the results of every file, by their names
  std::vector<std::string> files;
  bool yes = false;
  bool legacyBlowfish = false;
  bool progress = false;
  bool recursive = false;   // -r: a folder stands for the files under it
  std::size_t folders = 0;  // the folders those files were found in  // the phases and the bar even
                            // on an error stream that is no terminal
  // "--" was given: every argument after it is a file.
  bool optionsEnded = false;
  // The arguments taken as options (not their values), for the check that
  // none of them is the name of a file the user meant.
  std::vector<std::string> optionWords;
};

// 0, or the exit status after a usage message. Options may stand anywhere
// before "--", after the files too; everything after "--" is a file.
[[nodiscard]] int ParseFileOptions(TCommandKind command, const std::vector<std::string>& args,
                                   TFileOptions& options, std::ostream& err);
// -r: each folder among `files` becomes the files under it, in name order,
// its links, junctions, special files and work files (.TMP) named as skipped
// on err; `folders` counts the folders they are in. 0, or the exit status
// after a message.
[[nodiscard]] int TakeFilesInFolders(std::vector<std::string>& files, std::size_t& folders,
                                     std::ostream& err);
// 0, or ExitUsage after a message when `name` cannot be passed on exactly
// (`isOutput`: it names a result).
[[nodiscard]] int RefuseUnnamable(const std::string& name, bool isOutput, std::ostream& err);

// "nothing was changed ('FILE')"
std::string NothingChanged(const std::string& file);
// "'FILE' is unchanged": said of a file that was read and left as it was.
std::string IsUnchanged(const std::string& file);
// The line of a verify that found password, setting and file agreeing;
// `found` names the setting when the verify found it itself.
std::string MatchesPasswordAndSetting(const std::string& file, const TCipherItem* found);

// The password and its repetition: from the file, or typed twice (once to
// decrypt). 0, or the exit status after a message.
[[nodiscard]] int ObtainPassword(const TFileOptions& options, bool askTwice, std::istream& in,
                                 std::ostream& err, TText& password, TText& repeat);

// The exit status of one file's outcome, after the report of what went wrong
// (and of warnings on the way to success), ending with what became of the file.
// `amongOthers` (a batch): each error line begins with the file's name.
[[nodiscard]] int ReportOutcome(TCommandOutcome outcome, const std::string& file,
                                TCommandKind command, TTerminalUi& ui, std::ostream& err,
                                bool amongOthers = false);

// Several files, or --output-dir: one password, one question, one key, a line
// per file and a summary; the exit status is the most serious of any file's.
[[nodiscard]] int RunFileBatch(TCommandKind command, const TFileOptions& options,
                               const TCommandRequest& common, std::istream& in, std::ostream& out,
                               std::ostream& err);

// The more serious of two exit statuses: a stop, then a failure of the disk or
// the files, then a wrong password or damaged file, then a refusal.
[[nodiscard]] int MoreSeriousStatus(int a, int b);
