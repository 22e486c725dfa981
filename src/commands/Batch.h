// Many files with one password: the same command for each file, one key for
// all of them, two files at a time so that both cores are busy with the work
// each file still costs of its own (its check block, and when encrypting its
// first block). Each file keeps every promise of its own command; one file's
// failure never touches another.
#pragma once

#include <cstddef>
#include <vector>

#include "commands/CommandSteps.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "platform/FileSystem.h"

// The front end's side of a batch. BeginFile and EndFile are called from the
// batch's threads, never two at once; the ui BeginFile returns serves that one
// file until its EndFile, on that file's thread.
class TBatchUi {
 public:
  virtual ~TBatchUi() = default;
  // Answers the file's questions (the front end asked once for the batch),
  // keeps its messages and shows its progress.
  virtual TCommandUi& BeginFile(std::size_t index) = 0;
  virtual void EndFile(std::size_t index, TCommandOutcome outcome) = 0;
  // No further file is begun once this is true.
  virtual bool StopRequested() = 0;
};

// Why files were not started.
enum class TBatchEnd {
  Finished,        // every file was begun
  Stopped,         // the user asked to stop
  FirstRejected,   // the first file of a decrypt or verify that was checked did
                   // not open with this password and setting: the later ones
                   // were left untouched
  OutOfOpenFiles,  // a file call found no more open files to be had
                   // (RanOutOfOpenFiles): every later file would meet the same
};

struct TBatchResult {
  std::vector<TCommandOutcome> Outcomes;  // one per request, in their order
  TBatchEnd End = TBatchEnd::Finished;
  int KeyDerivations = 0;
};

// Runs `kind` (Encrypt, Decrypt or Verify) for each request; every request has
// the same password and setting. A decrypt or verify runs its files one at a
// time until one has been checked against its check block: when that one does
// not open, the password or setting is wrong and no later file is read. Then
// `parallel` files run at once (at least one).
// The requests get the batch's key while it runs.
[[nodiscard]] TBatchResult RunBatch(TCommandKind kind, std::vector<TCommandRequest>& requests,
                                    TBatchUi& ui, TFileSystem& fs, unsigned parallel = 2);
