#include <optional>

#include "commands/CommandCheckBlock.h"
#include "commands/CommandChecks.h"
#include "commands/CommandJob.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "commands/DestroyOriginal.h"
#include "commands/FindSetting.h"
#include "commands/HeldInput.h"
#include "commands/WorkFile.h"
#include "engine/BackgroundDigest.h"
#include "engine/FileDigest.h"
#include "engine/FileFormat.h"
#include "engine/TeeStreams.h"
#include "platform/Language.h"

namespace {

const char16_t kWrongPasswordSv[] =
    u"Ett fel uppstod. Antingen har fel lösenord använts eller så är filen skadad. Kontrollera "
    u"även att samma algoritm och styrka användes vid kryptering.";
const char16_t kWrongPasswordEn[] =
    u"An error occurred. Either the password is wrong or the file is damaged. Also make sure "
    u"that the same algorithm and strength were used at encryption.";

struct TDecryptResult {
  int64_t EncryptedSize = 0;
  uint32_t StartTick = 0, EndTick = 0;
  bool Matches = false;
};

// Decrypts the held file into the work file, puts it on the disk, and checks the
// digest of what is on the disk against the stored check block. With
// OverlapWork the digest is made on a second core from the bytes as they are
// written, and its phase only waits for the last of them.
TDecryptResult WriteDecryptedFile(TCommandUi& ui, TCommandJob& job, const TCommandKey& key) {
  TDecryptResult result;
  uint8_t stored[16] = {}, digest[16];
  const std::unique_ptr<TFile> source = job.Input().Reader();
  {
    TFile& destination = job.Work().File();
    result.EncryptedSize = source->Size();
    source->Seek(CheckBlockOffset);
    // A file too short to hold its check block cannot match; the engine then
    // has nothing to decrypt and the comparison below fails.
    const bool complete = source->Read(stored, sizeof stored) == sizeof stored;

    std::optional<TBackgroundMD5> digestOfResult;
    std::optional<TTeeSink> writeAndDigest;
    if (job.Request().OverlapWork) {
      digestOfResult.emplace();
      writeAndDigest.emplace(destination, *digestOfResult);
    }
    TByteSink& sink = writeAndDigest ? static_cast<TByteSink&>(*writeAndDigest) : destination;

    ui.ShowPhase(TCommandPhase::Decrypting);
    result.StartTick = SystemTickCount();
    bool wellFormed = false;
    if (complete) wellFormed = RunEngine(ui, key, TDirection::Decrypt, *source, sink, HeaderSize);
    result.EndTick = SystemTickCount();
    ClearLines(ui);
    destination.Flush();
    if (!complete || !wellFormed) return result;
    if (digestOfResult) {
      // The digest is at most a few blocks behind the cipher.
      ui.ShowPhase(TCommandPhase::Calculating);
      digestOfResult->Final(digest);
      ClearLines(ui);
    }
  }

  if (!job.Request().OverlapWork) {
    ui.ShowPhase(TCommandPhase::Calculating);
    TStoppableProgress progress(ui);
    const std::unique_ptr<TFile> written = job.Work().Reader();
    MD5OfOpenFile(&progress, *written, job.WorkName(), digest);
    ClearLines(ui);
  }
  uint8_t computed[16];
  DeriveCommandCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), computed);
  result.Matches = CheckBlockText(computed) == CheckBlockText(stored);
  return result;
}

// A held file that another program wrote to meanwhile was not read as it is
// now: its check says nothing about the password.
void ThrowIfWrittenMeanwhile(TCommandJob& job) {
  if (job.Input().WrittenSinceStart())
    throw TFileError(TFileErrorKind::Changed, 0, job.InputName(),
                     "the file was written to by another program while it was decrypted");
}

}  // namespace

