#include "commands/CommandBodies.h"
#include "commands/CommandChecks.h"
#include "commands/CommandJob.h"
#include "commands/CommandKey.h"
#include "commands/CommandProgress.h"
#include "commands/CommandReports.h"
#include "commands/Commands.h"
#include "commands/FindSetting.h"
#include "commands/HeldInput.h"
#include "commands/Verification.h"
#include "commands/WorkFile.h"
#include "engine/BackgroundDigest.h"
#include "engine/EncryptedHeader.h"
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

// Decrypts the held file into the work file, puts it on the disk, and checks
// the digest of what was written against the stored check block. The digest is
// made on a second core from the bytes as they are written, and its phase only
// waits for the last of them. True when they agree.
bool WriteDecryptedFile(TCommandUi& ui, TCommandJob& job, const TCommandKey& key,
                        TCommandWork& done) {
  uint8_t digest[MD5DigestSize];
  const std::unique_ptr<TFile> source = job.Input().Reader();
  TFile& destination = job.Work().File();
  done.Bytes = source->Size() - HeaderSize;
  // A file too short to hold its check block cannot match; the engine then
  // has nothing to decrypt.
  const TStoredCheckBlock stored = ReadCheckBlock(*source);
  {
    TBackgroundMD5 digestOfResult;
    TTeeSink writeAndDigest(destination, digestOfResult);
    ui.ShowPhase(TCommandPhase::Decrypting);
    done.StartTick = SystemTickCount();
    bool wellFormed = false;
    if (stored.Complete)
      wellFormed = RunEngine(ui, key, TDirection::Decrypt, *source, writeAndDigest, HeaderSize);
    done.EndTick = SystemTickCount();
    ClearLines(ui);
    destination.Flush();
    if (!stored.Complete || !wellFormed) return false;
    // The digest is at most a few blocks behind the cipher.
    ui.ShowPhase(TCommandPhase::Calculating);
    digestOfResult.Final(digest);
    ClearLines(ui);
  }
  uint8_t computed[CheckBlockSize];
  DeriveCommandCheckBlock(digest, key, computed);
  return stored.Agrees(computed);
}

// A held file that another program wrote to meanwhile was not read as it is
// now: its check says nothing about the password.
void ThrowIfWrittenMeanwhile(TCommandJob& job) {
  if (job.Input().WrittenSinceStart())
    throw TFileError(TFileErrorKind::Changed, 0, job.InputName(),
                     "the file was written to by another program while it was decrypted");
}

}  // namespace

void DecryptWork(TCommandUi& ui, TCommandJob& job, TCommandWork& done) {
  const TCommandRequest& request = job.Request();
  // The encrypted file is held from here to the end, so the file replaced is
  // the one that was checked and decrypted. In place it is held with the
  // right to remove it: a file another program has open is reported now,
  // before the work, not after it.
  job.HoldInput(job.InPlace() ? TOpenMode::HoldToRemove : TOpenMode::Hold);
  if (BodySizeRulesOutRequest(request, job.Input().SizeAtStart())) {
    // Bytes added to or cut from the body: no key can make this file whole.
    ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
    done.Outcome = TCommandOutcome::Rejected;
    return;
  }
  job.CreateWorkFile();
  bool matches = false;
  const TDecryptAttempt attempt = [&](const TCommandKey& key) {
    matches = WriteDecryptedFile(ui, job, key, done);
    StopIfRequested(ui);
    ThrowIfWrittenMeanwhile(job);
    return matches;
  };
  if (request.FindSetting) {
    (void)DecryptFindingSetting(ui, job, attempt);
  } else {
    TCommandKey key;
    DeriveCommandKey(ui, request, key);
    StopIfRequested(ui);
    if (!HasImpossibleBodySize(job.Input().SizeAtStart(), *key.Item)) (void)attempt(key);
    if (!matches && request.OfferOtherSettings &&
        OfferOtherSetting(ui, job, key, attempt) == TCommandOutcome::Cancelled) {
      done.Outcome = TCommandOutcome::Cancelled;
      return;
    }
  }
  if (!matches) {
    ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
    done.Outcome = TCommandOutcome::Rejected;
    RemoveWorkFile(ui, job.Work());
    return;
  }
  // The plain text becomes no more readable than the encrypted file was,
  // and only then takes a name of the user's.
  TWorkFile& work = job.Work();
  done.ProtectionLost = work.File().CopyProtectionFrom(job.Input().File());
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
  if (ReportResultFolderMoved(ui, job)) done.Outcome = TCommandOutcome::Failed;
}

void VerifyWork(TCommandUi& ui, TCommandJob& job, TCommandWork& done) {
  const TCommandRequest& request = job.Request();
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
  done.Outcome = matches ? TCommandOutcome::Done : TCommandOutcome::Rejected;
  if (!matches) ui.ErrorBox(PickText(kWrongPasswordSv, kWrongPasswordEn), "");
}
