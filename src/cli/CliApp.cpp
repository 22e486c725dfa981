#include "cli/CliApp.h"

#include <iostream>

#include "base/Utf8.h"
#include "base/Wipe.h"
#include "cli/CliSupport.h"
#include "cli/FileCommands.h"
#include "cli/Password.h"
#include "cli/StopRequest.h"
#include "crypto/CipherItems.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

namespace {

const char kUsage[] =
    "usage: sealwright <command> [options]\n"
    "\n"
    "commands:\n"
    "  encrypt  lock a file with a password\n"
    "  decrypt  unlock a file\n"
    "  verify   check that a password and setting unlock a file, writing nothing\n"
    "  info     tell whether a file is encrypted\n"
    "  key      print the key that a password derives for a cipher setting\n"
    "\n"
    "sealwright encrypt [--cipher NAME] [--password-file PATH] [-o OUT] [--yes] FILE\n"
    "sealwright decrypt [--cipher NAME] [--password-file PATH] [-o OUT] [--yes] FILE\n"
    "  Without -o the file is replaced in place, as the window does: the result is\n"
    "  written to FILE's temporary file (extension .TMP), verified, and only then\n"
    "  replaces FILE. Encryption overwrites the original with random bytes before it\n"
    "  removes it, after asking (--yes answers yes). With -o OUT, FILE is left as it\n"
    "  is and the result goes to OUT, which must not exist.\n"
    "sealwright encrypt|decrypt [options] [--output-dir DIR] FILE...\n"
    "  Several files with one password and one question: one key for all of them,\n"
    "  a line for each file as it ends, and a summary. With --output-dir each\n"
    "  result goes to DIR under its file's name and the files are left as they are.\n"
    "  A decrypt stops before any other file when the first file it checks does not\n"
    "  open. One file's failure never touches another.\n"
    "sealwright verify [--cipher NAME] [--password-file PATH] FILE...\n"
    "  Decrypts without writing and reports whether password, setting and file agree.\n"
    "sealwright info FILE...\n"
    "  Says whether FILE is encrypted and the size of its body. The cipher setting\n"
    "  is not recorded in a file: the same setting must be given to decrypt it.\n"
    "sealwright key --cipher NAME --password-file PATH\n"
    "  Prints the key in lowercase hexadecimal on one line.\n"
    "\n"
    "options:\n"
    "  --cipher NAME         aes128, aes256 (default), blowfish128, blowfish256 or\n"
    "                        blowfish384. The blowfish settings give almost no secrecy;\n"
    "                        they can be read, but 'encrypt' refuses them unless\n"
    "  --legacy-blowfish     is given.\n"
    "  --password-file PATH  the password is the first line of this UTF-8 file, without\n"
    "                        its line ending; '-' reads it from standard input. Without\n"
    "                        it the password is asked on the terminal (twice to encrypt).\n"
    "                        Characters above U+00FF cannot be used in a password.\n"
    "  -o OUT                write the result to the new file OUT\n"
    "  --output-dir DIR      write each result to DIR, under its file's name\n"
    "  --yes                 answer yes to the questions\n"
    "  --swedish, --english  the language of the messages (also /SWEDISH, /ENGLISH);\n"
    "                        by default the language of the system\n"
    "  --help                show this help\n"
    "\n"
    "Passwords are never taken as command-line arguments, where other users and the\n"
    "shell history could read them.\n"
    "\n"
    "exit status: 0 success, 1 wrong password, wrong setting or damaged file,\n"
    "2 usage error or refused input, 3 input/output failure, 130 stopped by Ctrl+C\n"
    "or a termination signal before the work was done. With several files: 0 when\n"
    "every file was done, otherwise the most serious of their statuses, in the order\n"
    "130, 3, 1, 2.\n";

struct KeyOptions {
  std::string cipher;
  std::string passwordFile;
};

std::string ToHexLower(const uint8_t* bytes, unsigned count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

[[nodiscard]] int RunKey(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err) {
  KeyOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--cipher" || arg == "--password-file") {
      if (!hasValue) return UsageError(err, arg + " needs a value");
      (arg == "--cipher" ? options.cipher : options.passwordFile) = args[++i];
    } else if (arg == "--password") {
      return UsageError(err, "passwords are not taken on the command line; use --password-file");
    } else {
      return UsageError(err, "unknown argument '" + arg + "' for 'key'");
    }
  }
  if (options.cipher.empty()) return UsageError(err, "'key' needs --cipher");
  const TCipherItem* item = FindCipherItem(options.cipher);
  if (item == nullptr) return UsageError(err, "unknown cipher '" + options.cipher + "'");
  if (options.passwordFile.empty()) return UsageError(err, "'key' needs --password-file");

  TByteString password;
  if (const int status = LoadPassword(options.passwordFile, in, err, password)) return status;
  // encrypt and decrypt never use an empty password, so its key would match no file.
  if (password.empty())
    return Fail(err, ExitUsage,
                Utf8FromText(PickText(u"Ange lösenordet.", u"Specify the password.")));
  uint8_t key[48];
  DeriveKeyForItem(*item, password, key);
  // The derivation cannot be stopped midway; its result is not shown once a stop was asked for.
  const bool stopped = StopRequested();
  if (!stopped) out << ToHexLower(key, item->KeyBytes) << "\n";
  SecureWipe(key, sizeof key);
  SecureWipe(&password[0], password.size());
  if (stopped) return Fail(err, ExitStopped, kStoppedOnRequest, "the key was not shown");
  return out ? ExitSuccess : Fail(err, ExitIoFailure, "cannot write to standard output");
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  // Language switches may stand anywhere; the first one decides.
  std::vector<std::string> rest;
  std::vector<TText> languageArguments;
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      out << kUsage;
      return ExitSuccess;
    }
    const TText upper = UpperText(TextFromUtf8(arg));
    if (arg == "--swedish" || upper == u"/SWEDISH")
      languageArguments.push_back(u"/SWEDISH");
    else if (arg == "--english" || upper == u"/ENGLISH")
      languageArguments.push_back(u"/ENGLISH");
    else
      rest.push_back(arg);
  }
  SetLanguageArguments(languageArguments);
  SetLanguageLocaleId(PlatformLocaleId());

  if (rest.empty()) return UsageError(err, "no command given");
  const std::string command = rest[0];
  rest.erase(rest.begin());
  if (command == "key") return RunKey(rest, in, out, err);
  if (command == "encrypt") return RunEncryptCli(rest, in, out, err);
  if (command == "decrypt") return RunDecryptCli(rest, in, out, err);
  if (command == "verify") return RunVerifyCli(rest, in, out, err);
  if (command == "info") return RunInfoCli(rest, in, out, err);
  return UsageError(err, "unknown command '" + command + "'");
}
