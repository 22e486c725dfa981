#include <optional>

#include "base/ShownName.h"
#include "commands/BackgroundCheckBlock.h"
#include "commands/CommandBodies.h"
#include "commands/CommandJob.h"
#include "commands/CommandKey.h"
#include "commands/CommandProgress.h"
#include "commands/CommandReports.h"
#include "commands/Commands.h"
#include "commands/DestroyOriginal.h"
#include "commands/HeldInput.h"
#include "commands/WorkFile.h"
#include "engine/BackgroundDigest.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileFormat.h"
#include "engine/FinalBlock.h"
#include "engine/ReadBackCheck.h"
#include "platform/Language.h"
#include "platform/SystemFacts.h"

namespace {

// Shows the share of work running on another core, when it changed since `shown`.
void ShowShareOfOtherCore(TCommandUi& ui, int percent, int kind, int& shown) {
  if (percent == shown) return;
  shown = percent;
  if (TProgress* progress = ui.Progress()) progress->Report(percent, kind);
}

// The phases as the user has always seen them, on work that overlaps:
// "Calculating..." with the digest's share while the digest still runs on the
// other core, then "Encrypting..." with the cipher's. The cipher starts at once
// either way; until the digest is done its reports show the digest's share.
class TDigestThenCipherProgress final : public TProgress {
 public:
  TDigestThenCipherProgress(TCommandUi& ui, const TBackgroundFileDigest& digest)
      : ui_(ui), digest_(digest) {
    ui_.ShowPhase(TCommandPhase::Calculating);
    ShowDigest();
  }
  void Report(int percent, int kind) override {
    if (!cipherShown_ && digest_.Done()) ShowCipher();
    if (cipherShown_)
      Show(percent, kind);
    else
      ShowDigest();
  }
  // After the cipher: the digest's phase runs to its end, and the cipher's
  // phase shows that it is done too.
  void Finish() {
    WaitServingUi(ui_, TWaitKind::Stoppable, [this] {
      ShowDigest();
      return digest_.Done();
    });
    if (!cipherShown_) {
      ShowCipher();
      Show(100, ProgressEncrypt);
    }
  }

 private:
  void ShowDigest() { ShowShareOfOtherCore(ui_, digest_.Percent(), ProgressDigest, digestShown_); }
  void ShowCipher() {
    ClearLines(ui_);
    ui_.ShowPhase(TCommandPhase::Encrypting);
    cipherShown_ = true;
  }
  void Show(int percent, int kind) {
    if (TProgress* progress = ui_.Progress()) progress->Report(percent, kind);
  }

