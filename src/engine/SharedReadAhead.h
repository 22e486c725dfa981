// One reading of a file for two readers that start at different times. The
// leader (the plain file's digest) reads every byte from the start, at once;
// the follower (the cipher) can begin only once its key is known, and then
// runs faster. Behind the leader's blocks the follower reads the file itself;
// once it has caught up, the blocks it still needs wait for it, and from there
// on the file is read once for both. Memory stays at the leader's few blocks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Wipe.h"
#include "engine/BufferedStreams.h"
#include "platform/FileSystem.h"

// Whether the leader waits for a follower that is behind its blocks. Waiting
// reads the file once from where the follower catches up, at the price of the
// leader's time meanwhile: worth it where the cores are few and every read
// costs the others, not where the leader has a core of its own.
enum class TLeaderPace { RunsAhead, WaitsForFollower };

class TSharedReadAhead {
 public:
  // Reads `file` from where it stands to its end, in blocks, on a thread of
  // its own; `observer` is given each block on that thread first (what it
  // throws reaches the leader as a read error would). The file must outlive
  // the object.
  explicit TSharedReadAhead(TByteSource& file, TByteSink* observer = nullptr,
                            TLeaderPace pace = TLeaderPace::RunsAhead,
                            std::size_t blockSize = StreamBlockSize,
                            std::size_t blockCount = StreamBlockCount);
  // Stops the reading and waits for the thread.
  ~TSharedReadAhead();
  TSharedReadAhead(const TSharedReadAhead&) = delete;
  TSharedReadAhead& operator=(const TSharedReadAhead&) = delete;

  // The leader's side: every byte in order, as a TReadAheadSource gives them.
  TLendingSource& Leader() { return leader_; }
  // The follower's side, from the position the file had at the start, once:
  // `own` reads the same file (TFile::Reopen) where the leader's blocks are
  // gone. It must not outlive this object; while it exists, the leader's
  // blocks that it has reached wait for it.
  [[nodiscard]] std::unique_ptr<TByteSource> Follower(TFile& own);

  // How many bytes the follower took from the leader's blocks (for tests and
  // the benchmark: how much of the file was read once).
  int64_t SharedBytes() const;

 private:
  class TLeader;
  class TFollower;
  struct TSlot {
    int64_t Start = 0;
    std::size_t Size = 0;
  };

  void ReadBlocks();
  // The oldest block may be used again: the leader is past it and the
  // follower is either past it or behind it. Under the lock.
  bool OldestFree() const;
  uint8_t* SlotData(std::size_t slot) { return blocks_.Data() + slot * blockSize_; }

  TByteSource& file_;
  TByteSink* const observer_;
  const TLeaderPace pace_;
  const std::size_t blockSize_, blockCount_;
  const int64_t start_, size_;
  TWipedBuffer blocks_;  // wiped as far as the reading filled it
  std::vector<TSlot> slots_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t oldest_ = 0, filled_ = 0;  // filled_ slots from oldest_ on hold bytes
  std::size_t leaderSlots_ = 0;          // of those, how many the leader is done with
  int64_t frontier_;                     // the end of the bytes read so far
  bool ended_ = false, stopped_ = false;
  std::exception_ptr error_;
  bool following_ = false;
  int64_t followerAt_ = 0;
  int64_t shared_ = 0;

  std::unique_ptr<TLeader> leaderImpl_;
  TLendingSource& leader_;
  std::thread thread_;  // last: started once everything above is there
};
