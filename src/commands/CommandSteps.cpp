#include "commands/CommandSteps.h"

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "base/Wipe.h"
#include "commands/FileProblemText.h"
#include "commands/LeftWorkFile.h"
#include "engine/CheckBlock.h"
#include "engine/FileDigest.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"
#include "engine/TeeStreams.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

TCommandKey::~TCommandKey() {
  SecureWipe(Bytes, sizeof Bytes);
}

namespace {

TKeyDeriver g_keyDeriver = DeriveKeyForItem;

bool Refuse(TCommandUi& ui, const TText& swedish, const TText& english) {
  ui.ErrorBox(PickText(swedish, english), "");
  return true;
}

bool SameName(const TText& a, const TText& b) {
  return UpperText(a) == UpperText(b);
}

}  // namespace

TText ResultName(const TCommandRequest& request) {
  return request.OutputName.empty() ? request.FileName : request.OutputName;
}

// "X.TMP" is its own temporary name, and "-o OUT.TMP" would be written over its
// own work file: such names get ".TMP" added until the work file stands apart.
// Letter case is ignored, as Windows does.
TText WorkFileName(const TCommandRequest& request) {
  const TText result = ResultName(request);
  TText work = TemporaryFileName(result);
  while (SameName(work, result) || SameName(work, request.FileName)) work += u".TMP";
  return work;
}

bool RefuseInvalidRequest(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                          TCommandKind kind, TCommandOutcome& outcome) {
  outcome = TCommandOutcome::Refused;
  const TPathKind input =
      request.FileName.empty() ? TPathKind::Missing : fs.KindOf(request.FileName);
  if (input == TPathKind::Folder)
    return Refuse(ui, u"\"" + request.FileName + u"\" är en mapp. Ange en fil.",
                  u"\"" + request.FileName + u"\" is a folder. Specify a file.");
  if (input == TPathKind::Special)
    return Refuse(ui,
                  u"\"" + request.FileName +
                      u"\" är ingen vanlig fil (en pipe eller en enhet) och kan inte användas.",
                  u"\"" + request.FileName +
                      u"\" is not an ordinary file (a pipe or a device) and cannot be used.");

  const bool passwordUsable = !request.Password.empty() &&
                              request.Password == request.RepeatPassword &&
                              !HasNonAnsiChars(request.Password) && request.CipherIndex >= 0 &&
                              request.CipherIndex < CipherItemCount;
  const bool mayLeaveWorkFile = kind != TCommandKind::Verify;
  bool fitsCommand = false;
  if (input == TPathKind::File) {
    try {
      fitsCommand = StartsWithSignature(fs, request.FileName) == (kind != TCommandKind::Encrypt);
    } catch (const TFileError& error) {
      // A file that cannot be read is never taken for a plain one.
      ui.ErrorBox(
          FileProblemText(error) + PickText(u" Inget har ändrats.", u" Nothing was changed."),
          error.what());
      outcome = TCommandOutcome::Failed;
      return true;
    }
  }
  if (!fitsCommand) {
    // After a crash the named file may be gone or overwritten while the work
    // file beside it holds the data.
    if (mayLeaveWorkFile && fs.KindOf(WorkFileName(request)) != TPathKind::Missing) {
      DescribeLeftWorkFile(ui, fs, request, passwordUsable);
      return true;
    }
    if (kind == TCommandKind::Encrypt)
      return Refuse(ui, u"Ange en existerande fil som inte redan är krypterad.",
                    u"Specify an existing file that is not already encrypted.");
    return Refuse(ui, u"Ange en existerande fil som är krypterad.",
                  u"Specify an existing file that is encrypted.");
  }
  if (request.Password.empty() || request.RepeatPassword.empty())
    return Refuse(ui, u"Ange lösenordet.", u"Specify the password.");
  if (HasNonAnsiChars(request.Password) || HasNonAnsiChars(request.RepeatPassword))
    return Refuse(ui, u"Lösenordet får endast innehålla ANSI-tecken.",
                  u"The password can only contain ANSI chars.");
  if (request.Password != request.RepeatPassword)
    return Refuse(ui, u"Lösenorden matchar inte.", u"Passwords do not match.");
  if (mayLeaveWorkFile && fs.KindOf(WorkFileName(request)) != TPathKind::Missing) {
    DescribeLeftWorkFile(ui, fs, request, passwordUsable);
    return true;
  }
  if (!request.OutputName.empty()) {
    switch (fs.KindOf(request.OutputName)) {
      case TPathKind::Missing: break;
      case TPathKind::File:
        return Refuse(ui, u"Utdatafilen finns redan.", u"The output file already exists.");
      case TPathKind::Folder:
        return Refuse(ui, u"Utdatanamnet är en mapp. Ange ett nytt filnamn.",
                      u"The output name is a folder. Specify a new file name.");
      case TPathKind::Special:
      case TPathKind::BrokenLink:
        return Refuse(ui, u"Utdatanamnet är redan upptaget (av en länk eller en specialfil).",
                      u"The output name is already taken (by a link or a special file).");
    }
  }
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
  ui.PumpMessages();
  key.Item = &CipherItems[request.CipherIndex];
  TByteString password = ToByteString(request.Password);
  // The derivation takes a second or more; it runs on a thread of its own so
  // the window stays painted and movable meanwhile. Its arithmetic is integer
  // only, so the thread's floating-point settings cannot change a bit.
  const TKeyDeriver derive = g_keyDeriver;
  const auto task = std::make_shared<std::packaged_task<void()>>(
      [derive, &key, &password] { derive(*key.Item, password, key.Bytes); });
  std::future<void> done = task->get_future();
  try {
    std::thread worker([task] { (*task)(); });
    while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
      ui.PumpMessages();
    worker.join();
  } catch (const std::system_error&) {
    // No thread to be had: the window waits.
    (*task)();
  }
  if (!password.empty()) SecureWipe(&password[0], password.size());
  done.get();
  ClearLines(ui);
}

