#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CommandTestSupport.h"
#include "cli/CliApp.h"
#include "cli/Password.h"
#include "cli/Terminal.h"
#include "engine/FileFormat.h"

namespace {

TEST(CliPassword, DecodesUtf8ToOneBytePerCharacter) {
  // clang-format off
  struct {
    const char* input;
    TPasswordStatus status;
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
    TByteString password = "unchanged";
    EXPECT_EQ(ReadPassword(in, password), c.status) << c.input;
    if (c.bytes != nullptr) {
      EXPECT_EQ(password, c.bytes) << c.input;
    }
  }
}

struct CliRun {
  int status;
  std::string out, err;
};

CliRun RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

// In the language of the run, wherever its switch stands.
TEST(Cli, HelpExplainsEveryOption) {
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
    EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << c.args[0] << ":\n" << run.out;
    for (const char* word :
         {"key", "--cipher", "--password-file", "-o", "--output-dir", "--yes", "--legacy-blowfish",
          "aes128", "aes256", "blowfish128", "blowfish256", "blowfish384", "standard in"})
      EXPECT_NE(run.out.find(word), std::string::npos) << c.args[0] << ": " << word;
  }
}

TEST(Cli, UsageErrorsExitWithStatusTwo) {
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
    const CliRun run = RunTool(args, "pw\n");
    EXPECT_EQ(run.status, ExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(run.err.rfind("sealwright: error: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(Cli, RefusedPasswordsSayWhy) {
  CliRun run = RunTool({"key", "--cipher", "aes128", "--password-file", "-"}, "\xE2\x82\xAC\n");
  EXPECT_EQ(run.status, ExitUsage);
  EXPECT_NE(run.err.find("U+00FF"), std::string::npos) << run.err;

  run = RunTool({"key", "--cipher", "aes128", "--password-file", "/nonexistent/pw.txt"});
  EXPECT_EQ(run.status, ExitIoFailure);
  EXPECT_NE(run.err.find("/nonexistent/pw.txt"), std::string::npos) << run.err;

  // Refused as encrypt and decrypt refuse it, and no key is printed.
  run = RunTool({"--english", "key", "--cipher", "aes128", "--password-file", "-"}, "\r\n");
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
  TTempFolder folder;
  folder.Put("doc.txt", "plain text");
  const std::string doc = folder.Native("doc.txt").u8string();
  const struct {
    std::vector<std::string> args;
    const char* input;
    int status;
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
    std::size_t at = 0;
    while (at < seen.size() && seen[at].rfind("sealwright: error: ", 0) == 0) ++at;
    EXPECT_GE(at, 1u) << name << ": " << run.err;
    if (!c.data.empty()) {
      ASSERT_LT(at, seen.size()) << name << ": " << run.err;
      EXPECT_EQ(seen[at++], "sealwright: " + c.data) << name;
    }
    if (c.hint) {
      ASSERT_LT(at, seen.size()) << name << ": " << run.err;
      EXPECT_EQ(seen[at++].rfind("sealwright: hint: ", 0), 0u) << name;
    }
    EXPECT_EQ(at, seen.size()) << name << ": " << run.err;
  }
  EXPECT_EQ(folder.Get("doc.txt"), "plain text");
}

// The first question names the action and the file, in the language of the
// messages; without --yes and without a terminal it is shown with the note.
TEST(Cli, FirstQuestionNamesActionAndFile) {
  if (StdinIsTerminal()) GTEST_SKIP() << "standard input is a terminal: the question would wait";
  TTempFolder folder;
  folder.Put("report.docx", "plain text");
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
    const std::string before = folder.Get(c.file);
    const CliRun run = RunTool({c.language, c.command, "--password-file", "-", path}, "pw\n");
    EXPECT_EQ(run.status, ExitUsage) << c.language << " " << c.command;
    const std::string question = "sealwright: " + std::string(c.question) + " '" + path + "'?\n";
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
    EXPECT_EQ(run.err, question + rest) << c.language << " " << c.command;
    EXPECT_EQ(folder.Get(c.file), before) << c.command;
  }
  EXPECT_EQ(folder.Names().size(), 2u);
}

}  // namespace
