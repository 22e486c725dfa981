/*
 * Gathers small reads and writes into large calls. In the source, the bytes from next_ up to end_
 * are read ahead but not yet handed out; in the sink, the first fill_ bytes wait for a Flush,
 * which a full buffer triggers by itself.
 */
#include "util/BufferedStreams.h"

#include <algorithm>
#include <cstring>

#include "crypto/Wipe.h"

TBufferedSource::TBufferedSource(TByteSource& source, std::size_t bufferSize)
    : source_(source), buffer_(bufferSize) {}

// The buffer held file content, plain text included.
TBufferedSource::~TBufferedSource() { SecureWipe(buffer_.data(), buffer_.size()); }

std::size_t TBufferedSource::Read(void* buffer, std::size_t size) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    if (next_ == end_) {
      // A request as large as the buffer gains nothing from the copy.
      if (size - done >= buffer_.size()) {
        const std::size_t n = source_.Read(out + done, size - done);
        if (n == 0) break;
        done += n;
        continue;
      }
      next_ = 0;
      end_ = source_.Read(buffer_.data(), buffer_.size());
      if (end_ == 0) break;
    }
    // With 10 bytes left in the buffer and 25 still wanted, this round copies 10 and the next one
    // refills.
    const std::size_t n = std::min(size - done, end_ - next_);
    std::memcpy(out + done, buffer_.data() + next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

TBufferedSink::TBufferedSink(TByteSink& sink, std::size_t bufferSize)
    : sink_(sink), buffer_(bufferSize) {}

TBufferedSink::~TBufferedSink() { SecureWipe(buffer_.data(), buffer_.size()); }

void TBufferedSink::Write(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // Waiting bytes must reach the sink first, so a large write bypasses the buffer only when that
    // is empty.
    if (fill_ == 0 && size >= buffer_.size()) {
      sink_.Write(bytes, size);
      return;
    }
    const std::size_t n = std::min(size, buffer_.size() - fill_);
    std::memcpy(buffer_.data() + fill_, bytes, n);
    fill_ += n;
    bytes += n;
    size -= n;
    // Keeps fill_ below the buffer size between rounds; otherwise n would be 0 and the loop would
    // not end.
    if (fill_ == buffer_.size()) Flush();
  }
}

void TBufferedSink::Flush() {
  if (fill_ == 0) return;
  // Emptied before the write: after a failure nothing is written twice.
  const std::size_t n = fill_;
  fill_ = 0;
  sink_.Write(buffer_.data(), n);
}
