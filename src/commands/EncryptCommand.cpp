#include <cstring>
#include <optional>
#include <system_error>

#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/DestroyOriginal.h"
#include "commands/FileProblemText.h"
#include "commands/HeldInput.h"
#include "commands/WorkFile.h"
#include "engine/BackgroundDigest.h"
#include "engine/CheckBlock.h"
#include "engine/FileDigest.h"
#include "engine/FileFormat.h"
#include "platform/Language.h"

namespace {

// The size of the plain file and the ticks around the transform.
struct TWriteResult {
  int64_t PlainSize = 0;
  uint32_t StartTick = 0, EndTick = 0;
};

// Writes the header holding `checkBlock`, and the body, to the work file, which
// is closed afterwards. `flush` puts the file on the disk before it is closed.
TWriteResult WriteHeaderAndBody(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                const TCommandKey& key, TWorkFile& work,
                                const uint8_t checkBlock[16], bool flush) {
  TWriteResult result;
  auto source = fs.Open(request.FileName, TOpenMode::Read);
  TFile& destination = work.File();
  result.PlainSize = source->Size();
  destination.Write(EncryptedSignature, SignatureSize);
  destination.Write(checkBlock, 16);

  ShowPhase(ui, u"Krypterar...", u"Encrypting...");
  result.StartTick = SystemTickCount();
  // Every body the encryption writes is well formed.
  static_cast<void>(RunEngine(ui, key, *source, destination, true, 0));
  result.EndTick = SystemTickCount();
  ClearLines(ui);
  if (flush) destination.Flush();
  work.Close();
  source->Close();
  return result;
}

// The tool's order, with the plain file's digest made on the other core from the
// start: the body, then the body checked against the plain file, then the check
// block in its place once the digest is known. The digest's read and the check's
// read must have seen the same bytes (their fingerprints agree): a plain file that
// changed in between would leave a check block that does not fit the body.
TWriteResult WriteAndCheckInOverlap(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                    const TCommandKey& key, TWorkFile& work,
                                    TBackgroundFileDigest& plainDigest, bool& verified) {
  const uint8_t notYetKnown[16] = {};
  const TWriteResult result = WriteHeaderAndBody(ui, fs, request, key, work, notYetKnown, false);

  ShowPhase(ui, u"Kontrollerar...", u"Verifying...");
  uint64_t compared = 0, digested = 0;
  const bool bodyMatches =
      EncryptedBodyDecryptsTo(ui, fs, work.Name(), key, request.FileName, compared);
  uint8_t digest[16];
  plainDigest.Result(digest, digested);
  verified = bodyMatches && compared == digested;
  if (verified) {
    uint8_t checkBlock[16];
    DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), checkBlock);
    auto file = fs.Open(work.Name(), TOpenMode::WriteExisting);
    file->Seek(CheckBlockOffset);
    file->Write(checkBlock, sizeof checkBlock);
    file->Flush();
    file->Close();
    verified = StoredCheckBlockIs(fs, work.Name(), checkBlock);
  }
  ClearLines(ui);
  return result;
}

// The window's order: the digest, then the file with its check block in place.
TWriteResult WriteEncryptedFile(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                const TCommandKey& key, TWorkFile& work) {
  ShowPhase(ui, u"Beräknar...", u"Calculating...");
  uint8_t digest[16], checkBlock[16];
  TStoppableProgress progress(ui);
  MD5File(&progress, fs, request.FileName, digest);
  ClearLines(ui);
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), checkBlock);

  return WriteHeaderAndBody(ui, fs, request, key, work, checkBlock, true);
}

