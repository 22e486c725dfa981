/*
 * Runs one call of the command-line tool from its arguments to its exit status. RunCli wraps the
 * two output streams so that lost output is noticed, and RunToolCommand then takes out the
 * language switches, answers requests for help or version, and sends the remaining arguments to
 * the command named first. The key command is carried out here, while the others are handed to the
 * file commands. The language is set before the arguments are judged, since the messages are
 * picked by it. Lost output is dealt with last, after both streams are flushed.
 */
#include "cli/CliApp.h"

#include <iostream>

#include "base/Utf8.h"
#include "base/Wipe.h"
#include "cli/CliSupport.h"
#include "cli/FileCommands.h"
#include "cli/Password.h"
#include "cli/StandardStreams.h"
#include "cli/StopRequest.h"
#include "crypto/CipherItems.h"
#include "platform/Language.h"
#include "platform/Toolz.h"
#include "version/Version.h"

namespace {

// The Swedish help, printed whole by RunToolCommand. It makes the same statements as
// kUsageEnglish, so a change to an option, a default or an exit status has to be made in both
// texts.
const char16_t kUsageSwedish[] =
    u"användning: sealwright <kommando> [alternativ]\n"
    u"\n"
    u"kommandon:\n"
    u"  encrypt  lås en fil med ett lösenord\n"
    u"  decrypt  lås upp en fil\n"
    u"  verify   kontrollera att lösenord och inställning låser upp en fil, utan att\n"
    u"           skriva något\n"
    u"  info     tala om ifall en fil är krypterad\n"
    u"  key      skriv ut nyckeln som ett lösenord ger för en krypteringsinställning\n"
    u"\n"
    u"sealwright encrypt [--cipher NAMN] [--password-file SÖKVÄG] [-o UT] [--yes] FIL\n"
    u"sealwright decrypt [--cipher NAMN] [--password-file SÖKVÄG] [-o UT] [--yes] FIL\n"
    u"  Utan -o ersätts filen på plats, som i fönstret: resultatet skrivs till den\n"
    u"  temporära filen för FIL (filändelse .TMP), kontrolleras och ersätter först\n"
    u"  därefter FIL. Krypteringen skriver över originalet med slumpmässiga byte\n"
    u"  innan den tar bort det, efter en fråga (--yes svarar ja). Med -o UT lämnas\n"
    u"  FIL som den är och resultatet hamnar i UT, som inte får finnas.\n"
    u"sealwright encrypt|decrypt [alternativ] [--output-dir MAPP] [--] FIL...\n"
    u"  Flera filer med ett lösenord och en fråga: en nyckel för alla, en rad för\n"
    u"  varje fil när den är klar och en sammanfattning. Med --output-dir hamnar\n"
    u"  varje resultat i MAPP under sin fils namn och filerna lämnas som de är. En\n"
    u"  dekryptering avbryts innan någon annan fil påbörjas om den första fil den\n"
    u"  prövar inte går att öppna. En fils fel påverkar aldrig en annan fil.\n"
    u"sealwright verify [--cipher NAMN] [--password-file SÖKVÄG] [--] FIL...\n"
    u"  Dekrypterar utan att skriva och talar om ifall lösenord, inställning och fil\n"
    u"  stämmer överens.\n"
    u"sealwright info [--] FIL...\n"
    u"  Talar om ifall FIL är krypterad och hur stort dess innehåll är.\n"
    u"  Krypteringsinställningen sparas inte i filen: utan --cipher prövar\n"
    u"  'decrypt' och 'verify' de fem.\n"
    u"sealwright key --cipher NAMN --password-file SÖKVÄG\n"
    u"  Skriver ut nyckeln hexadecimalt med gemener på en rad.\n"
    u"\n"
    u"alternativ:\n"
    u"  --cipher NAMN           aes128, aes256, blowfish128, blowfish256 eller\n"
    u"                          blowfish384. Utan det krypterar 'encrypt' med aes256,\n"
    u"                          och 'decrypt' och 'verify' hittar själva den\n"
    u"                          inställning som öppnar filen och talar om vilken;\n"
    u"                          med det prövas bara den angivna.\n"
    u"                          Blowfish-inställningarna ger nästan inget skydd; de\n"
    u"                          kan läsas, men 'encrypt' vägrar använda dem om inte\n"
    u"  --legacy-blowfish       anges.\n"
    u"  --password-file SÖKVÄG  lösenordet är första raden i denna UTF-8-fil, utan\n"
    u"                          radslut; '-' läser det från standard in. Utan detta\n"
    u"                          frågas efter lösenordet i terminalen (två gånger vid\n"
    u"                          kryptering). Tecken över U+00FF kan inte användas i\n"
    u"                          ett lösenord.\n"
    u"  -o UT                   skriv resultatet till den nya filen UT\n"
    u"  --output-dir MAPP       skriv varje resultat till MAPP, under sin fils namn\n"
    u"  --yes                   svara ja på frågorna\n"
    u"  -r, --recursive         en mapp står för filerna i den och dess undermappar;\n"
    u"                          länkar, knutpunkter, specialfiler och arbetsfiler\n"
    u"                          (.TMP) tas inte med och nämns\n"
    u"  --progress              visa faserna och förloppet på standard fel även när\n"
    u"                          det inte är en terminal\n"
    u"  --                      slutet på alternativen: varje argument efter det är en\n"
    u"                          fil, även ett som börjar med '-'. Före '--' får\n"
    u"                          alternativen stå var som helst, och ett alternativ\n"
    u"                          som också är namnet på en fil här vägras\n"
    u"  --swedish, --english    meddelandenas språk (även /SWEDISH, /ENGLISH); som\n"
    u"                          standard systemets språk\n"
    u"  --help                  visa denna hjälp\n"
    u"  --version               visa versionen\n"
    u"\n"
    u"Lösenord tas aldrig emot som argument på kommandoraden, där andra användare och\n"
    u"skalets historik kan läsa dem.\n"
    u"\n"
    u"slutstatus: 0 klart, 1 fel lösenord, fel inställning eller skadad fil, 2 fel i\n"
    u"anropet eller indata som inte godtas, 3 fel vid läsning eller skrivning, 130\n"
    u"avbrutet med Ctrl+C eller en signal om att avsluta innan arbetet var klart.\n"
    u"Går det inte att skriva till standard ut eller standard fel (den har stängts,\n"
    u"eller dess disk är full) avbryts arbetet på samma sätt och resten sägs på den\n"
    u"andra: 130 när arbete blev ogjort, annars 3.\n"
    u"Med flera filer: 0 när varje fil blev klar, annars den allvarligaste av\n"
    u"deras statusar, i ordningen 130, 3, 1, 2.\n";

// The English help, in the same order as the Swedish one. The exit statuses at its end are what a
// calling script goes by, so they have to agree with what the commands return.
const char16_t kUsageEnglish[] =
    u"usage: sealwright <command> [options]\n"
    u"\n"
    u"commands:\n"
    u"  encrypt  lock a file with a password\n"
    u"  decrypt  unlock a file\n"
    u"  verify   check that a password and setting unlock a file, writing nothing\n"
    u"  info     tell whether a file is encrypted\n"
    u"  key      print the key that a password derives for a cipher setting\n"
    u"\n"
    u"sealwright encrypt [--cipher NAME] [--password-file PATH] [-o OUT] [--yes] FILE\n"
    u"sealwright decrypt [--cipher NAME] [--password-file PATH] [-o OUT] [--yes] FILE\n"
    u"  Without -o the file is replaced in place, as the window does: the result is\n"
    u"  written to FILE's temporary file (extension .TMP), verified, and only then\n"
    u"  replaces FILE. Encryption overwrites the original with random bytes before it\n"
    u"  removes it, after asking (--yes answers yes). With -o OUT, FILE is left as it\n"
    u"  is and the result goes to OUT, which must not exist.\n"
    u"sealwright encrypt|decrypt [options] [--output-dir DIR] [--] FILE...\n"
    u"  Several files with one password and one question: one key for all of them,\n"
    u"  a line for each file as it ends, and a summary. With --output-dir each\n"
    u"  result goes to DIR under its file's name and the files are left as they are.\n"
    u"  A decrypt stops before any other file when the first file it checks does not\n"
    u"  open. One file's failure never touches another.\n"
    u"sealwright verify [--cipher NAME] [--password-file PATH] [--] FILE...\n"
    u"  Decrypts without writing and reports whether password, setting and file agree.\n"
    u"sealwright info [--] FILE...\n"
    u"  Says whether FILE is encrypted and the size of its body. The cipher setting\n"
    u"  is not recorded in a file: without --cipher, 'decrypt' and 'verify' try all\n"
    u"  five.\n"
    u"sealwright key --cipher NAME --password-file PATH\n"
    u"  Prints the key in lowercase hexadecimal on one line.\n"
    u"\n"
    u"options:\n"
    u"  --cipher NAME         aes128, aes256, blowfish128, blowfish256 or blowfish384.\n"
    u"                        Without it 'encrypt' uses aes256, and 'decrypt' and\n"
    u"                        'verify' find the setting that opens the file and name\n"
    u"                        it; with it only the setting named is tried.\n"
    u"                        The blowfish settings give almost no secrecy;\n"
    u"                        they can be read, but 'encrypt' refuses them unless\n"
    u"  --legacy-blowfish     is given.\n"
    u"  --password-file PATH  the password is the first line of this UTF-8 file, without\n"
    u"                        its line ending; '-' reads it from standard input. Without\n"
    u"                        it the password is asked on the terminal (twice to encrypt).\n"
    u"                        Characters above U+00FF cannot be used in a password.\n"
    u"  -o OUT                write the result to the new file OUT\n"
    u"  --output-dir DIR      write each result to DIR, under its file's name\n"
    u"  --yes                 answer yes to the questions\n"
    u"  -r, --recursive       a folder stands for the files in it and its subfolders;\n"
    u"                        links, junctions, special files and work files (.TMP)\n"
    u"                        are left out and named\n"
    u"  --progress            show the phases and the progress bar on standard error\n"
    u"                        even when it is not a terminal\n"
    u"  --                    the end of the options: every argument after it is a\n"
    u"                        file, even one that begins with '-'. Before '--' options\n"
    u"                        may stand anywhere, and an option that is also the name\n"
    u"                        of a file here is refused\n"
    u"  --swedish, --english  the language of the messages (also /SWEDISH, /ENGLISH);\n"
    u"                        by default the language of the system\n"
    u"  --help                show this help\n"
    u"  --version             show the version\n"
    u"\n"
    u"Passwords are never taken as command-line arguments, where other users and the\n"
    u"shell history could read them.\n"
    u"\n"
    u"exit status: 0 success, 1 wrong password, wrong setting or damaged file,\n"
    u"2 usage error or refused input, 3 input/output failure, 130 stopped by Ctrl+C\n"
    u"or a termination signal before the work was done. A standard output or error\n"
    u"that cannot be written (it was closed, or its disk is full) stops the work in\n"
    u"the same way, and the rest is said on the other one: 130 when work was left\n"
    u"undone, otherwise 3. With several files: 0 when every file was done, otherwise\n"
    u"the most serious of their statuses, in the order 130, 3, 1, 2.\n";

// What RunKey read from its arguments. An empty string means that the option was not given, so
// --cipher with an empty value gets the same message as no --cipher at all.
struct KeyOptions {
  std::string cipher;
  std::string passwordFile;
};

// Writes two digits for each byte, the high half first, so leading zeros are kept and the length
// is 2 * count: 0x0A gives 0a and 0xF3 gives f3.
std::string ToHexLower(const uint8_t* bytes, unsigned count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Prints the key for one password and one setting, both of which are required. The arguments are
// checked in full and the cipher name is looked up before the password is loaded, so a mistyped
// call ends without reading the password. The key is written only if no stop was requested by the
// time it is derived.
[[nodiscard]] int RunKey(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err) {
  KeyOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--cipher" || arg == "--password-file") {
      // The value is whatever argument comes next, even one that begins with dashes, and ++i steps
      // over it so that it is not read as an option. An option given twice keeps its last value.
      if (!hasValue) return UsageError(err, NeedsAValue(arg));
      (arg == "--cipher" ? options.cipher : options.passwordFile) = args[++i];
    } else if (arg == "--password") {
      // Has a message of its own, because this command takes a password only from a file or
      // standard input.
      return UsageError(err, NoPasswordArgument());
    } else {
      return UsageError(err, PickUtf8(u"okänt argument " + Quoted(arg) + u" för 'key'",
                                      u"unknown argument " + Quoted(arg) + u" for 'key'"));
    }
  }
  if (options.cipher.empty())
    return UsageError(err, PickUtf8(u"'key' behöver --cipher", u"'key' needs --cipher"));
  const TCipherItem* item = FindCipherItem(options.cipher);
  if (item == nullptr) return UsageError(err, UnknownCipher(options.cipher));
  if (options.passwordFile.empty())
    return UsageError(err,
                      PickUtf8(u"'key' behöver --password-file", u"'key' needs --password-file"));

