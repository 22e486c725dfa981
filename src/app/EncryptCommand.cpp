#include <cstring>
#include <optional>
#include <system_error>

#include "app/CommandSteps.h"
#include "app/Commands.h"
#include "app/DestroyOriginal.h"
#include "crypto/BackgroundDigest.h"
#include "crypto/CheckBlock.h"
#include "crypto/FileDigest.h"
#include "crypto/FileFormat.h"
#include "util/Language.h"

namespace {

// The size of the plain file and the ticks around the transform.
struct TWriteResult {
  int64_t PlainSize = 0;
  uint32_t StartTick = 0, EndTick = 0;
};

// Creates the work file with the header holding `checkBlock`, and the body.
// `created` is set once the work file exists as ours: a file of that name that
// appeared after validation is never written to, nor removed. `flush` puts the
// file on the disk before it is closed.
TWriteResult WriteHeaderAndBody(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                const TCommandKey& key, const TText& workName, bool& created,
                                const uint8_t checkBlock[16], bool flush) {
  TWriteResult result;
  auto source = fs.Open(request.FileName, TOpenMode::Read);
  auto destination = fs.Open(workName, TOpenMode::CreateNew);
  created = true;
  result.PlainSize = source->Size();
  destination->Write(EncryptedSignature, SignatureSize);
  destination->Write(checkBlock, 16);

  ShowPhase(ui, u"Krypterar...", u"Encrypting...");
  result.StartTick = SystemTickCount();
  RunEngine(ui, key, *source, *destination, true, 0);
  result.EndTick = SystemTickCount();
  ClearLines(ui);
  if (flush) destination->Flush();
  destination->Close();
  source->Close();
  return result;
}

// The tool's order, with the plain file's digest made on the other core from the
// start: the body, then the body checked against the plain file, then the check
// block in its place once the digest is known. The digest's read and the check's
// read must have seen the same bytes (their fingerprints agree): a plain file that
// changed in between would leave a check block that does not fit the body.
TWriteResult WriteAndCheckInOverlap(TCommandUi& ui, TFileSystem& fs,
                                    const TCommandRequest& request, const TCommandKey& key,
                                    const TText& workName, bool& created,
                                    TBackgroundFileDigest& plainDigest, bool& verified) {
  const uint8_t notYetKnown[16] = {};
  const TWriteResult result =
      WriteHeaderAndBody(ui, fs, request, key, workName, created, notYetKnown, false);

  ShowPhase(ui, u"Kontrollerar...", u"Verifying...");
  uint64_t compared = 0, digested = 0;
  const bool bodyMatches =
      EncryptedBodyDecryptsTo(ui, fs, workName, key, request.FileName, compared);
  uint8_t digest[16];
  plainDigest.Result(digest, digested);
  verified = bodyMatches && compared == digested;
  if (verified) {
    uint8_t checkBlock[16];
    DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), checkBlock);
    auto file = fs.Open(workName, TOpenMode::WriteExisting);
    file->Seek(CheckBlockOffset);
    file->Write(checkBlock, sizeof checkBlock);
    file->Flush();
    file->Close();
    verified = StoredCheckBlockIs(fs, workName, checkBlock);
  }
  ClearLines(ui);
  return result;
}

// The window's order: the digest, then the file with its check block in place.
TWriteResult WriteEncryptedFile(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                const TCommandKey& key, const TText& workName, bool& created) {
  ShowPhase(ui, u"Beräknar...", u"Calculating...");
  uint8_t digest[16], checkBlock[16];
  MD5File(ui.Progress(), fs, request.FileName, digest);
  ClearLines(ui);
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), checkBlock);

  return WriteHeaderAndBody(ui, fs, request, key, workName, created, checkBlock, true);
}

