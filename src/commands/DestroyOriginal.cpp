#include "commands/DestroyOriginal.h"

#include <vector>

#include "commands/FileProblemText.h"
#include "platform/Language.h"
#include "platform/ProcessRandom.h"
#include "platform/Toolz.h"

namespace {

constexpr int OverwriteBufferSize = 4096;

// One pass over the whole file with the same random 4096-byte buffer, over the
// length the file had when the command read it (it has not changed since).
void OverwritePass(TCommandUi& ui, TFile& file, int64_t size) {
  SeedProcessRandom();
  std::vector<uint8_t> buffer(OverwriteBufferSize);
  for (auto& byte : buffer) byte = uint8_t(RandomBetween(0, 255));
  ShuffleBytes(buffer.data(), OverwriteBufferSize - 1);

  file.Seek(0);
  int64_t position = 0;
  int64_t lastPercent = 0;
  TPercentTracker tracker(100, size);
  do {
    const int64_t remaining = size - position;
    const int64_t count = remaining < OverwriteBufferSize ? remaining : OverwriteBufferSize;
    file.Write(buffer.data(), std::size_t(count));
    position += count;
    const int64_t percent = tracker.At(position);
    if (percent != lastPercent) {
      lastPercent = percent;
      if (TProgress* progress = ui.Progress()) progress->Report(int(percent), ProgressOverwrite);
    }
  } while (position < size);
  file.Flush();
}

}  // namespace

TDestroyResult DestroyAndReplace(TCommandUi& ui, TCommandJob& job) {
  TDestroyResult result;
  ui.ShowPhase(TCommandPhase::Destroying);

  THeldInput& original = job.Input();
  TDestroyStage stage = TDestroyStage::NotStarted;
  try {
    // Writing and removing need more rights than reading did. Another
    // program's change since the first read stops everything here, while the
    // file is still whole.
    original.Reacquire(TOpenMode::HoldToDestroy);
    stage = TDestroyStage::Overwriting;
    OverwritePass(ui, original.File(), original.SizeAtStart());
    stage = TDestroyStage::Renaming;
    // Elsewhere than on Windows nothing keeps another program from writing
    // meanwhile; what it added must not go with the original.
    if (original.File().Stamp().Size != original.SizeAtStart())
      throw TFileError(TFileErrorKind::Changed, 0, original.Name(),
                       "the file grew while it was overwritten");
    const TText aside = job.AsideEntry();
    result.RandomName = job.InputFolderName(aside);
    original.File().MoveTo(aside);
    // A failed delete leaves only overwritten bytes behind: the encrypted file
    // still goes into place, and the leftover is reported.
    bool deleted = true;
    try {
      original.DeleteAndClose();
    } catch (const TFileError& error) {
      deleted = false;
      result.Kind = error.Kind;
      result.Detail = error.what();
      try {
        original.Release();
      } catch (const TFileError&) {
        // The overwritten leftover is reported either way.
      }
    }
    stage = TDestroyStage::Replacing;
    try {
      job.Work().MoveInto(job.InputEntry());
    } catch (const TFileError& error) {
      // The original is gone: the encrypted file must stay reachable.
      if (error.Kind == TFileErrorKind::Changed) {
        result.WorkNameTaken = true;
        const TText entry = job.FreeEntryBesideResult(u"-saved-?.TMP");
        try {
          job.Work().SaveCopyAs(job.ResultFolder(), entry);
          result.SavedName = job.ResultFolderName(entry);
        } catch (const TFileError&) {
          // Said in the message: the copy could not be made.
        }
      }
      throw;
    }
    stage = deleted ? TDestroyStage::Done : TDestroyStage::Deleting;
  } catch (const TFileError& error) {
    result.Kind = error.Kind;
    result.Problem = FileProblemText(error);
    result.Detail = error.what();
  }
  result.FailedAt = stage;
  return result;
}