void StopIfRequested(TCommandUi& ui) {
  if (ui.StopRequested()) throw TStopRequested();
}

void TStoppableProgress::Report(int percent, int kind) {
  if (TProgress* progress = ui_.Progress()) progress->Report(percent, kind);
  StopIfRequested(ui_);
}

bool RunEngine(TCommandUi& ui, const TCommandKey& key, TByteSource& source, TByteSink& sink,
               bool encrypt, int32_t startOffset) {
  TStoppableProgress progress(ui);
  return TransformFile(key.Item->Cipher, &progress, source, sink, key.Bytes,
                       int32_t(key.Item->KeyBytes), encrypt ? 1 : 0, startOffset);
}

bool HasImpossibleBodySize(int64_t fileSize, const TCipherItem& item) {
  const int64_t body = fileSize - HeaderSize;
  const int64_t block = item.Cipher == TBlockCipher::AES ? 16 : 8;
  if (body == 0) return false;
  return body < 2 * block || body % block != 0;
}

bool EncryptedFileMatches(TCommandUi& ui, TFileSystem& fs, const TText& name,
                          const TCommandKey& key) {
  auto file = fs.Open(name, TOpenMode::Read);
  uint8_t stored[16];
  file->Seek(CheckBlockOffset);
  if (file->Read(stored, sizeof stored) != sizeof stored) return false;
  if (HasImpossibleBodySize(file->Size(), *key.Item)) return false;
  TMD5Sink digestSink;
  const bool wellFormed = RunEngine(ui, key, *file, digestSink, false, HeaderSize);
  file->Close();
  uint8_t digest[16], computed[16];
  digestSink.Final(digest);
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), computed);
  return wellFormed && CheckBlockText(computed) == CheckBlockText(stored);
}

bool EncryptedBodyDecryptsTo(TCommandUi& ui, TFileSystem& fs, const TText& name,
                             const TCommandKey& key, const TText& plainName,
                             uint64_t& plainFingerprint) {
  auto file = fs.Open(name, TOpenMode::Read);
  file->Seek(HeaderSize);
  auto plain = fs.Open(plainName, TOpenMode::Read);
  TComparingSink comparison(*plain);
  const bool wellFormed = RunEngine(ui, key, *file, comparison, false, HeaderSize);
  const bool matches = wellFormed && comparison.MatchesAll();
  plainFingerprint = comparison.ExpectedFingerprint();
  plain->Close();
  file->Close();
  return matches;
}

bool StoredCheckBlockIs(TFileSystem& fs, const TText& name, const uint8_t checkBlock[16]) {
  auto file = fs.Open(name, TOpenMode::Read);
  uint8_t stored[16];
  file->Seek(CheckBlockOffset);
  const bool matches = file->Read(stored, sizeof stored) == sizeof stored &&
                       std::memcmp(stored, checkBlock, 16) == 0;
  file->Close();
  return matches;
}

void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind) {
  const uint32_t milliseconds = endTick - startTick;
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

void RemoveWorkFile(TCommandUi& ui, TWorkFile& work) {
  if (!work.Discard())
    ui.ErrorBox(PickText(u"Den temporära filen kunde inte tas bort: " + work.Name(),
                         u"The temporary file could not be removed: " + work.Name()),
                "");
}

TCommandOutcome ReportFailureAndCleanUp(TCommandUi& ui, TWorkFile& work,
                                        const std::exception& error, const TText& intactSv,
                                        const TText& intactEn) {
  // No percentage of the failed phase stays in view behind the message.
  ClearLines(ui);
  const bool removed = work.Discard();
  const bool stopped = dynamic_cast<const TStopRequested*>(&error) != nullptr;
  TText text;
  if (stopped)
    text = PickText(u"Avbrutet.", u"Stopped.");
  else if (const auto* fileError = dynamic_cast<const TFileError*>(&error))
    text = FileProblemText(*fileError);
  else
    text = PickText(u"Ett fel uppstod.", u"An error occurred.");
  text += u" " + PickText(intactSv, intactEn);
  if (!removed)
    text += PickText(u" Den ofullständiga temporära filen kunde inte tas bort; ta bort den själv: ",
                     u" The incomplete temporary file could not be removed; delete it yourself: ") +
            work.Name();
  ui.ErrorBox(text, error.what());
  return stopped ? TCommandOutcome::Stopped : TCommandOutcome::Failed;
}

void FlushFolderOrWarn(TCommandUi& ui, TFileSystem& fs, const TText& name) {
  try {
    fs.FlushFolderOf(name);
  } catch (const TFileError& error) {
    ui.ErrorBox(PickText(u"Filen är klar som " + name +
                             u", men mappen kunde inte skrivas till disken. Ett strömavbrott "
                             u"inom kort kan ångra ändringen.",
                         u"The file is done as " + name +
                             u", but its folder could not be written to the disk. A power cut "
                             u"in the next moments could undo the change."),
                error.what());
  }
}
