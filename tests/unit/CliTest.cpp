#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliApp.h"
#include "cli/Password.h"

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

TEST(Cli, HelpExplainsEveryOption) {
  const CliRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, ExitSuccess);
  for (const char* word : {"key", "--cipher", "--password-file", "aes128", "aes256", "blowfish128",
                           "blowfish256", "blowfish384", "standard input"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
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
}

TEST(Cli, SpeaksTheLanguageOfTheSwitch) {
  const struct {
    const char* language;
    const char* message;
  } cases[] = {
      {"--swedish", "Ange en existerande fil som inte redan \xC3\xA4r krypterad."},
      {"/SWEDISH", "Ange en existerande fil som inte redan \xC3\xA4r krypterad."},
      {"--english", "Specify an existing file that is not already encrypted."},
      {"/english", "Specify an existing file that is not already encrypted."},
  };
  for (const auto& c : cases) {
    const CliRun run =
        RunTool({c.language, "encrypt", "--password-file", "-", "/no/such/file"}, "pw\n");
    EXPECT_EQ(run.status, ExitUsage);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.language << ": " << run.err;
    EXPECT_NE(run.err.find("nothing was changed ('/no/such/file')"), std::string::npos);
  }
}

}  // namespace
