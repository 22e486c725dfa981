/*
 * Copies reads to a sink on one side, and checks writes against a source on the other. A mismatch
 * is not thrown but kept in differs_, so the writer learns of it only from MatchesAll.
 */
#include "util/TeeStreams.h"

#include <algorithm>
#include <cstring>

#include "crypto/Wipe.h"

TTeeSource::TTeeSource(TByteSource& source, TByteSink& copy)
    : source_(source),
      copy_(copy),
      size_(source.Size()),
      remaining_(std::max<int64_t>(0, size_ - source.Position())) {}

std::size_t TTeeSource::Read(void* buffer, std::size_t size) {
  size = std::size_t(std::min<int64_t>(int64_t(size), remaining_));
  if (size == 0) return 0;
  const std::size_t n = source_.Read(buffer, size);
  remaining_ -= int64_t(n);
  if (n > 0) copy_.Write(buffer, n);
  return n;
}

TComparingSink::TComparingSink(TByteSource& expected) : expected_(expected), buffer_(64 * 1024) {}

// The buffer held plain content.
TComparingSink::~TComparingSink() { SecureWipe(buffer_.data(), buffer_.size()); }

void TComparingSink::Write(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (size > 0 && !differs_) {
    const std::size_t n = expected_.Read(buffer_.data(), std::min(size, buffer_.size()));
    // A short read is no mismatch: n bytes are compared and the loop asks for the rest. Zero means
    // the expected bytes ran out first.
    if (n == 0 || std::memcmp(buffer_.data(), bytes, n) != 0) differs_ = true;
    bytes += n;
    size -= n;
  }
}

// Probing for the end takes a byte from expected_ if one is left, so ask once, after the last
// write.
bool TComparingSink::MatchesAll() {
  uint8_t extra;
  return !differs_ && expected_.Read(&extra, 1) == 0;
}