// Says where the user's data is after a failed destroy-and-replace.
void ReportDestroyFailure(TCommandUi& ui, const TDestroyResult& destroy, const TText& fileName,
                          TWorkFile& work) {
  const TText& workName = work.Name();
  switch (destroy.FailedAt) {
    case TDestroyStage::NotStarted: {
      // Nothing was touched: the encrypted copy goes, so a retry is not blocked.
      const bool removed = work.Discard();
      TText text =
          destroy.Kind == TFileErrorKind::Changed
              ? PickText(u"Filen " + fileName +
                             u" ändrades eller ersattes av ett annat program medan den "
                             u"krypterades. Den har lämnats som den är och ingen "
                             u"krypterad fil har sparats.",
                         u"The file " + fileName +
                             u" was changed or replaced by another program while it "
                             u"was being encrypted. It was left as it is and no "
                             u"encrypted file was kept.")
              : destroy.Problem + PickText(
                                      u" Originalfilen kunde inte skrivas över. Den är "
                                      u"oförändrad och ingen krypterad fil har sparats.",
                                      u" The original file could not be overwritten. It is "
                                      u"unchanged and no encrypted file was kept.");
      if (!removed)
        text += PickText(u" Den krypterade temporära filen kunde inte tas bort: ",
                         u" The encrypted temporary file could not be removed: ") +
                workName;
      ui.ErrorBox(text, destroy.Detail);
      break;
    }
    case TDestroyStage::Overwriting:
      ui.ErrorBox(PickText(u"Originalfilen kunde inte förstöras helt: " + fileName +
                               u". Den krypterade filen finns kvar som " + workName + u".",
                           u"The original file could not be destroyed completely: " + fileName +
                               u". The encrypted file is kept as " + workName + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Renaming:
      ui.ErrorBox(
          destroy.Kind == TFileErrorKind::Changed
              ? PickText(u"Ett annat program ändrade eller ersatte " + fileName +
                             u" medan originalet förstördes; det som finns där nu har lämnats "
                             u"som det är. Det tidigare innehållet finns krypterat som " +
                             workName + u".",
                         u"Another program changed or replaced " + fileName +
                             u" while the original was being destroyed; what is there now was "
                             u"left as it is. The earlier content is kept encrypted as " +
                             workName + u".")
              : PickText(u"Originalfilen kunde inte förstöras helt: " + fileName +
                             u". Den krypterade filen finns kvar som " + workName + u".",
                         u"The original file could not be destroyed completely: " + fileName +
                             u". The encrypted file is kept as " + workName + u"."),
          destroy.Detail);
      break;
    case TDestroyStage::Deleting:
      ui.ErrorBox(PickText(u"Filen är krypterad, men den överskrivna originalfilen kunde inte "
                           u"tas bort. Den finns kvar som " +
                               destroy.RandomName + u".",
                           u"The file is encrypted, but the overwritten original could not be "
                           u"deleted. It remains as " +
                               destroy.RandomName + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Replacing:
      ui.ErrorBox(PickText(u"Originalfilen är förstörd, men den krypterade filen kunde inte "
                           u"flyttas till dess namn. Den krypterade filen finns som " +
                               workName + u".",
                           u"The original file was destroyed, but the encrypted file could not "
                           u"be moved to its name. The encrypted file is " +
                               workName + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Done: break;
  }
}

}  // namespace

TCommandOutcome EncryptCommand(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request) {
  TCommandOutcome refused;
  if (RefuseInvalidRequest(ui, fs, request, TCommandKind::Encrypt, refused)) return refused;
  if (!ui.Confirm(u"")) return TCommandOutcome::Cancelled;

  ui.EnterBusyState();
  const bool inPlace = request.OutputName.empty();
  TWorkFile work(fs, WorkFileName(request), TWorkContent::Encrypted);
  TCommandOutcome outcome = TCommandOutcome::Done;
  TWriteResult written;
  try {
    // The plain file is held from here to the end: whatever is read, checked
    // and destroyed is this one file. The work file is made at once, so a
    // folder that cannot be written is reported before any work.
    THeldInput input(fs, request.FileName, TOpenMode::Hold);
    work.Create();
    // The tool digests the plain file on the second core while the key is derived.
    std::optional<TBackgroundFileDigest> plainDigest;
    if (request.OverlapWork) {
      try {
        plainDigest.emplace(input, request.FileName);
      } catch (const std::system_error&) {
        // No second thread: the phases run one after the other.
      }
    }
    TCommandKey key;
    DeriveCommandKey(ui, request, key);
    StopIfRequested(ui);

    // Only a file that decrypts to content matching its check block may
    // replace anything.
    bool verified;
    if (plainDigest) {
      written = WriteAndCheckInOverlap(ui, input, request, key, work, *plainDigest, verified);
    } else {
      written = WriteEncryptedFile(ui, input, request, key, work);
      ShowPhase(ui, u"Kontrollerar...", u"Verifying...");
      verified = EncryptedFileMatches(ui, input, work.Name(), key);
      ClearLines(ui);
    }
    StopIfRequested(ui);
    if (!verified) {
      const bool removed = work.Discard();
      ui.ErrorBox(PickText(u"Den krypterade filen kunde inte kontrolleras och har tagits bort. "
                           u"Originalfilen är oförändrad.",
                           u"The encrypted file failed its verification and was removed. The "
                           u"original file is unchanged.") +
                      (removed ? TText() : u" " + work.Name()),
                  "");
      outcome = TCommandOutcome::Failed;
    } else if (!inPlace) {
      fs.Move(work.Name(), request.OutputName, false);
      work.Keep();
      FlushFolderOrWarn(ui, fs, request.OutputName);
    } else if (ui.Confirm(PickText(
                   u"Filen är nu krypterad till en temporär fil. Vill du fullfölja krypteringen "
                   u"och förstöra originalfilen och ersätta den med den krypterade temporära "
                   u"filen?",
                   u"The file is now encrypted to a temporary file. Would you like to complete "
                   u"the encryption and destroy the original file and replace it with the "
                   u"encrypted temporary file?"))) {
      // From here the steps run to their end: a stop asked for meanwhile waits.
      const TDestroyResult destroy = DestroyAndReplace(ui, fs, input, work);
      if (destroy.FailedAt != TDestroyStage::Done) {
        ReportDestroyFailure(ui, destroy, request.FileName, work);
        outcome = TCommandOutcome::Failed;
      }
      if (destroy.FailedAt == TDestroyStage::Done || destroy.FailedAt == TDestroyStage::Deleting)
        FlushFolderOrWarn(ui, fs, request.FileName);
    } else {
      outcome = TCommandOutcome::Cancelled;
      RemoveWorkFile(ui, work);
    }
  } catch (const std::exception& error) {
    // Destroying reports its own failures, so the original is intact here.
    outcome = ReportFailureAndCleanUp(ui, work, error, u"Filen är oförändrad.",
                                      u"The file is unchanged.");
  }

  ClearLines(ui);
  ui.RestoreCursor();
  if (outcome == TCommandOutcome::Done)
    ShowSpeedReport(ui, written.PlainSize, written.StartTick, written.EndTick,
                    TCommandKind::Encrypt);
  ui.LeaveBusyState();
  return outcome;
}
