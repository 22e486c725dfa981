/*
 * Runs the command-line tool on streams the caller hands in. RunCli picks the command and passes
 * the remaining arguments to RunKey, which checks the options, has LoadPassword fetch the
 * password, derives the key and prints it as hexadecimal. A step that fails writes its message to
 * err and returns an exit status, which the callers pass up unchanged. Results go to out, so a key
 * can be piped without error text mixed in.
 */
#include "cli/CliApp.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/Password.h"
#include "crypto/CipherItems.h"
#include "crypto/Wipe.h"

namespace {

const char kUsage[] =
    "usage: sealwright <command> [options]\n"
    "\n"
    "commands:\n"
    "  key      print the key that a password derives for a cipher setting\n"
    "\n"
    "sealwright key --cipher NAME --password-file PATH\n"
    "  --cipher NAME         aes128, aes256, blowfish128, blowfish256 or blowfish384\n"
    "  --password-file PATH  the password is the first line of this UTF-8 file, without\n"
    "                        its line ending; '-' reads it from standard input.\n"
    "                        Characters above U+00FF cannot be used in a password.\n"
    "  The key is printed in lowercase hexadecimal on one line.\n"
    "\n"
    "  --help                show this help\n"
    "\n"
    "Passwords are never taken as command-line arguments, where other users and the\n"
    "shell history could read them.\n"
    "\n"
    "exit status: 0 success, 1 wrong password or damaged file, 2 usage error or\n"
    "refused input, 3 input/output failure\n";

int Fail(std::ostream& err, int status, const std::string& message, const std::string& hint = "") {
  err << "sealwright: error: " << message << "\n";
  if (!hint.empty()) err << "sealwright: hint: " << hint << "\n";
  return status;
}

int UsageError(std::ostream& err, const std::string& message) {
  return Fail(err, ExitUsage, message, "run 'sealwright --help' for the options");
}

struct KeyOptions {
  std::string cipher;
  std::string passwordFile;
};

// Writes the high four bits first and always two digits per byte, so 0x0A becomes "0a" and a
// 16-byte key gives 32 characters.
std::string ToHexLower(const uint8_t* bytes, unsigned count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Ok must end as ExitSuccess, which is zero: RunKey takes any other status from LoadPassword as a
// reason to stop.
int ReportPasswordProblem(std::ostream& err, TPasswordStatus status, const std::string& source) {
  switch (status) {
    case TPasswordStatus::Unreadable:
      return Fail(err, ExitIoFailure, "cannot read the password from " + source);
    case TPasswordStatus::NotUtf8:
      return Fail(err, ExitUsage, "the password in " + source + " is not valid UTF-8",
                  "save the file as UTF-8");
    case TPasswordStatus::OutsideLatin1:
      return Fail(err, ExitUsage,
                  "the password in " + source + " holds a character above U+00FF",
                  "use letters, digits and signs of Western European languages only");
    case TPasswordStatus::Ok:
      break;
  }
  return ExitSuccess;
}

int LoadPassword(const std::string& path, std::istream& in, std::ostream& err,
                 TByteString& password) {
  TPasswordStatus status;
  std::string source;
  if (path == "-") {
    source = "standard input";
    status = ReadPassword(in, password);
  } else {
    source = "'" + path + "'";
    // The path is taken as UTF-8, hence u8path. Binary mode keeps the line ending as stored, so
    // ReadPassword sees the same bytes on every system.
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return Fail(err, ExitIoFailure, "cannot open the password file " + source);
    status = ReadPassword(file, password);
  }
  return ReportPasswordProblem(err, status, source);
}

int RunKey(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  KeyOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // An option takes the next argument as its value whatever it looks like, and a repeated option
    // overwrites the earlier value.
    if (arg == "--cipher" || arg == "--password-file") {
      if (!hasValue) return UsageError(err, arg + " needs a value");
      (arg == "--cipher" ? options.cipher : options.passwordFile) = args[++i];
    } else if (arg == "--password") {
      // Returns before the argument that follows is looked at, so a password typed there is not
      // echoed in an "unknown argument" message.
      return UsageError(err, "passwords are not taken on the command line; use --password-file");
    } else {
      return UsageError(err, "unknown argument '" + arg + "' for 'key'");
    }
  }
  // The cipher is checked before the password is read, so a mistyped name does not use up standard
  // input.
  if (options.cipher.empty()) return UsageError(err, "'key' needs --cipher");
  const TCipherItem* item = FindCipherItem(options.cipher);
  if (item == nullptr) return UsageError(err, "unknown cipher '" + options.cipher + "'");
  if (options.passwordFile.empty()) return UsageError(err, "'key' needs --password-file");

  TByteString password;
  if (const int status = LoadPassword(options.passwordFile, in, err, password)) return status;
  // 48 bytes hold the longest key, that of blowfish384 (384 / 8); for shorter ones only the first
  // KeyBytes bytes are printed.
  uint8_t key[48];
  DeriveKeyForItem(*item, password, key);
  out << ToHexLower(key, item->KeyBytes) << "\n";
  SecureWipe(key, sizeof key);
  SecureWipe(&password[0], password.size());
  return out ? ExitSuccess : Fail(err, ExitIoFailure, "cannot write to standard output");
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  // Help wins over everything else: "key --cipher x --help" prints the usage text and succeeds
  // without looking up the cipher.
  for (const auto& arg : args)
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      out << kUsage;
      return ExitSuccess;
    }
  if (args.empty()) return UsageError(err, "no command given");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "key") return RunKey(rest, in, out, err);
  return UsageError(err, "unknown command '" + args[0] + "'");
}
