// What a command says of a work file an earlier run left where it wants to
// write its own: one row per kind of content, each from the smallest folder
// that holds it. The file is only ever read: the command is refused, and the
// folder is left byte for byte as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/Commands.h"
#include "platform/Language.h"

namespace {

// What x.txt holds when the command starts.
enum class TInput { Plain, Encrypted, Missing };

// What the work file x.TMP holds.
enum class TWork {
  Encrypted,        // the whole encryption of the plain file, this password
  OtherPassword,    // the whole encryption of the plain file, another password
  EncryptionStart,  // the first blocks of the encryption of the plain file
  Decrypted,        // the whole plain file
  DecryptedStart,   // its first bytes
  OwnFile,          // something of the user's, not encrypted
};

struct TLeftCase {
  const char* Name;
  TCommandKind Kind;
  TInput Input;
  TWork Work;
  const char16_t* Password;  // empty: none given, so nothing can be checked
  bool Unreadable;           // opening the work file to read it fails
  bool SetAside;             // an overwritten original waits under its set-aside name
  // After "... already exists: <work>. "; {file}, {work} and {aside} stand for the names.
  std::string Said;
};

const char kDecryptToNew[] =
    "Decrypt it to a new name to get its content back (command line: sealwright decrypt -o "
    "NEWNAME \"{work}\"; in the window: choose that file and press Decrypt). Do not delete it "
    "before you have your data.";

// The set-aside name the destroying step gives an overwritten original, and
// one of that form whose content is no such original.
const char kAside[] = "Qm7Zt2Lp9Xc4Vb8N-1.TMP";
const char kOtherAside[] = "Hd3Kf6Jg1Sa5Wq0E-2.TMP";

class LeftWorkFileTest : public CommandFixture {
 protected:
  void SetUp() override { plain = Sample(200); }

  // The encrypted form of `content` with `password`, made by the command.
  std::string EncryptedOf(const std::string& content, const TText& password) {
    folder.Put("made.txt", content);
    TScriptedUi ui;
    ui.Answers = {true};
    EXPECT_EQ(
        EncryptCommand(ui, SystemFileSystem(), Request("made.txt", kAes128, password, "made.enc")),
        TCommandOutcome::Done);
    const std::string made = folder.Get("made.enc");
    Clear();
    return made;
  }

  // The folder as the command finds it: x.txt and the work file x.TMP.
  void Prepare(TInput input, TWork work) {
    Clear();
    const std::string left = WorkContent(work);
    if (input == TInput::Plain) folder.Put("x.txt", plain);
    if (input == TInput::Encrypted) folder.Put("x.txt", EncryptedOf(plain, u"hemligt"));
    folder.Put("x.TMP", left);
  }

  std::string WorkContent(TWork work) {
    switch (work) {
      case TWork::Encrypted: return EncryptedOf(plain, u"hemligt");
      case TWork::OtherPassword: return EncryptedOf(plain, u"fel");
      // C0 and five more blocks: more than the engine keeps back for the final one.
      case TWork::EncryptionStart: return EncryptedOf(plain, u"hemligt").substr(0, 24 + 6 * 16);
      case TWork::Decrypted: return plain;
      case TWork::DecryptedStart: return plain.substr(0, 100);
      case TWork::OwnFile: return "notes of my own";
    }
    return "";
  }

  // Every file of the folder and what it holds.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> contents;
    for (const auto& name : folder.Names()) contents[name] = folder.Get(name);
    return contents;
  }

  // `text` with the whole names of the folder's files for {file}, {work} and {aside}.
  std::string Filled(std::string text) const {
    const std::pair<const char*, const char*> marks[] = {
        {"{file}", "x.txt"}, {"{work}", "x.TMP"}, {"{aside}", kAside}};
    for (const auto& [mark, name] : marks)
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, std::string(mark).size(), Utf8FromText(folder.Path(name)));
    return text;
  }

  std::string plain;
};

