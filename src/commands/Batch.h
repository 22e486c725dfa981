// Many files with one password: the same command for each file, one key for
// all of them, as many files at a time as there are processors to spare, so
// that each is busy with the work each file still costs of its own (its check
// block, and when encrypting its first block). Each file keeps every promise
// of its own command; one file's failure never touches another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"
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
  // The setting the user took for the batch when a file opened only with
  // another one than the requests' (OfferOtherSettings); null while none was.
  virtual const TCipherItem* SettingTaken() { return nullptr; }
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

// Two files of a batch that cannot both be worked on as they were named; the
// front end refuses the batch before anything is read.
enum class TBatchClashKind {
  None,
  NamedTwice,         // Second is the same file as First, however it is written
  WorkFileOfAnother,  // Second is the work file ("<name>.TMP") of First
  SameResult,         // both results would take one name (letter case as the system has it)
};
struct TBatchClash {
  TBatchClashKind Kind = TBatchClashKind::None;
  std::size_t First = 0, Second = 0;
};
// The first clash among the requests. Files are compared by what they are
// (device and inode; volume and file ID), so "a.bin", "./a.bin" and
// "sub/../a.bin" are one file, and "A.BIN" and "a.bin" two where the system
// tells them apart. A name that leads nowhere clashes with nothing: its
// command reports it.
[[nodiscard]] TBatchClash FindBatchClash(TFileSystem& fs,
                                         const std::vector<TCommandRequest>& requests);

// Runs `kind` (Encrypt, Decrypt or Verify) for each request; every request has
// the same password and setting. A decrypt or verify runs its files one at a
// time until one has been checked against its check block: when that one does
// not open, the password or setting is wrong and no later file is read (a
// file whose length no encryption gives is damaged whatever the key, and the
// next one is checked in its place). Only that first file may offer another
// setting (OfferOtherSettings); the one the user takes then serves every
// later file in place of the requests' own. Then `parallel` files run at once (at
// least one), but never two whose work files take one name: "r.doc" and
// "r.pdf" both work in "r.TMP", and the second waits for the first.
// The requests get the batch's key while it runs.
[[nodiscard]] TBatchResult RunBatch(TCommandKind kind, std::vector<TCommandRequest>& requests,
                                    TBatchUi& ui, TFileSystem& fs, unsigned parallel = 2);

// What one file in hand costs beyond the batch's own: its buffered streams and
// its read-back.
inline constexpr int64_t kBatchFileBytes = int64_t(6) << 20;

// How many files a batch runs at once: one a processor, as many as half the
// memory to spare holds at kBatchFileBytes a file (the rest is the system's and
// the other programs'), never fewer than one. Where the system cannot tell the
// memory (a negative `availableBytes`) no more than two: what any machine that
// runs the tool holds.
[[nodiscard]] unsigned FilesAtOnce(unsigned processors, int64_t availableBytes);
// FilesAtOnce for this process as the system stands now.
[[nodiscard]] unsigned FilesAtOnceHere();

// One file as a batch of one, so that one file and many take the same road
// (one key, the same check of a stop before the file begins). `ui` is the
// front end's own ui for a single file: it words the questions and shows the
// messages as they come. A batch of one runs on the calling thread.
[[nodiscard]] TCommandOutcome RunOneFile(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                                         const TCommandRequest& request);