  TByteString password;
  // A status other than 0 ends the run and is passed on without a further message, as LoadPassword
  // was given err for its own.
  if (const int status = LoadPassword(options.passwordFile, in, err, password)) return status;
  // encrypt and decrypt never use an empty password, so its key would match no file.
  if (password.empty())
    return Fail(err, ExitUsage, PickUtf8(u"Ange lösenordet.", u"Specify the password."));
  // item->KeyBytes must not exceed 48, or the printing below would read past the end; a setting
  // with a longer key needs a larger buffer.
  uint8_t key[48];
  DeriveKeyForItem(*item, password, key);
  // The derivation cannot be stopped midway; its result is not shown once a stop was asked for.
  const bool stopped = StopRequested();
  if (!stopped) out << ToHexLower(key, item->KeyBytes) << "\n";
  // Both secrets are overwritten before either return below, and the whole key buffer is cleared
  // rather than KeyBytes of it. Taking &password[0] is valid because an empty password was refused
  // above.
  SecureWipe(key, sizeof key);
  SecureWipe(&password[0], password.size());
  if (stopped)
    return Fail(err, ExitStopped, StoppedOnRequest(),
                PickUtf8(u"nyckeln visades inte", u"the key was not shown"));
  // A key that could not be written is reported as the run ends (RunCli).
  return ExitSuccess;
}

}  // namespace

