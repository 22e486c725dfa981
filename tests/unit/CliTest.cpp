/*
 * Runs the command-line tool inside the test process and checks what a user or a script would
 * meet: exit status, exact text on both output streams, and the files left behind. Apart from the
 * first test, which calls ReadPassword directly, each test hands its arguments and its standard
 * input to RunTool, which passes them to RunCli through string streams and returns the results as
 * a CliRun. Most tests loop over a table of cases and use the case's name in failure messages.
 * Tests with files work in a temporary folder, and where later runs read a file that an earlier
 * one encrypted, an ASSERT on that earlier run ends the test if it failed. EnglishWordIn serves
 * the language tests by finding English left in Swedish output. A stop request outlives a single
 * run, so the test that makes one also withdraws it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "CommandTestSupport.h"
#include "cli/CliApp.h"
#include "cli/Password.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"
#include "commands/CommandKey.h"
#include "engine/FileFormat.h"

namespace {

// Only the first line counts as the password: its "\n" or "\r\n" is dropped, as is a byte order
// mark at the start, and a last line without a newline is taken whole. Each remaining character
// must fit in one byte: C3 B6 gives 3 * 64 + 0x36 = 0xF6 and passes, while E2 82 AC gives U+20AC
// and is refused as OutsideLatin1.
TEST(CliPassword, DecodesUtf8ToOneBytePerCharacter) {
  // clang-format off
  struct {
    // The mark's literal is split before "bom" because a hex escape takes as many hex digits as
    // follow, and the "b" would be read as part of "\xBF".
    const char* input;
    TPasswordStatus status;
    // Null for a refused input: the test then makes no demand on what the password variable holds.
    const char* bytes;
  } const cases[] = {
      {"password\n", TPasswordStatus::Ok, "password"},
      {"password\r\nsecond line\n", TPasswordStatus::Ok, "password"},
      {"no newline", TPasswordStatus::Ok, "no newline"},
      {"", TPasswordStatus::Ok, ""},
      {"\xEF\xBB\xBF" "bom\n", TPasswordStatus::Ok, "bom"},
      {"L\xC3\xB6senord\n", TPasswordStatus::Ok, "L\xF6" "senord"},
      {"\xC3\xBF" "\n", TPasswordStatus::Ok, "\xFF"},
      {"pa\xE2\x82\xACss\n", TPasswordStatus::OutsideLatin1, nullptr},
      {"\xF0\x9F\x94\x92\n", TPasswordStatus::OutsideLatin1, nullptr},
      {"pa\xFFss\n", TPasswordStatus::NotUtf8, nullptr},
      {"\xC3\n", TPasswordStatus::NotUtf8, nullptr},
      {"\xC0\xAF\n", TPasswordStatus::NotUtf8, nullptr},      // overlong '/'
      {"\xED\xA0\x80\n", TPasswordStatus::NotUtf8, nullptr},  // a surrogate
  };
  // clang-format on
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    // A start value no case expects, so that the case of empty input passes only if ReadPassword
    // really writes an empty password.
    TByteString password = "unchanged";
    EXPECT_EQ(ReadPassword(in, password), c.status) << c.input;
    if (c.bytes != nullptr) {
      EXPECT_EQ(password, c.bytes) << c.input;
    }
  }
}

// Both streams are kept apart, since several tests demand that one of them stays empty.
struct CliRun {
  int status;
  std::string out, err;
};

// `args` holds no program name: its first element is already a switch or the command. `input` is
// what the tool reads as standard input, so it carries the password when the arguments say
// "--password-file -".
CliRun RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

// In the language of the run, wherever its switch stands.
TEST(Cli, HelpExplainsEveryOption) {
  // The switch stands before the help option, after it, and in the slash form in capitals; the
  // last two must still give Swedish help.
  const struct {
    std::vector<std::string> args;
    const char* start;
  } cases[] = {
      {{"--english", "--help"}, "usage: sealwright <command> [options]\n"},
      {{"--help", "--swedish"}, "anv\xC3\xA4ndning: sealwright <kommando> [alternativ]\n"},
      {{"/SWEDISH", "-h"}, "anv\xC3\xA4ndning: sealwright <kommando> [alternativ]\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunTool(c.args);
    EXPECT_EQ(run.status, ExitSuccess);
    // rfind with position 0 can match only at the very start, so comparing with 0 asks whether the
    // text begins with `start`, without searching the rest.
    EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << c.args[0] << ":\n" << run.out;
    // One list serves both languages, so it holds only words that are the same in each; "standard
    // in" is cut short so that it matches "standard input" as well.
    for (const char* word : {"key", "--cipher", "--password-file", "-o", "--output-dir", "--yes",
                             "--progress", "--legacy-blowfish", "aes128", "aes256", "blowfish128",
                             "blowfish256", "blowfish384", "standard in", "--version"})
      EXPECT_NE(run.out.find(word), std::string::npos) << c.args[0] << ": " << word;
  }
}

// The number the build gives the project, wherever the switch stands.
TEST(Cli, VersionIsTheProjects) {
  // The first element spells out its type because the loop deduces the list's type from it; the
  // bare braces of the second then become a vector too.
  for (const auto& args : {std::vector<std::string>{"--version"}, {"--swedish", "--version"}}) {
    const CliRun run = RunTool(args);
    EXPECT_EQ(run.status, ExitSuccess);
    // SW_PROJECT_VERSION must be a string literal, as it is joined to its neighbours at compile
    // time. Comparing the whole stream also rules out a second line.
    EXPECT_EQ(run.out, "sealwright " SW_PROJECT_VERSION "\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

TEST(Cli, UsageErrorsExitWithStatusTwo) {
  // The empty first entry is a run with no arguments at all. The others lack a required option or
  // its value, name something unknown, put the password on the command line, or add a surplus
  // argument.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"key"},
      {"key", "--cipher", "aes256"},
      {"key", "--password-file", "-"},
      {"key", "--cipher", "des", "--password-file", "-"},
      {"key", "--cipher"},
      {"key", "--cipher", "aes256", "--password", "secret"},
      {"key", "--cipher", "aes256", "--password-file", "-", "extra"},
  };
  for (const auto& args : cases) {
    // A password is supplied to all cases, so that no run can fail merely because standard input
    // was empty.
    const CliRun run = RunTool(args, "pw\n");
    EXPECT_EQ(run.status, ExitUsage) << (args.empty() ? "" : args[0]);
    // No language switch is given, so this prefix also relies on the tool speaking English without
    // one.
    EXPECT_EQ(run.err.rfind("sealwright: error: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(Cli, RefusedPasswordsSayWhy) {
  // The input is U+20AC, a valid character but above the limit that the message must name.
  CliRun run = RunTool({"key", "--cipher", "aes128", "--password-file", "-"}, "\xE2\x82\xAC\n");
  EXPECT_EQ(run.status, ExitUsage);
  EXPECT_NE(run.err.find("U+00FF"), std::string::npos) << run.err;

  // A password file that cannot be opened is an input failure and not a usage error, so the status
  // differs from that of a refused password.
  run = RunTool({"key", "--cipher", "aes128", "--password-file", "/nonexistent/pw.txt"});
  EXPECT_EQ(run.status, ExitIoFailure);
  EXPECT_NE(run.err.find("/nonexistent/pw.txt"), std::string::npos) << run.err;

  // Refused as encrypt and decrypt refuse it, and no key is printed.
  run = RunTool({"--english", "key", "--cipher", "aes128", "--password-file", "-"}, "\r\n");
  // ReadPassword accepts an empty line with status Ok, so this refusal must come from a later
  // check on the password's length.
  EXPECT_EQ(run.status, ExitUsage);
  EXPECT_EQ(run.err, "sealwright: error: Specify the password.\n");
  EXPECT_TRUE(run.out.empty()) << run.out;
}

TEST(Cli, SpeaksTheLanguageOfTheSwitch) {
  const struct {
    const char* language;
    const char* message;
    const char* unchanged;
  } cases[] = {
      {"--swedish", "Ange en existerande fil som inte redan \xC3\xA4r krypterad.",
       "inget har \xC3\xA4ndrats ('/no/such/file')"},
      {"/SWEDISH", "Ange en existerande fil som inte redan \xC3\xA4r krypterad.",
       "inget har \xC3\xA4ndrats ('/no/such/file')"},
      {"--english", "Specify an existing file that is not already encrypted.",
       "nothing was changed ('/no/such/file')"},
      {"/english", "Specify an existing file that is not already encrypted.",
       "nothing was changed ('/no/such/file')"},
  };
  for (const auto& c : cases) {
    // Without --yes an encryption would first ask its question. The missing file must be refused
    // before that, or the run would report that it has no terminal to answer on.
    const CliRun run =
        RunTool({c.language, "encrypt", "--password-file", "-", "/no/such/file"}, "pw\n");
    EXPECT_EQ(run.status, ExitUsage);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.language << ": " << run.err;
    EXPECT_NE(run.err.find(c.unchanged), std::string::npos) << c.language << ": " << run.err;
  }
}

// Every failure has the one shape: error lines, then at most one line on the
// user's data, then at most one hint, each with the tool's prefix.
TEST(Cli, FailuresReportInOneShape) {
  // The file is real so that the refusals of `doc` concern the cipher or the file's content, and
  // the last line of the test can show that it was left alone.
  TTempFolder folder;
  folder.Put("doc.txt", "plain text");
  const std::string doc = folder.Native("doc.txt").u8string();
  const struct {
    std::vector<std::string> args;
    const char* input;
    // The status depends on the command as well as the file: the same missing path gives ExitUsage
    // from encrypt and ExitIoFailure from info.
    int status;
    // Holds the text after the "sealwright: " prefix. It names the file where one was looked for,
    // but not for the name that is not UTF-8.
    std::string data;  // the line on the data; empty for none
    bool hint;
  } cases[] = {
      {{"frobnicate"}, "", ExitUsage, "", true},
      {{"key", "--cipher", "aes128", "--password-file", "-"},
       "\xE2\x82\xAC\n",
       ExitUsage,
       "",
       true},
      {{"encrypt", "--cipher", "blowfish128", "--password-file", "-", doc},
       "pw\n",
       ExitUsage,
       "",
       true},
      {{"encrypt", "--password-file", "-", "/no/such/file"},
       "pw\n",
       ExitUsage,
       "nothing was changed ('/no/such/file')",
       false},
      {{"encrypt", "--password-file", "-", "bad\xFFname"},
       "pw\n",
       ExitUsage,
       "nothing was changed",
       true},
      {{"decrypt", "--password-file", "-", "--yes", doc},
       "pw\n",
       ExitUsage,
       "nothing was changed ('" + doc + "')",
       false},
      {{"info", "/no/such/file"}, "", ExitIoFailure, "", false},
  };
  for (const auto& c : cases) {
    const CliRun run = RunTool(c.args, c.input);
    const std::string name = c.args[0] + " " + c.args.back();
    EXPECT_EQ(run.status, c.status) << name;
    std::istringstream lines(run.err);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) seen.push_back(line);
    // Index of the first line not yet accounted for. For "frobnicate" the error line moves it to 1
    // and the hint to 2, which equals the number of lines, so the shape is right.
    std::size_t at = 0;
    while (at < seen.size() && seen[at].rfind("sealwright: error: ", 0) == 0) ++at;
    EXPECT_GE(at, 1u) << name << ": " << run.err;
    if (!c.data.empty()) {
      // ASSERT and not EXPECT, because the next line indexes `seen` at this position and would
      // read past its end if the line were absent.
      ASSERT_LT(at, seen.size()) << name << ": " << run.err;
      EXPECT_EQ(seen[at++], "sealwright: " + c.data) << name;
    }
    if (c.hint) {
      ASSERT_LT(at, seen.size()) << name << ": " << run.err;
      EXPECT_EQ(seen[at++].rfind("sealwright: hint: ", 0), 0u) << name;
    }
    // Nothing may be left over. This is also what catches a hint or a data line in a case that
    // expects none.
    EXPECT_EQ(at, seen.size()) << name << ": " << run.err;
  }
  // Covers the whole table, including the decrypt that was given --yes for a file that is not
  // encrypted.
  EXPECT_EQ(folder.Get("doc.txt"), "plain text");
}

// The first question names the action and the file, in the language of the
// messages; without --yes and without a terminal it is shown with the note.
TEST(Cli, FirstQuestionNamesActionAndFile) {
  // The check takes no stream, so it concerns the process's own standard input and not the string
  // stream that RunTool supplies.
  if (StdinIsTerminal()) GTEST_SKIP() << "standard input is a terminal: the question would wait";
  TTempFolder folder;
  folder.Put("report.docx", "plain text");
  // Signature plus enough zero bytes to be taken for an encrypted file. The content need not
  // decrypt under the password, as the run is expected to end at the question.
  folder.Put("report.docx.enc",
             std::string(EncryptedSignature, SignatureSize) + std::string(HeaderSize + 16, '\0'));
  const struct {
    const char* language;
    const char* command;
    const char* file;
    const char* question;
  } cases[] = {
      {"--english", "encrypt", "report.docx", "Encrypt"},
      {"--swedish", "encrypt", "report.docx", "Kryptera"},
      {"--english", "decrypt", "report.docx.enc", "Decrypt"},
      {"--swedish", "decrypt", "report.docx.enc", "Dekryptera"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Native(c.file).u8string();
    // Read again for each case, since both languages use the same two files and each run must
    // leave its file as it found it.
    const std::string before = folder.Get(c.file);
    const CliRun run = RunTool({c.language, c.command, "--password-file", "-", path}, "pw\n");
    EXPECT_EQ(run.status, ExitUsage) << c.language << " " << c.command;
    const std::string question = "sealwright: " + std::string(c.question) + " '" + path + "'?\n";
    // The switch is made a std::string first, because comparing two char pointers would compare
    // addresses and not text.
    const std::string rest = std::string(c.language) == "--english"
                                 ? "sealwright: error: no terminal to answer on\n"
                                   "sealwright: nothing was changed ('" +
                                       path +
                                       "')\n"
                                       "sealwright: hint: pass --yes to answer yes\n"
                                 : "sealwright: fel: ingen terminal att svara p\xC3\xA5\n"
                                   "sealwright: inget har \xC3\xA4ndrats ('" +
                                       path +
                                       "')\n"
                                       "sealwright: tips: ange --yes f\xC3\xB6r att svara ja\n";
    // Equality on the whole stream fixes the order as well: question, error, state of the file,
    // hint.
    EXPECT_EQ(run.err, question + rest) << c.language << " " << c.command;
    EXPECT_EQ(folder.Get(c.file), before) << c.command;
  }
  // Just the two files put there, so a run that stops at the question leaves no temporary file or
  // result behind.
  EXPECT_EQ(folder.Names().size(), 2u);
}

// A word of the tool's English texts in `text`, or "" for none. Quoted names
// and options are passed over: they stay as the user gave them.
std::string EnglishWordIn(const std::string& text) {
  // Entries are in lower case because words are lowered before the lookup. A word that the Swedish
  // texts also use must stay out, or correct Swedish output would be reported as English.
  static const std::set<std::string> english = {
      "above",  "an",      "and",       "answer",   "argument",  "bytes",    "cannot",  "changed",
      "cipher", "command", "encrypted", "error",    "exist",     "existing", "failed",  "file",
      "files",  "folder",  "for",       "given",    "hint",      "holds",    "is",      "matches",
      "name",   "named",   "needs",     "no",       "not",       "nothing",  "of",      "only",
      "open",   "option",  "pass",      "password", "run",       "setting",  "specify", "stopped",
      "that",   "the",     "this",      "to",       "unchanged", "unknown",  "use",     "valid",
      "value",  "was",     "with",      "yes"};
  std::string bare;
  // The quote character now open, or 0 outside quotes. Only the same character closes it, so a
  // double quote inside single quotes is passed over; the text must hold its quotes in pairs, or
  // what follows an open one is not examined.
  char quote = 0;
  for (const char ch : text) {
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else {
      bare += ch;
    }
  }
  std::istringstream tokens(bare);
  for (std::string token; tokens >> token;) {
    // Options contain listed words, as --yes and --password-file do, and would otherwise count as
    // English. Extraction with >> gives no empty token, so the first character exists.
    if (token[0] == '-') continue;
    std::string word;
    // The added space ends the last word of the token, so that it is looked up too; without it
    // "file" would be collected but not checked, while "file;" would be found at its semicolon.
    for (const char ch : token + " ") {
      // std::isalpha and std::tolower are undefined for negative values other than EOF, which a
      // plain char can give for bytes of 0x80 and up.
      const unsigned char byte = static_cast<unsigned char>(ch);
      // Bytes from 0x80 up belong to UTF-8 letters and count as part of the word, so "f\xC3\xB6r"
      // stays whole and is not cut into "f" and "r".
      if (std::isalpha(byte) || byte >= 0x80) {
        word += char(std::tolower(byte));
      } else {
        // Two separators in a row give an empty word, which is not in the set and so does no harm.
        if (english.count(word) != 0) return word;
        word.clear();
      }
    }
  }
  return "";
}

// One run speaks one language: in Swedish the tool's own lines (prefixes, usage
// errors, refusals, what became of the file, info and verify) join the
// commands' Swedish; in English every line is as it always was, which scripts match.

// --progress shows the phases on an error stream that is no terminal, in the
// order the window shows them too, each once; without it that stream says nothing.
TEST(Cli, ProgressShowsThePhasesInTheWindowsOrder) {
  TMemoisedDerivations memoised;
  TTempFolder folder;
  folder.Put("doc.txt", std::string(300000, 'x'));
  const std::string doc = folder.Native("doc.txt").u8string();
  const std::string enc = folder.Native("doc.enc").u8string();
  const std::string back = folder.Native("back.txt").u8string();
  // The order matters: the decrypt reads the doc.enc that the encrypt has just written. Both name
  // a new result with -o and must succeed without --yes.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> phases;
  } cases[] = {
      {{"--english", "encrypt", "--progress", "--password-file", "-", "-o", enc, doc},
       {"Creating key...", "Calculating...", "Encrypting...", "Verifying..."}},
      {{"--english", "decrypt", "--progress", "--password-file", "-", "-o", back, enc},
       {"Creating key...", "Decrypting...", "Calculating..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const CliRun run = RunTool(c.args, "pw\n");
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    // Keeps only lines that end in three dots and hold something before them, so other reports on
    // the error stream do not disturb the comparison.
    for (std::string line; std::getline(err, line);)
      if (line.size() > 3 && line.compare(line.size() - 3, 3, "...") == 0) lines.push_back(line);
    // Comparing whole lists catches a phase that is missing, repeated or out of order.
    EXPECT_EQ(lines, c.phases) << run.err;
  }
  // Uses the file the first case made. Success without --progress must leave the error stream
  // wholly empty, not merely free of phases.
  const CliRun quiet = RunTool({"--english", "verify", "--password-file", "-", enc}, "pw\n");
  EXPECT_EQ(quiet.err, "");
}

TEST(Cli, SpeaksOneLanguageInEveryLine) {
  TMemoisedDerivations memoised;
  TTempFolder folder;
  folder.Put("doc.txt", "plain text");
  std::filesystem::create_directory(folder.Native("sub"));
  const std::string doc = folder.Native("doc.txt").u8string();
  const std::string enc = folder.Native("doc.enc").u8string();
  const std::string sub = folder.Native("sub").u8string();
  const std::string missing = folder.Native("missing").u8string();
  // Several cases below verify or list this file, so nothing after this point makes sense if it
  // was not made.
  ASSERT_EQ(
      RunTool({"--english", "encrypt", "--password-file", "-", "-o", enc, doc}, "pw\n").status,
      ExitSuccess);
  // Worked out from the file's real size, so the expected text for info follows the length that
  // encryption gave the file.
  const std::string body =
      std::to_string(std::filesystem::file_size(folder.Native("doc.enc")) - HeaderSize);
  const std::string help = "sealwright: hint: run 'sealwright --help' for the options\n";
  // The arguments leave out the language switch, because each case is run once in each language.
  // No case may change the folder, or its Swedish run would start from something else than its
  // English one.
  const struct {
    std::vector<std::string> args;
    const char* input;
    int status;
    std::string out, err;  // in English
    std::string swedish;   // out and err in Swedish; empty: not compared
  } cases[] = {
      {{}, "", ExitUsage, "", "sealwright: error: no command given\n" + help, ""},
      {{"frobnicate"},
       "",
       ExitUsage,
       "",
       "sealwright: error: unknown command 'frobnicate'\n" + help,
       "sealwright: fel: ok\xC3\xA4nt kommando 'frobnicate'\n"
       "sealwright: tips: k\xC3\xB6r 'sealwright --help' f\xC3\xB6r att se alternativen\n"},
      {{"key", "--cipher"},
       "",
       ExitUsage,
       "",
       "sealwright: error: --cipher needs a value\n" + help,
       ""},
      {{"key", "--cipher", "aes256", "--password", "secret"},
       "",
       ExitUsage,
       "",
       "sealwright: error: passwords are not taken on the command line; use --password-file\n" +
           help,
       ""},
      {{"key", "--cipher", "des", "--password-file", "-"},
       "pw\n",
       ExitUsage,
       "",
       "sealwright: error: unknown cipher 'des'\n" + help,
       ""},
      {{"key", "--cipher", "aes128", "--password-file", "-"},
       "\xE2\x82\xAC\n",
       ExitUsage,
       "",
       "sealwright: error: the password in standard input holds a character above U+00FF\n"
       "sealwright: hint: use letters, digits and signs of Western European languages only\n",
       ""},
      {{"key", "--cipher", "aes128", "--password-file", "/nonexistent/pw.txt"},
       "",
       ExitIoFailure,
       "",
       "sealwright: error: cannot open the password file '/nonexistent/pw.txt'\n",
       ""},
      // The line scripts parse is the same in both languages.
      {{"key", "--cipher", "aes128", "--password-file", "-"},
       "pw\n",
       ExitSuccess,
       "c488129b5012b079cbc870dd25161386\n",
       "",
       "c488129b5012b079cbc870dd25161386\n"},
      {{"encrypt", "--bogus", doc},
       "",
       ExitUsage,
       "",
       "sealwright: error: unknown option '--bogus' for 'encrypt'\n" + help,
       ""},
      {{"encrypt", "-o", "x", "--output-dir", "y", doc},
       "",
       ExitUsage,
       "",
       "sealwright: error: -o and --output-dir cannot be used together\n" + help,
       ""},
      {{"encrypt", "--cipher", "blowfish128", "--password-file", "-", doc},
       "pw\n",
       ExitUsage,
       "",
       "sealwright: error: the blowfish settings give almost no secrecy: their block operation "
       "reduces to XOR with one value per key, so anyone can recover the content\n"
       "sealwright: hint: use aes256; pass --legacy-blowfish only to make a file for an old "
       "installation\n",
       ""},
      {{"encrypt", "--password-file", "-", "bad\xFFname"},
       "pw\n",
       ExitUsage,
       "",
       "sealwright: error: the name 'bad\\xFFname' is not valid UTF-8, so sealwright cannot name "
       "that file exactly\n"
       "sealwright: nothing was changed\n"
       "sealwright: hint: rename the file to a name in UTF-8, then run the command again\n",
       ""},
      {{"decrypt", "--yes", "--password-file", "-", doc},
       "pw\n",
       ExitUsage,
       "",
       "sealwright: error: Specify an existing file that is encrypted.\n"
       "sealwright: nothing was changed ('" +
           doc + "')\n",
       "sealwright: fel: Ange en existerande fil som \xC3\xA4r krypterad.\n"
       "sealwright: inget har \xC3\xA4ndrats ('" +
           doc + "')\n"},
      {{"encrypt", "--yes", "--password-file", "-", doc, doc},
       "pw\n",
       ExitUsage,
       "",
       "sealwright: error: '" + doc + "' is named twice\nsealwright: nothing was changed\n",
       ""},
      {{"verify", "--password-file", "-", enc},
       "wrong\n",
       ExitRejected,
       "",
       "sealwright: error: An error occurred. Either the password is wrong or the file is "
       "damaged. Also make sure that the same algorithm and strength were used at encryption.\n"
       "sealwright: '" +
           enc + "' is unchanged\n",
       ""},
      {{"verify", "--cipher", "aes256", "--password-file", "-", enc},
       "pw\n",
       ExitSuccess,
       "'" + enc + "' matches this password and setting\n",
       "",
       "'" + enc + "' st\xC3\xA4mmer med detta l\xC3\xB6senord och denna inst\xC3\xA4llning\n"},
      {{"verify", "--password-file", "-", enc},
       "pw\n",
       ExitSuccess,
       "'" + enc + "' matches this password and the setting aes256\n",
       "",
       "'" + enc + "' st\xC3\xA4mmer med detta l\xC3\xB6senord och inst\xC3\xA4llningen aes256\n"},
      {{"info"}, "", ExitUsage, "", "sealwright: error: 'info' needs a file\n" + help, ""},
      {{"info", "--bogus"},
       "",
       ExitUsage,
       "",
       "sealwright: error: unknown option '--bogus'\n" + help,
       ""},
      {{"info", doc, enc, sub, missing},
       "",
       ExitIoFailure,
       "'" + doc + "' is not encrypted; 10 bytes\n'" + enc + "' is encrypted; body " + body +
           " bytes (the cipher setting is not recorded in the file)\n",
       "sealwright: error: '" + sub + "' is a folder\nsealwright: error: '" + missing +
           "' does not exist\n",
       ""},
  };
  for (const auto& c : cases) {
    // The case with no arguments has neither a first nor a last element to take a name from.
    const std::string name = c.args.empty() ? "(none)" : c.args[0] + " " + c.args.back();
    std::vector<std::string> args = c.args;
    // Puts the switch in front of the command, where the Swedish run below replaces it by index.
    args.insert(args.begin(), "--english");
    const CliRun english = RunTool(args, c.input);
    EXPECT_EQ(english.status, c.status) << name;
    // For info with four names, the two readable files are listed here and the other two appear in
    // the error stream: a folder or a missing name does not end the listing. The 10 bytes are the
    // length of "plain text".
    EXPECT_EQ(english.out, c.out) << name;
    EXPECT_EQ(english.err, c.err) << name;

    args[0] = "--swedish";
    const CliRun swedish = RunTool(args, c.input);
    EXPECT_EQ(swedish.status, c.status) << name;
    // Applies to all cases, also those without a Swedish text to compare, so a message that was
    // left untranslated shows up by its first listed word.
    EXPECT_EQ(EnglishWordIn(swedish.out + swedish.err), "") << name << ":\n"
                                                            << swedish.out << swedish.err;
    if (!c.swedish.empty()) {
      EXPECT_EQ(swedish.out + swedish.err, c.swedish) << name;
    }
  }
  EXPECT_EQ(folder.Get("doc.txt"), "plain text");
}

// A batch that cannot run as named is refused before any file is read, in
// either language, with the names that clash; nothing in the folder changes.
TEST(Cli, BatchesThatCannotRunAreRefusedBeforeAnything) {
  TMemoisedDerivations memoised;
  TTempFolder folder;
  folder.Put("doc.txt", "plain text");
  folder.Put("x.txt", "plain text");
  std::filesystem::create_directory(folder.Native("sub"));
  // Builds each path in the spelling given, so the expected messages can quote "./doc.txt" as the
  // user wrote it even though it is the same file as "doc.txt".
  const auto path = [&](const char* name) { return folder.Native(name).u8string(); };
  // "x.TMP" is chosen because it is the name of the temporary file for "x.txt"; having both in one
  // run is the clash of the second case.
  const std::string doc = path("doc.txt"), x = path("x.txt"), enc = path("x.TMP");
  // Encrypts doc.txt into x.TMP, so that the file in the clash is a proper encrypted one and its
  // name is the only reason to refuse it.
  ASSERT_EQ(
      RunTool({"--english", "encrypt", "--password-file", "-", "-o", enc, doc}, "pw\n").status,
      ExitSuccess);
  const std::string encrypted = folder.Get("x.TMP");
  const std::string nothing = "sealwright: nothing was changed\n";
  const struct {
    std::vector<std::string> args;
    std::string err;  // in English
    std::string swedish;
  } cases[] = {
      {{"encrypt", "--yes", doc, path("./doc.txt"), path("sub/../doc.txt")},
       "sealwright: error: '" + doc + "' and '" + path("./doc.txt") + "' are the same file\n" +
           nothing + "sealwright: hint: name each file once\n",
       "sealwright: fel: '" + doc + "' och '" + path("./doc.txt") +
           "' \xC3\xA4r samma fil\nsealwright: inget har \xC3\xA4ndrats\n"
           "sealwright: tips: ange varje fil en g\xC3\xA5ng\n"},
      {{"decrypt", "--yes", x, enc},
       "sealwright: error: '" + enc + "' is the temporary file that '" + x +
           "' needs, and both are in this run\n" + nothing +
           "sealwright: hint: run the two separately\n",
       "sealwright: fel: '" + enc + "' \xC3\xA4r den tempor\xC3\xA4ra filen som '" + x +
           "' beh\xC3\xB6ver, och b\xC3\xA5"
           "da \xC3\xA4r med i k\xC3\xB6rningen\n"
           "sealwright: inget har \xC3\xA4ndrats\nsealwright: tips: k\xC3\xB6r de tv\xC3\xA5 "
           "var f\xC3\xB6"
           "r sig\n"},
      {{"decrypt", "--output-dir", path("missing"), enc},
       "sealwright: error: the folder '" + path("missing") + "' of --output-dir does not exist\n" +
           nothing,
       "sealwright: fel: mappen '" + path("missing") +
           "' f\xC3\xB6r --output-dir finns inte\nsealwright: inget har \xC3\xA4ndrats\n"},
      {{"encrypt", "--output-dir", doc, x},
       "sealwright: error: '" + doc + "' of --output-dir is not a folder\n" + nothing,
       "sealwright: fel: '" + doc +
           "' f\xC3\xB6r --output-dir \xC3\xA4r ingen mapp\nsealwright: inget har "
           "\xC3\xA4ndrats\n"},
  };
  for (const auto& c : cases) {
    for (const bool swedish : {false, true}) {
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), swedish ? "--swedish" : "--english");
      // Position 2 is just after the switch and the command, giving for example "--english decrypt
      // --password-file - --yes" and then the files.
      args.insert(args.begin() + 2, {"--password-file", "-"});
      const CliRun run = RunTool(args, "pw\n");
      // The second case asks to decrypt x.txt, which is plain text, yet the expected message
      // speaks only of the clash: the names are compared before any content is judged.
      EXPECT_EQ(run.status, ExitUsage) << c.args[0] << " " << c.args.back();
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, swedish ? c.swedish : c.err);
    }
  }
  EXPECT_EQ(folder.Get("doc.txt"), "plain text");
  EXPECT_EQ(folder.Get("x.txt"), "plain text");
  EXPECT_EQ(folder.Get("x.TMP"), encrypted);
  // The three files and the folder "sub". A temporary file, or a "missing" folder made on the way,
  // would raise the count.
  EXPECT_EQ(folder.Names().size(), 4u);
}

// After "--" every argument is a file: an option's name, the help and a
// language switch among them are looked for as files and never act.
TEST(Cli, NothingAfterTheEndOfTheOptionsActsAsOne) {
  for (const char* command : {"encrypt", "decrypt", "verify", "info"}) {
    for (const char* word : {"--yes", "--help", "--swedish", "--bogus", "-o"}) {
      std::vector<std::string> args = {"--english", command};
      // info works without a password, so it is run without the option for one.
      if (std::string(command) != "info") args.insert(args.end(), {"--password-file", "-"});
      // The words are relative names, so the test relies on the working directory holding no files
      // called "--yes", "-o" and the like.
      args.insert(args.end(), {"--", word});
      const CliRun run = RunTool(args, "pw\n");
      const std::string name = std::string(command) + " -- " + word;
      // Only success is ruled out, because the commands use different statuses for a file that
      // does not exist.
      EXPECT_NE(run.status, ExitSuccess) << name;
      EXPECT_EQ(run.out, "") << name << ": " << run.out;
      EXPECT_NE(run.err.find("'" + std::string(word) + "'"), std::string::npos)
          << name << ": " << run.err;
      // Both the complaint about an unknown option and the hint that points to the help contain
      // this word, so its absence shows that the argument was not treated as an option.
      EXPECT_EQ(run.err.find("option"), std::string::npos) << name << ": " << run.err;
      // The Swedish error prefix would appear here if "--swedish" after "--" had still changed the
      // language.
      EXPECT_EQ(run.err.find("fel:"), std::string::npos) << name << ": " << run.err;
    }
  }
}

// A stop asked for before a file is looked at (Ctrl+C, an output that is gone)
// ends the listing there and names what was left.
TEST(Cli, InfoStopsBetweenFilesAndNamesTheRest) {
  // Set before the run begins, so the stop is already there when the first name comes up.
  RequestStop();
  const CliRun run = RunTool({"--english", "info", "a.bin", "b.bin"});
  // Withdrawn straight after the run and ahead of the checks, so that the request does not carry
  // over into a later test in the same process.
  ForgetStopRequest();
  EXPECT_EQ(run.status, ExitStopped);
  EXPECT_EQ(run.out, "");
  // Neither file was created. Had info looked at them it would have reported them as missing, so
  // finding both here shows that it stopped before the first.
  EXPECT_NE(run.err.find("not looked at: 'a.bin', 'b.bin'"), std::string::npos) << run.err;
}

}  // namespace
