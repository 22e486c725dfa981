/*
 * Moves the slow side of a stream to a worker thread, with a TBlockQueue between it and the
 * caller. Reading ahead, the worker is the producer and Read the consumer; writing behind, the
 * roles are swapped. An exception in the worker is kept in error_ before the queue is closed or
 * stopped, so the caller, who looks at it only after the queue has reported the end, can rethrow
 * it on its own thread.
 */
#include "engine/BufferedStreams.h"

#include <algorithm>
#include <cstring>

TReadAheadSource::TReadAheadSource(TByteSource& source, std::size_t blockSize,
                                   std::size_t blockCount)
    : source_(source),
      size_(source.Size()),
      position_(source.Position()),
      queue_(blockSize, blockCount),
      thread_(&TReadAheadSource::ReadBlocks, this) {}

TReadAheadSource::~TReadAheadSource() {
  // Wakes a worker waiting for a free block; one that is still filling a block finishes it first,
  // so source_ must outlive this object.
  queue_.Stop();
  thread_.join();
}

// Fills each block as far as the source goes; a block that is not full is the
// last, as a source returns fewer bytes only at its end. The bytes read before
// an error are passed on before it.
void TReadAheadSource::ReadBlocks() {
  for (;;) {
    uint8_t* block = queue_.NextFree();
    if (!block) break;
    std::size_t got = 0;
    try {
      while (got < queue_.BlockSize()) {
        const std::size_t n = source_.Read(block + got, queue_.BlockSize() - got);
        if (n == 0) break;
        got += n;
      }
    } catch (...) {
      error_ = std::current_exception();
    }
    if (got > 0) queue_.Push(got);
    if (error_ || got < queue_.BlockSize()) break;
  }
  queue_.Close();
}

std::size_t TReadAheadSource::Read(void* buffer, std::size_t size) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size && !ended_) {
    if (!block_) {
      if (!queue_.Front(block_, blockSize_)) {
        block_ = nullptr;
        // Bytes already in hand go out first; the error comes with the next call.
        if (error_ && done == 0) std::rethrow_exception(error_);
        // After an error ended_ stays false, so a later call comes back here and throws it again;
        // after a normal end later calls return 0 at once.
        ended_ = !error_;
        break;
      }
      used_ = 0;
    }
    const std::size_t n = std::min(size - done, blockSize_ - used_);
    std::memcpy(out + done, block_ + used_, n);
    used_ += n;
    done += n;
    if (used_ == blockSize_) {
      queue_.Pop();
      block_ = nullptr;
    }
  }
  position_ += int64_t(done);
  return done;
}

TWriteBehindSink::TWriteBehindSink(TByteSink& sink, std::size_t blockSize, std::size_t blockCount)
    : sink_(sink), queue_(blockSize, blockCount), thread_(&TWriteBehindSink::WriteBlocks, this) {}

TWriteBehindSink::~TWriteBehindSink() {
  queue_.Stop();
  thread_.join();
}

void TWriteBehindSink::WriteBlocks() {
  const uint8_t* data;
  std::size_t size;
  while (queue_.Front(data, size)) {
    try {
      sink_.Write(data, size);
    } catch (...) {
      error_ = std::current_exception();
      queue_.Stop();
      return;
    }
    // Popping only after the write makes an empty queue mean that sink_ has taken every block,
    // which is what Flush waits for.
    queue_.Pop();
  }
}

void TWriteBehindSink::ThrowIfFailed() {
  if (error_) std::rethrow_exception(error_);
}

void TWriteBehindSink::Write(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    if (!block_) {
      block_ = queue_.NextFree();
      if (!block_) {
        ThrowIfFailed();
        return;
      }
    }
    const std::size_t n = std::min(size, queue_.BlockSize() - fill_);
    std::memcpy(block_ + fill_, bytes, n);
    fill_ += n;
    bytes += n;
    size -= n;
    // A full block goes out at once: with 256 KiB blocks the 64th write of 4096 bytes hands it
    // over, so Flush finds at most a partial one.
    if (fill_ == queue_.BlockSize()) HandOver();
  }
}

void TWriteBehindSink::HandOver() {
  queue_.Push(fill_);
  block_ = nullptr;
  fill_ = 0;
}

void TWriteBehindSink::Flush() {
  if (fill_ > 0) HandOver();
  if (!queue_.WaitEmpty()) ThrowIfFailed();
}