namespace {

// The dashed form has to match exactly, while the slashed form is compared in upper case: /swedish
// and /Swedish are both accepted, --Swedish is not. The caller must therefore pass slashed in
// upper case.
bool IsLanguageSwitch(const std::string& arg, const char* option, const char16_t* slashed) {
  return arg == option || UpperText(TextFromUtf8(arg)) == slashed;
}

}  // namespace

// Splits args into the language switches and the rest, which keeps its order, and sets the
// language from the switches. taken may be null; otherwise it receives the switches as the user
// spelled them, which RunToolCommand needs to compare them with file names.
std::vector<std::string> TakeLanguageSwitches(const std::vector<std::string>& args,
                                              std::vector<std::string>* taken) {
  std::vector<std::string> rest;
  std::vector<TText> languageArguments;
  bool optionsEnded = false;
  for (const auto& arg : args) {
    // Turns true at the first -- and stays so, which makes a later --swedish a file name. The --
    // itself goes to rest, so the commands can still see where the options end.
    optionsEnded = optionsEnded || arg == "--";
    const bool swedish = !optionsEnded && IsLanguageSwitch(arg, "--swedish", u"/SWEDISH");
    const bool english = !optionsEnded && IsLanguageSwitch(arg, "--english", u"/ENGLISH");
    if (swedish || english) {
      // Either spelling is handed on in the slashed form. If both languages are given, both are
      // passed on in the order they came.
      languageArguments.push_back(swedish ? u"/SWEDISH" : u"/ENGLISH");
      if (taken) taken->push_back(arg);
    } else {
      rest.push_back(arg);
    }
  }
  SetLanguageArguments(languageArguments);
  SetLanguageLocaleId(PlatformLocaleId());
  return rest;
}

