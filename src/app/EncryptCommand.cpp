#include <cstring>

#include "app/CommandSteps.h"
#include "app/Commands.h"
#include "app/DestroyOriginal.h"
#include "crypto/BackgroundDigest.h"
#include "crypto/CheckBlock.h"
#include "crypto/FileDigest.h"
#include "crypto/FileFormat.h"
#include "util/Language.h"
#include "util/TeeStreams.h"

namespace {

// Writes the complete encrypted file to `workName` and puts it on the disk.
// Returns the size of the plain file and the ticks around the transform.
struct TWriteResult {
  int64_t PlainSize = 0;
  uint32_t StartTick = 0, EndTick = 0;
  uint8_t CheckBlock[16] = {};
};

// The digest runs on a second core over the very bytes the cipher reads; the
// check block, known only at the end, goes into its place after the body.
TWriteResult WriteEncryptedFileInOneRead(TCommandUi& ui, TFileSystem& fs,
                                         const TCommandRequest& request, const TCommandKey& key,
                                         const TText& workName, bool& created) {
  TWriteResult result;
  auto source = fs.Open(request.FileName, TOpenMode::Read);
  auto destination = fs.Open(workName, TOpenMode::CreateNew);
  created = true;
  result.PlainSize = source->Size();
  const uint8_t notYetKnown[16] = {};
  destination->Write(EncryptedSignature, SignatureSize);
  destination->Write(notYetKnown, sizeof notYetKnown);

  ShowPhase(ui, u"Krypterar...", u"Encrypting...");
  TBackgroundMD5 digestOfPlain;
  TTeeSource plain(*source, digestOfPlain);
  result.StartTick = SystemTickCount();
  RunEngine(ui, key, plain, *destination, true, 0);
  result.EndTick = SystemTickCount();
  ClearLines(ui);
  uint8_t digest[16];
  digestOfPlain.Final(digest);
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), result.CheckBlock);
  destination->Seek(CheckBlockOffset);
  destination->Write(result.CheckBlock, sizeof result.CheckBlock);
  destination->Flush();
  destination->Close();
  source->Close();
  return result;
}

// `created` is set once the work file exists as ours: a file of that name that
// appeared after validation is never written to, nor removed.
TWriteResult WriteEncryptedFile(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                const TCommandKey& key, const TText& workName, bool& created) {
  if (request.OverlapWork)
    return WriteEncryptedFileInOneRead(ui, fs, request, key, workName, created);
  ShowPhase(ui, u"Beräknar...", u"Calculating...");
  uint8_t digest[16], checkBlock[16];
  MD5File(ui.Progress(), fs, request.FileName, digest);
  ClearLines(ui);
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), checkBlock);

  TWriteResult result;
  auto source = fs.Open(request.FileName, TOpenMode::Read);
  auto destination = fs.Open(workName, TOpenMode::CreateNew);
  created = true;
  result.PlainSize = source->Size();
  destination->Write(EncryptedSignature, SignatureSize);
  destination->Write(checkBlock, sizeof checkBlock);

  ShowPhase(ui, u"Krypterar...", u"Encrypting...");
  result.StartTick = SystemTickCount();
  RunEngine(ui, key, *source, *destination, true, 0);
  result.EndTick = SystemTickCount();
  ClearLines(ui);
  destination->Flush();
  destination->Close();
  source->Close();
  return result;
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
  TCommandKey key;
  DeriveCommandKey(ui, request, key);

  const TText workName = WorkFileName(request);
  TCommandOutcome outcome = TCommandOutcome::Done;
  TWriteResult written;
  bool created = false;
  try {
    written = WriteEncryptedFile(ui, fs, request, key, workName, created);

    // Only a file that decrypts to content matching its check block may
    // replace anything.
    ShowPhase(ui, u"Kontrollerar...", u"Verifying...");
    const bool verified =
        request.OverlapWork
            ? EncryptedFileDecryptsTo(ui, fs, workName, key, written.CheckBlock, request.FileName)
            : EncryptedFileMatches(ui, fs, workName, key);
    ClearLines(ui);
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