TEST_F(LeftWorkFileTest, EachKindOfContentIsToldForWhatItIs) {
  const std::string decryptToNew = kDecryptToNew;
  const std::string matching =
      "It is a complete encrypted file that matches this password and setting, left by a run "
      "that did not finish. It may be the only copy of your data. " +
      decryptToNew;
  const TLeftCase cases[] = {
      {"a work file that cannot be read", TCommandKind::Encrypt, TInput::Plain, TWork::Encrypted,
       u"hemligt", true, false,
       "It cannot be read: Access to \"{work}\" was denied. The file or its folder is read-only, "
       "or you lack the rights to change it."},
      {"a whole encryption with this password", TCommandKind::Encrypt, TInput::Plain,
       TWork::Encrypted, u"hemligt", false, false, matching},
      {"a whole encryption with another password", TCommandKind::Encrypt, TInput::Plain,
       TWork::OtherPassword, u"hemligt", false, false,
       "It is an encrypted file that does not match this password and setting (it may be "
       "incomplete, or made with another password). It may still hold your data: try the "
       "password and setting you used. " +
           decryptToNew},
      {"the first blocks of an encryption of the intact file", TCommandKind::Encrypt, TInput::Plain,
       TWork::EncryptionStart, u"hemligt", false, false,
       "It is the beginning of an encryption of {file} with this password and setting, left by a "
       "run that did not finish. {file} is unchanged, so the temporary file holds nothing you "
       "need: delete it, then try again."},
      {"an encryption and no password to check it with", TCommandKind::Encrypt, TInput::Missing,
       TWork::Encrypted, u"", false, false,
       "It is an encrypted file left by a run that did not finish, and it may be the only copy "
       "of your data. " +
           decryptToNew},
      {"the whole decrypted file", TCommandKind::Decrypt, TInput::Encrypted, TWork::Decrypted,
       u"hemligt", false, false,
       "It holds the complete decrypted content of {file}, left by a decryption that did not "
       "finish. {file} is unchanged and still encrypted. The temporary file is not encrypted: "
       "delete it (or keep it as the decrypted file) and try again."},
      {"part of the decrypted file", TCommandKind::Decrypt, TInput::Encrypted,
       TWork::DecryptedStart, u"hemligt", false, false,
       "It holds plain text from an interrupted decryption of {file} and is incomplete. {file} is "
       "unchanged and still encrypted. Delete the temporary file and try again."},
      {"a file of the user's", TCommandKind::Encrypt, TInput::Plain, TWork::OwnFile, u"hemligt",
       false, false,
       "It is not encrypted. It may be a file of your own, or plain text from an interrupted "
       "decryption. Move or rename it, then try again."},
      {"a whole encryption beside its overwritten original", TCommandKind::Encrypt, TInput::Missing,
       TWork::Encrypted, u"hemligt", false, true,
       matching + " In the same folder, \"{aside}\" is the original of {file}, which that run "
                  "overwrote with random bytes before it was interrupted: it holds nothing of "
                  "your data and can be deleted."},
  };

  for (const TLeftCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Prepare(c.Input, c.Work);
    if (c.SetAside) {
      // The overwrite pass leaves the plain file's size, and no signature.
      folder.Put(kAside, std::string(plain.size(), '\x5A'));
      folder.Put(kOtherAside, "too short to be the original");
    }
    const std::map<std::string, std::string> before = Contents();

    TFaultyFileSystem files(SystemFileSystem());
    files.BeforeCall = [&](int, const TFileCall& call) {
      if (c.Unreadable && call.Operation == "open" && call.Mode == TOpenMode::Read &&
          call.Path == folder.Path("x.TMP"))
        throw InjectedError(TFileErrorKind::AccessDenied, call.Path);
    };
    TScriptedUi ui;
    ui.Answers = {true, true};
    EXPECT_EQ(RunCommand(c.Kind, ui, files, Request("x.txt", kAes128, c.Password)),
              TCommandOutcome::Refused);

    const std::string expected =
        Filled("The temporary file (.TMP) that will be used already exists: {work}. " + c.Said);
    ASSERT_EQ(ui.Errors.size(), 1u);
    EXPECT_EQ(Utf8FromText(ui.Errors[0]), expected);
    EXPECT_TRUE(ui.Questions.empty()) << "asked before the work file was told";
    EXPECT_TRUE(ui.Infos.empty());
    EXPECT_EQ(ui.BusyDepth, 0);
    EXPECT_EQ(Contents(), before) << "the folder changed";
  }
}

// The same in Swedish: each kind has its own sentence, none falls back to English.
TEST_F(LeftWorkFileTest, SpeaksSwedish) {
  SetSwedish(true);
  const struct {
    TCommandKind Kind;
    TInput Input;
    TWork Work;
    const char* Says;
  } cases[] = {
      {TCommandKind::Encrypt, TInput::Plain, TWork::Encrypted, "Den är en fullständig krypterad"},
      {TCommandKind::Encrypt, TInput::Plain, TWork::OtherPassword, "som inte stämmer med detta"},
      {TCommandKind::Encrypt, TInput::Plain, TWork::EncryptionStart, "Den är början på en"},
      {TCommandKind::Encrypt, TInput::Missing, TWork::Encrypted, "Den är en krypterad fil, kvar"},
      {TCommandKind::Decrypt, TInput::Encrypted, TWork::Decrypted, "det fullständiga dekrypterade"},
      {TCommandKind::Decrypt, TInput::Encrypted, TWork::DecryptedStart, "är ofullständig"},
      {TCommandKind::Encrypt, TInput::Plain, TWork::OwnFile, "Den är inte krypterad."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    Prepare(c.Input, c.Work);
    TScriptedUi ui;
    const TText password = c.Input == TInput::Missing ? u"" : u"hemligt";
    EXPECT_EQ(RunCommand(c.Kind, ui, SystemFileSystem(), Request("x.txt", kAes128, password)),
              TCommandOutcome::Refused);
    ASSERT_EQ(ui.Errors.size(), 1u);
    const std::string said = Utf8FromText(ui.Errors[0]);
    EXPECT_EQ(said.rfind("Den temporära filen (.TMP) som kommer användas finns redan: ", 0), 0u)
        << said;
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    EXPECT_EQ(said.find("The "), std::string::npos) << said;
  }
  SetSwedish(false);
}

}  // namespace
