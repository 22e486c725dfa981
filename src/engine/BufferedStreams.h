// Larger reads and writes, on a thread of their own, under code that works in
// small pieces: the engine and the digest keep their 4096-byte chunks (the file
// format and the progress steps depend on them), while the disk sees a few big
// calls that run beside the computation instead of between its steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>

#include "engine/BlockQueue.h"
#include "platform/FileSystem.h"

constexpr std::size_t StreamBlockSize = 256 * 1024;
constexpr std::size_t StreamBlockCount = 4;

// A source that can hand out its next bytes where they lie, without copying
// them: at most `most`, and fewer only at the end of a block it holds or of the
// source; 0 at the end. They stay valid until the next call of Read or Lend.
// The engine takes its chunks this way when its source offers it.
class TLendingSource : public TByteSource {
 public:
  virtual std::size_t Lend(const uint8_t*& data, std::size_t most) = 0;

 protected:
  // Read for a source that lends: the lent pieces copied out, up to `size`.
  std::size_t CopyLent(void* buffer, std::size_t size);
};

// Reads `source` ahead, to its end, in blocks. A read error reaches the reader
// at the point of the stream where it happened. `observer` is given each block
// on the reading thread before the reader gets it, so that a second pass over
// the bytes runs beside the reader's (what it throws reaches the reader as a
// read error would).
class TReadAheadSource : public TLendingSource {
 public:
  explicit TReadAheadSource(TByteSource& source, std::size_t blockSize = StreamBlockSize,
                            std::size_t blockCount = StreamBlockCount,
                            TByteSink* observer = nullptr);
  ~TReadAheadSource() override;
  TReadAheadSource(const TReadAheadSource&) = delete;
  TReadAheadSource& operator=(const TReadAheadSource&) = delete;

  std::size_t Read(void* buffer, std::size_t size) override;
  std::size_t Lend(const uint8_t*& data, std::size_t most) override;
  // The size when the reader was made: the source is busy on the other thread.
  int64_t Size() override { return size_; }
  // Where the reader stands, not how far ahead the thread has read.
  int64_t Position() override { return position_; }

 private:
  void ReadBlocks();

  TByteSource& source_;
  TByteSink* const observer_;
  int64_t size_, position_;
  TBlockQueue queue_;
  // Takes the front block once the one at hand is used up; false at the end.
  bool NextBlock();

  const uint8_t* block_ = nullptr;
  std::size_t blockSize_ = 0, used_ = 0;
  bool ended_ = false;
  std::exception_ptr error_;  // set by the thread before it closes the queue
  std::thread thread_;
};

// Passes writes on to `sink` in blocks, from a thread of its own. Flush must be
// called once everything is written: it waits for the last block. A failed
// write (a full disk) comes out of the next Write or Flush, and of every one
// after it; nothing more reaches the sink then. What was not flushed when the
// object goes away, on an error path, is dropped and wiped.
class TWriteBehindSink : public TByteSink {
 public:
  explicit TWriteBehindSink(TByteSink& sink, std::size_t blockSize = StreamBlockSize,
                            std::size_t blockCount = StreamBlockCount);
  ~TWriteBehindSink() override;
  TWriteBehindSink(const TWriteBehindSink&) = delete;
  TWriteBehindSink& operator=(const TWriteBehindSink&) = delete;

  void Write(const void* data, std::size_t size) override;
  // Room for exactly `size` bytes in the block at hand, for a writer that makes
  // its bytes in place; null when they would not fit in one piece (Write them
  // then). Filled hands them on.
  uint8_t* Room(std::size_t size);
  void Filled(std::size_t size);
  void Flush();

 private:
  void WriteBlocks();
  void HandOver();
  void ThrowIfFailed();

  TByteSink& sink_;
  TBlockQueue queue_;
  uint8_t* block_ = nullptr;
  std::size_t fill_ = 0;
  std::exception_ptr error_;  // set by the thread before it stops the queue
  std::thread thread_;
};