  TCommandUi& ui_;
  const TBackgroundFileDigest& digest_;
  int digestShown_ = -1;
  bool cipherShown_ = false;
};

// "Verifying..." while the read-back check of the body finishes, with its share.
bool FinishReadBack(TCommandUi& ui, TReadBackCheck& readBack, uint64_t& fingerprint) {
  int shown = -1;
  WaitServingUi(ui, TWaitKind::Stoppable, [&] {
    ShowShareOfOtherCore(ui, readBack.Percent(), ProgressDecrypt, shown);
    return readBack.Done();
  });
  return readBack.Result(fingerprint);
}

// Every core at work: the plain file's digest is made on another core from the
// start, and its check block as soon as it is known, while the body is written
// and read back as it is written. The body, decrypted, must give the bytes the
// digest saw (their fingerprints agree): a plain file that changed between the
// two reads would leave a check block that does not fit the body. The check
// block then takes its place in the header. True when the file is verified.
bool WriteAndCheck(TCommandUi& ui, TCommandJob& job, const TCommandKey& key,
                   TBackgroundFileDigest& plainDigest, TCommandWork& done) {
  TBackgroundCheckBlock checkBlock(plainDigest, key);
  TFile& work = job.Work().File();
  {
    // The cipher takes the digest's blocks where it can, so that the plain
    // file is read once; the rest it reads through a reader of its own.
    const std::unique_ptr<TFile> own = job.Input().Reader();
    const std::unique_ptr<TByteSource> source = plainDigest.Follower(*own);
    done.Bytes = source->Size();
    const uint8_t notYetKnown[CheckBlockSize] = {};
    WriteHeader(work, notYetKnown);
    TReadBackCheck readBack(
        key, work, job.Work().Reader(), HeaderSize,
        EncryptedFileSize(done.Bytes, CipherBlockSize(key.Cipher)) - HeaderSize);
    uint64_t decrypted = 0;
    {
      TDigestThenCipherProgress phases(ui, plainDigest);
      done.StartTick = SystemTickCount();
      // Every body the encryption writes is well formed.
      static_cast<void>(RunEngine(ui, key, TDirection::Encrypt, *source, readBack, 0, &phases));
      done.EndTick = SystemTickCount();
      readBack.Close();
      own->Close();
      phases.Finish();
    }
    ClearLines(ui);
    StopIfRequested(ui);

    ui.ShowPhase(TCommandPhase::Verifying);
    const bool wellFormed = FinishReadBack(ui, readBack, decrypted);
    WaitServingUi(ui, TWaitKind::Stoppable, [&checkBlock] { return checkBlock.Ready(); });
    uint8_t block[CheckBlockSize];
    uint64_t digested = 0;
    checkBlock.Result(block, digested);
    if (!wellFormed || decrypted != digested) {
      ClearLines(ui);
      return false;
    }
    WriteCheckBlock(work, block);
    work.Flush();
    const std::unique_ptr<TFile> reader = job.Work().Reader();
    const bool verified = ReadCheckBlock(*reader).Agrees(block);
    ClearLines(ui);
    return verified;
  }
}

// On two processors or one, every second the digest spends reading the file
// again is taken from the cipher: the digest waits for the cipher to catch
// up, and from there the file is read once. With more, the digest runs on a
// core of its own, and waiting would only make it later.
TLeaderPace DigestPaceHere() {
  return UsableProcessors() <= 2 ? TLeaderPace::WaitsForFollower : TLeaderPace::RunsAhead;
}

// Says where the user's data is after a failed destroy-and-replace.
void ReportDestroyFailure(TCommandUi& ui, const TDestroyResult& destroy, TCommandJob& job) {
  const TText& fileName = job.InputName();
  const TText aside = ShownName(destroy.RandomName);
  const TText saved = ShownName(destroy.SavedName);
  const TText& workName = job.WorkName();
  TWorkFile& work = job.Work();
  const TText notDestroyed =
      PickText(u"Originalfilen kunde inte förstöras helt: " + fileName +
                   u". Den krypterade filen finns kvar som " + workName + u".",
               u"The original file could not be destroyed completely: " + fileName +
                   u". The encrypted file is kept as " + workName + u".");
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
    case TDestroyStage::Overwriting: ui.ErrorBox(notDestroyed, destroy.Detail); break;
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
              : notDestroyed,
          destroy.Detail);
      break;
    case TDestroyStage::Deleting:
      ui.ErrorBox(PickText(u"Filen är krypterad, men den överskrivna originalfilen kunde inte "
                           u"tas bort. Den finns kvar som " +
                               aside + u".",
                           u"The file is encrypted, but the overwritten original could not be "
                           u"deleted. It remains as " +
                               aside + u"."),
                  destroy.Detail);
      break;
    case TDestroyStage::Replacing:
      if (destroy.WorkNameTaken) {
        const TText savedSv = destroy.SavedName.empty()
                                  ? TText(u" Den krypterade filen kunde inte sparas.")
                                  : u" Den krypterade filen sparades som " + saved + u".";
        const TText savedEn = destroy.SavedName.empty()
                                  ? TText(u" The encrypted file could not be saved.")
                                  : u" The encrypted file was saved as " + saved + u".";
        ui.ErrorBox(PickText(u"Originalfilen är förstörd, men ett annat program ersatte eller "
                             u"tog bort den temporära filen " +
                                 workName + u" under tiden." + savedSv,
                             u"The original file was destroyed, but another program replaced or "
                             u"removed the temporary file " +
                                 workName + u" meanwhile." + savedEn),
                    destroy.Detail);
        break;
      }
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

// The file is encrypted, verified and in place: the result takes its name,
// or in place, once the user agrees, the original is destroyed and replaced.
void PutResultInPlace(TCommandUi& ui, TCommandJob& job,
                      std::optional<TBackgroundFileDigest>& plainDigest, TCommandWork& done) {
  TWorkFile& work = job.Work();
  if (!job.InPlace()) {
    // The result is as protected as its source before it takes its name.
    done.ProtectionLost = work.File().CopyProtectionFrom(job.Input().File());
    work.File().Flush();
    job.CheckResultFolderStillNamed();
    work.MoveInto(job.ResultEntry());
    FlushFolderOrWarn(ui, job.ResultFolder(), job.ResultName());
    if (ReportResultFolderMoved(ui, job)) done.Outcome = TCommandOutcome::Failed;
    return;
  }
  if (!ui.Confirm(TQuestion::DestroyOriginal,
                  PickText(u"Filen är nu krypterad till en temporär fil. Vill du fullfölja "
                           u"krypteringen och förstöra originalfilen och ersätta den med den "
                           u"krypterade temporära filen?",
                           u"The file is now encrypted to a temporary file. Would you like to "
                           u"complete the encryption and destroy the original file and replace "
                           u"it with the encrypted temporary file?"))) {
    done.Outcome = TCommandOutcome::Cancelled;
    RemoveWorkFile(ui, work);
    return;
  }
  // The complete encrypted file and its name are on the disk before the
  // original is touched: a power cut from here on leaves one of the two
  // whole under a name.
  done.ProtectionLost = work.File().CopyProtectionFrom(job.Input().File());
  work.File().Flush();
  job.ResultFolder().Flush();
  job.CheckResultFolderStillNamed();
  work.CheckStillNamed(job.ResultFolder());
  // The digest's reader shares the hold, whose lock the destroy replaces
  // with its own.
  plainDigest.reset();
  // From here the steps run to their end: a stop asked for meanwhile waits.
  const TDestroyResult destroy = DestroyAndReplace(ui, job);
  if (destroy.FailedAt != TDestroyStage::Done) {
    ReportDestroyFailure(ui, destroy, job);
    done.Outcome = TCommandOutcome::Failed;
  }
  if (destroy.FailedAt == TDestroyStage::Done || destroy.FailedAt == TDestroyStage::Deleting)
    FlushFolderOrWarn(ui, job.ResultFolder(), job.InputName());
  if (destroy.FailedAt == TDestroyStage::Done && ReportResultFolderMoved(ui, job))
    done.Outcome = TCommandOutcome::Failed;
}

// The encrypted copy failed its check: it goes, and the message says why.
void ReportUnverified(TCommandUi& ui, TCommandJob& job, TCommandWork& done) {
  // A file another program wrote to while it was read gives a body that
  // does not fit its digest: the cause is the other program, not the check.
  const bool writtenMeanwhile = job.Input().WrittenSinceStart();
  const bool removed = job.Work().Discard();
  const TText& name = job.InputName();
  ui.ErrorBox(
      (writtenMeanwhile
           ? PickText(u"Filen " + name +
                          u" ändrades av ett annat program medan den lästes. Den krypterade "
                          u"filen användes inte och har tagits bort; filen är som det andra "
                          u"programmet lämnade den.",
                      u"The file " + name +
                          u" was changed by another program while it was read. The "
                          u"encrypted file was not used and was removed; the file is as "
                          u"the other program left it.")
           : PickText(u"Den krypterade filen kunde inte kontrolleras och har tagits bort. "
                      u"Originalfilen är oförändrad.",
                      u"The encrypted file failed its verification and was removed. The "
                      u"original file is unchanged.")) +
          (removed ? TText() : u" " + job.WorkName()),
      "");
  done.Outcome = TCommandOutcome::Failed;
}

}  // namespace