namespace {

// Does the work of RunCli on the watched streams. Requests for help or version are looked for
// anywhere before --, so they win over a missing or misspelt command; only then is the first
// remaining argument taken as the command.
[[nodiscard]] int RunToolCommand(const std::vector<std::string>& args, std::istream& in,
                                 std::ostream& out, std::ostream& err) {
  std::vector<std::string> switches;
  // Comes first because the messages below are picked by language, and because a switch in front
  // would otherwise be taken for the command: --english info a.txt has to leave info in rest[0].
  std::vector<std::string> rest = TakeLanguageSwitches(args, &switches);
  bool optionsEnded = false;
  for (const auto& arg : rest) {
    if (arg == "--") optionsEnded = true;
    // Keeps encrypt -- --help from printing the help, as --help names a file there. The flag is
    // read again below, once the command is known.
    if (optionsEnded) break;
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      out << PickUtf8(kUsageSwedish, kUsageEnglish);
      return ExitSuccess;
    }
    if (arg == "--version") {
      out << "sealwright " SW_VERSION_TEXT "\n";
      return ExitSuccess;
    }
  }

  if (rest.empty())
    return UsageError(err, PickUtf8(u"inget kommando angivet", u"no command given"));
  // A copy, since erasing the first element moves the others down and a reference would then show
  // the next argument.
  const std::string command = rest[0];
  rest.erase(rest.begin());
  // This command takes no file names, so it leaves before the switches are checked against files.
  if (command == "key") return RunKey(rest, in, out, err);
  // A language switch among the files is the name of a file as much as an
  // option is (RefuseOptionsThatNameFiles).
  const bool fileCommand =
      command == "encrypt" || command == "decrypt" || command == "verify" || command == "info";
  // With -- present the user has said where the options end, so the check is skipped. Without it,
  // --english may be meant as a file of that name, and such a run is refused.
  if (fileCommand && !optionsEnded)
    if (const int status = RefuseOptionsThatNameFiles(switches, err)) return status;
  if (command == "encrypt") return RunFileCommand(TCommandKind::Encrypt, rest, in, out, err);
  if (command == "decrypt") return RunFileCommand(TCommandKind::Decrypt, rest, in, out, err);
  if (command == "verify") return RunFileCommand(TCommandKind::Verify, rest, in, out, err);
  if (command == "info") return RunInfoCli(rest, in, out, err);
  return UsageError(
      err, PickUtf8(u"okänt kommando " + Quoted(command), u"unknown command " + Quoted(command)));
}

}  // namespace

// Returns the exit status of the whole run. The command is given the two watched streams instead
// of out and err, so that its writes pass through them; in is handed on as it is.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  ForgetLostStreams();
  TWatchedStream watchedOut(out, TStandardStream::Output);
  TWatchedStream watchedErr(err, TStandardStream::Error);
  // Each stream is told of the other, because what can no longer be said on one is said on the
  // other, as the help describes.
  watchedOut.PairWith(watchedErr);
  watchedErr.PairWith(watchedOut);
  const int status = RunToolCommand(args, in, watchedOut, watchedErr);
  // A write can fail as late as the flush, for instance on a full disk. Both flushes therefore
  // come before EndWithLostStreams settles the status; after it, the loss of the last line would
  // go unreported.
  watchedOut.flush();
  watchedErr.flush();
  return EndWithLostStreams(status, watchedOut, watchedErr);
}
