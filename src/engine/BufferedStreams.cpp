#include "engine/BufferedStreams.h"

#include <algorithm>
#include <cstring>

#include "base/Wipe.h"

std::size_t TLendingSource::CopyLent(void* buffer, std::size_t size) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  const uint8_t* data = nullptr;
  while (done < size) {
    const std::size_t n = Lend(data, size - done);
    if (n == 0) break;
    std::memcpy(out + done, data, n);
    done += n;
  }
  return done;
}

TReadAheadSource::TReadAheadSource(TByteSource& source, std::size_t blockSize,
                                   std::size_t blockCount, TByteSink* observer)
    : source_(source),
      observer_(observer),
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
      if (observer_ != nullptr && got > 0) observer_->Write(block, got);
    } catch (...) {
      error_ = std::current_exception();
    }
    if (got > 0) queue_.Push(got);
    if (error_ || got < queue_.BlockSize()) break;
  }
  queue_.Close();
}

// A block used up is given back here, at the next call: a lent block's bytes
// are still being read until then.
bool TReadAheadSource::NextBlock() {
  if (block_ && used_ < blockSize_) return true;
  if (block_) {
    queue_.Pop();
    block_ = nullptr;
  }
  if (ended_ || !queue_.Front(block_, blockSize_)) {
    block_ = nullptr;
    ended_ = ended_ || !error_;
    return false;
  }
  used_ = 0;
  return true;
}

std::size_t TReadAheadSource::Read(void* buffer, std::size_t size) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size && NextBlock()) {
    const std::size_t n = std::min(size - done, blockSize_ - used_);
    std::memcpy(out + done, block_ + used_, n);
    used_ += n;
    done += n;
  }
  // Bytes already in hand go out first; a read error comes with the next call.
  if (done == 0 && size > 0 && error_) std::rethrow_exception(error_);
  position_ += int64_t(done);
  return done;
}

std::size_t TReadAheadSource::Lend(const uint8_t*& data, std::size_t most) {
  if (most == 0) return 0;
  if (!NextBlock()) {
    if (error_) std::rethrow_exception(error_);
    return 0;
  }
  const std::size_t n = std::min(most, blockSize_ - used_);
  data = block_ + used_;
  used_ += n;
  position_ += int64_t(n);
  return n;
}

TWriteBehindSink::TWriteBehindSink(TByteSink& sink, std::size_t blockSize, std::size_t blockCount)
    : sink_(sink), queue_(blockSize, blockCount), thread_(&TWriteBehindSink::WriteBlocks, this) {}

TWriteBehindSink::~TWriteBehindSink() {
  queue_.Stop();
  thread_.join();
  // Bytes written into a block that was never handed over.
  if (block_ != nullptr) SecureWipe(block_, fill_);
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

uint8_t* TWriteBehindSink::Room(std::size_t size) {
  if (!block_) {
    block_ = queue_.NextFree();
    if (!block_) {
      ThrowIfFailed();
      return nullptr;
    }
  }
  return fill_ + size <= queue_.BlockSize() ? block_ + fill_ : nullptr;
}

void TWriteBehindSink::Filled(std::size_t size) {
  fill_ += size;
  if (fill_ == queue_.BlockSize()) HandOver();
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