// Says where the user's data is after a failed destroy-and-replace.
void ReportDestroyFailure(TCommandUi& ui, TFileSystem& fs, const TDestroyResult& destroy,
                          const TText& fileName, const TText& workName) {
  switch (destroy.FailedAt) {
    case TDestroyStage::NotStarted:
      // Nothing was touched: the verified copy goes, so a retry is not blocked.
      RemoveQuietly(fs, workName);
      ui.ErrorBox(PickText(u"Originalfilen kunde inte skrivas över. Den är oförändrad och "
                           u"ingen krypterad fil har sparats.",
                           u"The original file could not be overwritten. It is unchanged and no "
                           u"encrypted file was kept."),
                  destroy.Detail);
      break;
    case TDestroyStage::Overwriting:
    case TDestroyStage::Renaming:
      ui.ErrorBox(PickText(u"Originalfilen kunde inte förstöras helt: " + fileName +
                               u". Den krypterade filen finns kvar som " + workName + u".",
                           u"The original file could not be destroyed completely: " + fileName +
                               u". The encrypted file is kept as " + workName + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Deleting:
      ui.ErrorBox(PickText(u"Filen är krypterad, men den överskrivna originalfilen kunde inte "
                           u"tas bort. Den finns kvar som " + destroy.RandomName + u".",
                           u"The file is encrypted, but the overwritten original could not be "
                           u"deleted. It remains as " + destroy.RandomName + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Replacing:
      ui.ErrorBox(PickText(u"Originalfilen är förstörd, men den krypterade filen kunde inte "
                           u"flyttas till dess namn. Den krypterade filen finns som " +
                               workName + u".",
                           u"The original file was destroyed, but the encrypted file could not "
                           u"be moved to its name. The encrypted file is " + workName + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Done:
      break;
  }
}

}  // namespace

TCommandOutcome EncryptCommand(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request) {
  if (RefuseInvalidRequest(ui, fs, request, TCommandKind::Encrypt)) return TCommandOutcome::Refused;
  if (!ui.Confirm(u"")) return TCommandOutcome::Cancelled;

  ui.EnterBusyState();
  // The tool digests the plain file on the second core while the key is derived.
  std::optional<TBackgroundFileDigest> plainDigest;
  if (request.OverlapWork) {
    try {
      plainDigest.emplace(fs, request.FileName);
    } catch (const std::system_error&) {
      // No second thread: the phases run one after the other.
    }
  }
  TCommandKey key;
  DeriveCommandKey(ui, request, key);

  const TText workName = WorkFileName(request);
  TCommandOutcome outcome = TCommandOutcome::Done;
  TWriteResult written;
  bool created = false;
  try {
    // Only a file that decrypts to content matching its check block may
    // replace anything.
    bool verified;
    if (plainDigest) {
      written = WriteAndCheckInOverlap(ui, fs, request, key, workName, created, *plainDigest,
                                       verified);
    } else {
      written = WriteEncryptedFile(ui, fs, request, key, workName, created);
      ShowPhase(ui, u"Kontrollerar...", u"Verifying...");
      verified = EncryptedFileMatches(ui, fs, workName, key);
      ClearLines(ui);
    }
    if (!verified) {
      RemoveQuietly(fs, workName);
      ui.ErrorBox(PickText(u"Den krypterade filen kunde inte kontrolleras och har tagits bort. "
                           u"Originalfilen är oförändrad.",
                           u"The encrypted file failed its verification and was removed. The "
                           u"original file is unchanged."),
                  "");
      outcome = TCommandOutcome::Failed;
    } else if (!request.OutputName.empty()) {
      fs.Move(workName, request.OutputName, false);
    } else if (ui.Confirm(PickText(
                   u"Filen är nu krypterad till en temporär fil. Vill du fullfölja krypteringen "
                   u"och förstöra originalfilen och ersätta den med den krypterade temporära "
                   u"filen?",
                   u"The file is now encrypted to a temporary file. Would you like to complete "
                   u"the encryption and destroy the original file and replace it with the "
                   u"encrypted temporary file?"))) {
      const TDestroyResult destroy = DestroyAndReplace(ui, fs, request.FileName, workName);
      if (destroy.FailedAt != TDestroyStage::Done) {
        ReportDestroyFailure(ui, fs, destroy, request.FileName, workName);
        outcome = TCommandOutcome::Failed;
      }
    } else {
      outcome = TCommandOutcome::Cancelled;
      RemoveWorkFile(ui, fs, workName);
    }
  } catch (const std::exception& error) {
    // Destroying reports its own failures, so the original is intact here.
    ReportFailureAndCleanUp(ui, fs, created, workName, error);
    outcome = TCommandOutcome::Failed;
  }

  ClearLines(ui);
  ui.RestoreCursor();
  if (outcome == TCommandOutcome::Done)
    ShowSpeedReport(ui, written.PlainSize, written.StartTick, written.EndTick,
                    TCommandKind::Encrypt);
  ui.LeaveBusyState();
  return outcome;
}
