/*
 * Turns an encrypted file back into a plain one, or only tests whether a password fits it. Both
 * commands validate the request, enter the busy state, derive the key, work inside a try block and
 * leave the busy state again at the end. Decryption writes to a separate work file; the digest of
 * that result, combined with the key, must give the check block stored in the header before the
 * work file is moved to its final name. Content that does not match ends as Rejected, an error as
 * Failed.
 */
#include <optional>

#include "app/CommandSteps.h"
#include "app/Commands.h"
#include "crypto/BackgroundDigest.h"
#include "crypto/CheckBlock.h"
#include "crypto/FileDigest.h"
#include "crypto/FileFormat.h"
#include "util/Language.h"
#include "util/TeeStreams.h"

namespace {

const char16_t kWrongPasswordSv[] =
    u"Ett fel uppstod. Antingen har fel lösenord använts eller så är filen skadad. Kontrollera "
    u"även att samma algoritm och styrka användes vid kryptering.";
const char16_t kWrongPasswordEn[] =
    u"An error occurred. Either the password is wrong or the file is damaged. Also make sure "
    u"that the same algorithm and stength were used at encryption.";

struct TDecryptResult {
  int64_t EncryptedSize = 0;
  uint32_t StartTick = 0, EndTick = 0;
  bool Matches = false;
};

// Decrypts into `workName`, puts it on the disk, and checks the digest of what
// is on the disk against the stored check block. With OverlapWork the digest is
// made on a second core from the bytes as they are written.
TDecryptResult WriteDecryptedFile(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                                  const TCommandKey& key, const TText& workName, bool& created) {
  TDecryptResult result;
  uint8_t stored[16] = {}, digest[16];
  {
    auto source = fs.Open(request.FileName, TOpenMode::Read);
    auto destination = fs.Open(workName, TOpenMode::CreateNew);
    // Set only once CreateNew has succeeded: if that open throws, it stays false and the caller's
    // cleanup can tell that a file of this name is not ours.
    created = true;
    result.EncryptedSize = source->Size();
    source->Seek(CheckBlockOffset);
    // A file too short to hold its check block cannot match; the engine then
    // has nothing to decrypt and the comparison below fails.
    const bool complete = source->Read(stored, sizeof stored) == sizeof stored;

    // Declared after the files, with the tee last, so the tee is destroyed before the digest and
    // the destination it refers to.
    std::optional<TBackgroundMD5> digestOfResult;
    std::optional<TTeeSink> writeAndDigest;
    if (request.OverlapWork) {
      digestOfResult.emplace();
      writeAndDigest.emplace(*destination, *digestOfResult);
    }
    TByteSink& sink = writeAndDigest ? static_cast<TByteSink&>(*writeAndDigest) : *destination;

    ShowPhase(ui, u"Dekrypterar...", u"Decrypting...");
    result.StartTick = SystemTickCount();
    // The body starts after the signature and the check block, hence the offset of HeaderSize.
    if (complete) RunEngine(ui, key, *source, sink, false, HeaderSize);
    result.EndTick = SystemTickCount();
    ClearLines(ui);
    destination->Flush();
    destination->Close();
    source->Close();
    // Matches is still false here, so a file that is too short ends as Rejected and its empty work
    // file is removed.
    if (!complete) return result;
    if (digestOfResult) digestOfResult->Final(digest);
  }

  // Without the overlap the digest comes from reading the work file back, which is why the block
  // above flushes and closes it first.
  if (!request.OverlapWork) {
    ShowPhase(ui, u"Beräknar...", u"Calculating...");
    MD5File(ui.Progress(), fs, workName, digest);
    ClearLines(ui);
  }
  uint8_t computed[16];
  // The key enters the check block together with the digest, so a wrong password shows up as a
  // mismatch just as a damaged body does.
  DeriveCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), computed);
  result.Matches = CheckBlockText(computed) == CheckBlockText(stored);
  return result;
}

}  // namespace

TCommandOutcome DecryptCommand(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request) {
  if (RefuseInvalidRequest(ui, fs, request, TCommandKind::Decrypt)) return TCommandOutcome::Refused;
  if (!ui.Confirm(u"")) return TCommandOutcome::Cancelled;

  ui.EnterBusyState();
  TCommandKey key;
  DeriveCommandKey(ui, request, key);

  const TText workName = WorkFileName(request);
  TCommandOutcome outcome = TCommandOutcome::Done;
  TDecryptResult decrypted;
  bool created = false;
  try {
    decrypted = WriteDecryptedFile(ui, fs, request, key, workName, created);
    if (!decrypted.Matches) {
      ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
      outcome = TCommandOutcome::Rejected;
      RemoveWorkFile(ui, fs, workName);
    } else {
      // One step replaces the encrypted file by the verified result, or, with
      // an output name, puts the result beside it.
      const bool inPlace = request.OutputName.empty();
      // A failed move has its own handler: left to the outer one it would go through the failure
      // cleanup, although the work file holds the verified result that the message names.
      try {
        fs.Move(workName, ResultName(request), inPlace);
      } catch (const TFileError& error) {
        ui.ErrorBox(PickText(u"Filen är dekrypterad till " + workName +
                                 u", men den kunde inte flyttas till " + ResultName(request) +
                                 u". Den krypterade filen är oförändrad.",
                             u"The file was decrypted to " + workName +
                                 u", but it could not be moved to " + ResultName(request) +
                                 u". The encrypted file is unchanged."),
                    error.what());
        outcome = TCommandOutcome::Failed;
      }
    }
  } catch (const std::exception& error) {
    // The encrypted file is untouched.
    ReportFailureAndCleanUp(ui, fs, created, workName, error);
    outcome = TCommandOutcome::Failed;
  }

  ClearLines(ui);
  ui.RestoreCursor();
  // The report counts the body alone, so the header is taken off the encrypted size.
  if (outcome == TCommandOutcome::Done)
    ShowSpeedReport(ui, decrypted.EncryptedSize - HeaderSize, decrypted.StartTick,
                    decrypted.EndTick, TCommandKind::Decrypt);
  ui.LeaveBusyState();
  return outcome;
}

TCommandOutcome VerifyCommand(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request) {
  if (RefuseInvalidRequest(ui, fs, request, TCommandKind::Verify)) return TCommandOutcome::Refused;
  ui.EnterBusyState();
  TCommandKey key;
  DeriveCommandKey(ui, request, key);
  // Needs no initial value: the try block and the handler each assign it.
  TCommandOutcome outcome;
  try {
    ShowPhase(ui, u"Kontrollerar...", u"Verifying...");
    outcome = EncryptedFileMatches(ui, fs, request.FileName, key) ? TCommandOutcome::Done
                                                                   : TCommandOutcome::Rejected;
    if (outcome == TCommandOutcome::Rejected)
      ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
  } catch (const std::exception& error) {
    ShowGeneralError(ui, error.what());
    outcome = TCommandOutcome::Failed;
  }
  ClearLines(ui);
  ui.RestoreCursor();
  ui.LeaveBusyState();
  return outcome;
}
