/*
 * Supplies the steps from which the file commands are built: checking the request, deriving the
 * key, running the cipher, checking an encrypted file and reporting the outcome.
 * RefuseInvalidRequest has to come first, because DeriveCommandKey uses the cipher index without
 * testing it. DeriveCommandKey then fills the TCommandKey, whose Item is null until that point and
 * is dereferenced by RunEngine and the checks built on it. Those checks decrypt into a digest or a
 * comparison instead of a file. The steps share one piece of state, the installed key deriver.
 */
#include "app/CommandSteps.h"

#include <cstring>

#include "crypto/CheckBlock.h"
#include "crypto/FileDigest.h"
#include "crypto/FileFormat.h"
#include "crypto/Wipe.h"
#include "util/Language.h"
#include "util/TeeStreams.h"
#include "util/Toolz.h"

// Being a destructor, this wipes the key on every way out of the owning scope, exceptions
// included.
TCommandKey::~TCommandKey() { SecureWipe(Bytes, sizeof Bytes); }

namespace {

// Never null, since SetCommandKeyDeriver turns nullptr into DeriveKeyForItem; DeriveCommandKey
// therefore calls it untested.
TKeyDeriver g_keyDeriver = DeriveKeyForItem;

// Always returns true, so a failed check can show its message and refuse in one return statement.
bool Refuse(TCommandUi& ui, const TText& swedish, const TText& english) {
  ui.ErrorBox(PickText(swedish, english), "");
  return true;
}

}  // namespace

TText ResultName(const TCommandRequest& request) {
  return request.OutputName.empty() ? request.FileName : request.OutputName;
}

// Follows the result's name, not the input's: when OutputName is set, the temporary name is
// derived from that.
TText WorkFileName(const TCommandRequest& request) {
  return TemporaryFileName(ResultName(request));
}

bool RefuseInvalidRequest(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                          TCommandKind kind) {
  // An empty name counts as a missing file. In both tests below, IsEncryptedFile is reached only
  // for a file that exists.
  const bool exists = !request.FileName.empty() && fs.FileExists(request.FileName);
  if (kind == TCommandKind::Encrypt && (!exists || IsEncryptedFile(fs, request.FileName)))
    return Refuse(ui, u"Ange en existerande fil som inte redan är krypterad.",
                  u"Specify an existing file that is not already encrypted.");
  if (kind != TCommandKind::Encrypt && (!exists || !IsEncryptedFile(fs, request.FileName)))
    return Refuse(ui, u"Ange en existerande fil som är krypterad.",
                  u"Specify an existing file that is encrypted.");
  if (request.Password.empty() || request.RepeatPassword.empty())
    return Refuse(ui, u"Ange lösenordet.", u"Specify the password.");
  if (HasNonAnsiChars(request.Password) || HasNonAnsiChars(request.RepeatPassword))
    return Refuse(ui, u"Lösenordet får endast innehålla ANSI-tecken.",
                  u"The password can only contain ANSI chars.");
  if (request.Password != request.RepeatPassword)
    return Refuse(ui, u"Lösenorden matchar inte.", u"Passwords do not match.");
  // Verify makes no work file, so one that already exists does not stand in its way.
  if (kind != TCommandKind::Verify && fs.FileExists(WorkFileName(request)))
    return Refuse(ui, u"Den temporära filen (.TMP) som kommer användas finns redan.",
                  u"The temporary file (.TMP) that will be used already exists.");
  if (!request.OutputName.empty() && fs.FileExists(request.OutputName))
    return Refuse(ui, u"Utdatafilen finns redan.", u"The output file already exists.");
  // Keeps the index within 0 to CipherItemCount - 1, as the lookup in CipherItems needs.
  if (request.CipherIndex < 0 || request.CipherIndex >= CipherItemCount)
    return Refuse(ui, u"Välj en krypteringsalgoritm.", u"Choose an encryption algorithm.");
  return false;
}

void SetCommandKeyDeriver(TKeyDeriver deriver) {
  g_keyDeriver = deriver != nullptr ? deriver : DeriveKeyForItem;
}

void ClearLines(TCommandUi& ui) {
  ui.SetStatus(u"");
  ui.SetPercentText(u"");
  ui.PumpMessages();
}

void ShowPhase(TCommandUi& ui, const TText& swedish, const TText& english) {
  ui.SetStatus(PickText(swedish, english));
  ui.SetPercentText(u"");
  ui.PumpMessages();
}

void DeriveCommandKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  ui.SetStatus(PickText(u"Skapar nyckel...", u"Creating key..."));
  ui.SetPercentText(PickText(u"Var god vänta...", u"Please wait..."));
  // The deriver gets no access to the UI, so the texts must be shown before it starts.
  ui.PumpMessages();
  key.Item = &CipherItems[request.CipherIndex];
  TByteString password = ToByteString(request.Password);
  g_keyDeriver(*key.Item, password, key.Bytes);
  if (!password.empty()) SecureWipe(&password[0], password.size());
  ClearLines(ui);
}