void EncryptWork(TCommandUi& ui, TCommandJob& job, TCommandWork& done) {
  // The plain file is held from here to the end: whatever is read, checked
  // and destroyed is this one file, the one that was checked; in place with
  // the right to move it aside. The work file is made at once, so a folder
  // that cannot be written is reported before any work.
  job.HoldInput(job.InPlace() ? TOpenMode::HoldToRemove : TOpenMode::Hold);
  job.CreateWorkFile();
  // The plain file is digested on another core while the key is derived.
  std::optional<TBackgroundFileDigest> plainDigest;
  plainDigest.emplace(job.Input().Reader(), job.InputName(), DigestPaceHere());
  TCommandKey key;
  DeriveCommandKey(ui, job.Request(), key);
  StopIfRequested(ui);

  // Only a file that decrypts to content matching its check block may
  // replace anything, and only while the plain file is as it was when it was
  // checked: where the digest and the cipher shared one reading, a write by
  // another program meanwhile shows in the file's stamp, not in the check.
  const bool verified =
      WriteAndCheck(ui, job, key, *plainDigest, done) && !job.Input().WrittenSinceStart();
  StopIfRequested(ui);
  if (verified)
    PutResultInPlace(ui, job, plainDigest, done);
  else
    ReportUnverified(ui, job, done);
}