TCommandOutcome DecryptCommand(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request) {
  TCommandJob job(fs, request, TWorkContent::PlainText);
  TCommandOutcome refused;
  if (RefuseInvalidRequest(ui, job, TCommandKind::Decrypt, refused)) return refused;
  if (!ui.Confirm(TQuestion::Begin, TText())) return TCommandOutcome::Cancelled;

  ui.BeginWork();
  TWorkFile& work = job.Work();
  TCommandOutcome outcome = TCommandOutcome::Done;
  TDecryptResult decrypted;
  unsigned protectionLost = ProtectionKept;
  try {
    // The encrypted file is held from here to the end, so the file replaced is
    // the one that was checked and decrypted. In place it is held with the
    // right to remove it: a file another program has open is reported now,
    // before the work, not after it.
    job.HoldInput(job.InPlace() ? TOpenMode::HoldToRemove : TOpenMode::Hold);
    if (BodySizeRulesOutRequest(request, job.Input().SizeAtStart())) {
      // Bytes added to or cut from the body: no key can make this file whole.
      ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
      outcome = TCommandOutcome::Rejected;
    } else {
      job.CreateWorkFile();
      const TDecryptAttempt attempt = [&](const TCommandKey& key) {
        decrypted = WriteDecryptedFile(ui, job, key);
        StopIfRequested(ui);
        ThrowIfWrittenMeanwhile(job);
        return decrypted.Matches;
      };
      bool declined = false;
      if (request.FindSetting) {
        (void)DecryptFindingSetting(ui, job, attempt);
      } else {
        TCommandKey key;
        DeriveCommandKey(ui, request, key);
        StopIfRequested(ui);
        if (!HasImpossibleBodySize(job.Input().SizeAtStart(), *key.Item)) (void)attempt(key);
        if (!decrypted.Matches && request.OfferOtherSettings)
          declined = OfferOtherSetting(ui, job, key, attempt) == TCommandOutcome::Cancelled;
      }
      if (declined) {
        outcome = TCommandOutcome::Cancelled;
      } else if (!decrypted.Matches) {
        ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
        outcome = TCommandOutcome::Rejected;
        RemoveWorkFile(ui, work);
      } else {
        // The plain text becomes no more readable than the encrypted file was,
        // and only then takes a name of the user's.
        protectionLost = work.File().CopyProtectionFrom(job.Input().File());
        work.File().Flush();
        job.CheckResultFolderStillNamed();
        if (job.InPlace()) {
          // The verified result replaces the encrypted file only while that is
          // still the file that was decrypted, which the replacing call checks.
          job.Input().ReplaceWith(work.File(), job.AsideEntry());
          work.Keep();
        } else {
          work.MoveInto(job.ResultEntry());
        }
        FlushFolderOrWarn(ui, job.ResultFolder(), job.ResultName());
        if (ReportResultFolderMoved(ui, job)) outcome = TCommandOutcome::Failed;
      }
    }
  } catch (const std::exception& error) {
    // The encrypted file is untouched; the decrypted work file is overwritten
    // and removed.
    outcome = ReportFailureAndCleanUp(ui, work, error, u"Den krypterade filen är oförändrad.",
                                      u"The encrypted file is unchanged.");
  }

  ClearLines(ui);
  ui.WorkEnded();
  if (outcome == TCommandOutcome::Done)
    ShowSpeedReport(ui, decrypted.EncryptedSize - HeaderSize, decrypted.StartTick,
                    decrypted.EndTick, TCommandKind::Decrypt,
                    ProtectionLossText(protectionLost, job.ResultName()));
  ui.CommandEnded();
  return outcome;
}

TCommandOutcome VerifyCommand(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request) {
  TCommandJob job(fs, request, TWorkContent::Encrypted);
  TCommandOutcome refused;
  if (RefuseInvalidRequest(ui, job, TCommandKind::Verify, refused)) return refused;
  ui.BeginWork();
  TCommandOutcome outcome;
  try {
    job.HoldInput(TOpenMode::Hold);
    bool matches;
    if (request.FindSetting) {
      matches = VerifyFindingSetting(ui, job) != nullptr;
    } else {
      TCommandKey key;
      DeriveCommandKey(ui, request, key);
      StopIfRequested(ui);
      ui.ShowPhase(TCommandPhase::Verifying);
      const std::unique_ptr<TFile> reader = job.Input().Reader();
      matches = EncryptedFileMatches(ui, *reader, key);
    }
    if (!matches) ThrowIfWrittenMeanwhile(job);
    outcome = matches ? TCommandOutcome::Done : TCommandOutcome::Rejected;
    if (outcome == TCommandOutcome::Rejected)
      ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
  } catch (const std::exception& error) {
    TWorkFile nothingWritten(TText(), TText(), TWorkContent::Encrypted);
    outcome = ReportFailureAndCleanUp(ui, nothingWritten, error, u"Filen är oförändrad.",
                                      u"The file is unchanged.");
  }
  ClearLines(ui);
  ui.WorkEnded();
  ui.CommandEnded();
  return outcome;
}