// Every cipher other than AES goes to the Blowfish engine, so a third kind of cipher needs its own
// case here.
void RunEngine(TCommandUi& ui, const TCommandKey& key, TByteSource& source, TByteSink& sink,
               bool encrypt, int32_t startOffset) {
  const auto run = key.Item->Cipher == TBlockCipher::AES ? TransformStreamAES
                                                          : TransformStreamBlowfish;
  run(ui.Progress(), source, sink, key.Bytes, int32_t(key.Item->KeyBytes), encrypt ? 1 : 0,
      startOffset);
}

// Hashes the decrypted body with MD5, combines that digest with the key into a check block and
// compares it with the stored one. A file too short to hold a check block gives false, not an
// error.
bool EncryptedFileMatches(TCommandUi& ui, TFileSystem& fs, const TText& name,
                          const TCommandKey& key) {
  auto file = fs.Open(name, TOpenMode::Read);
  uint8_t stored[16];
  file->Seek(CheckBlockOffset);
  if (file->Read(stored, sizeof stored) != sizeof stored) return false;
  TMD5Sink digestSink;
  RunEngine(ui, key, *file, digestSink, false, HeaderSize);
  file->Close();
  uint8_t digest[16], computed[16];
  digestSink.Final(digest);
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), computed);
  // The blocks are compared in their text form here, whereas StoredCheckBlockIs compares the raw
  // bytes.
  return CheckBlockText(computed) == CheckBlockText(stored);
}

bool EncryptedBodyDecryptsTo(TCommandUi& ui, TFileSystem& fs, const TText& name,
                             const TCommandKey& key, const TText& plainName,
                             uint64_t& plainFingerprint) {
  auto file = fs.Open(name, TOpenMode::Read);
  // The file is placed at the same offset that RunEngine is told to start from; the two must stay
  // equal.
  file->Seek(HeaderSize);
  auto plain = fs.Open(plainName, TOpenMode::Read);
  TComparingSink comparison(*plain);
  RunEngine(ui, key, *file, comparison, false, HeaderSize);
  const bool matches = comparison.MatchesAll();
  plainFingerprint = comparison.ExpectedFingerprint();
  plain->Close();
  file->Close();
  return matches;
}

bool StoredCheckBlockIs(TFileSystem& fs, const TText& name, const uint8_t checkBlock[16]) {
  auto file = fs.Open(name, TOpenMode::Read);
  uint8_t stored[16];
  file->Seek(CheckBlockOffset);
  // A short read counts as a mismatch, and memcmp then never sees the unfilled part of the buffer.
  const bool matches =
      file->Read(stored, sizeof stored) == sizeof stored && std::memcmp(stored, checkBlock, 16) == 0;
  file->Close();
  return matches;
}

void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind) {
  // Unsigned subtraction survives one wrap of the tick counter: from 0xFFFFFF00 to 0x00000100
  // gives 0x200, or 512 ms.
  const uint32_t milliseconds = endTick - startTick;
  // A run too short to measure shows 0 instead of dividing by zero. Otherwise 52,428,800 bytes in
  // 2,000 ms are 50 MB in 2 s, so 25.
  const double speed =
      milliseconds == 0 ? 0.0 : double(bytes) / 1024 / 1024 / (double(milliseconds) / 1000);
  const TText number = FormatTwoDecimals(speed);
  if (kind == TCommandKind::Encrypt)
    ui.InfoBox(PickText(u"Klart! Hastighet för krypteringen: " + number + u" MB / sekund.",
                        u"Done! Speed for the encryption: " + number + u" MB / second."));
  else
    ui.InfoBox(PickText(u"Klart! Hastighet för dekrypteringen: " + number + u" MB / sekund.",
                        u"Done! Speed for the decryption: " + number + u" MB / second."));
}

bool RemoveQuietly(TFileSystem& fs, const TText& name) {
  try {
    // A file that is already gone counts as removed.
    if (fs.FileExists(name)) fs.Delete(name);
    return true;
  } catch (const TFileError&) {
    return false;
  }
}

void ShowGeneralError(TCommandUi& ui, const std::string& detail) {
  ui.ErrorBox(PickText(u"Ett fel uppstod.", u"An error occurred."), detail);
}

void RemoveWorkFile(TCommandUi& ui, TFileSystem& fs, const TText& workName) {
  if (!RemoveQuietly(fs, workName))
    ui.ErrorBox(PickText(u"Den temporära filen kunde inte tas bort: " + workName,
                         u"The temporary file could not be removed: " + workName),
                "");
}

void ReportFailureAndCleanUp(TCommandUi& ui, TFileSystem& fs, bool created,
                             const TText& workName, const std::exception& error) {
  // Removal is tried only for a file the command created. If it fails, one box names the leftover
  // file and still carries the original cause; in the other cases the general error is enough.
  if (created && !RemoveQuietly(fs, workName))
    ui.ErrorBox(PickText(u"Ett fel uppstod. Filen är oförändrad; den ofullständiga temporära "
                         u"filen kunde inte tas bort: " + workName,
                         u"An error occurred. The file is unchanged; the incomplete temporary "
                         u"file could not be removed: " + workName),
                error.what());
  else
    ShowGeneralError(ui, error.what());
}
