/*
 * Reads the expected stream in step with each write and compares the two, fingerprinting what it
 * read, until the first difference ends all reading.
 */
#include "engine/TeeStreams.h"

#include <algorithm>
#include <cstring>

#include "base/Wipe.h"

TComparingSink::TComparingSink(TByteSource& expected) : expected_(expected), buffer_(64 * 1024) {}

// The buffer held plain content.
TComparingSink::~TComparingSink() {
  SecureWipe(buffer_.data(), buffer_.size());
  SecureWipeObject(print_);
}

void TComparingSink::Write(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (size > 0 && !differs_) {
    const std::size_t n = expected_.Read(buffer_.data(), std::min(size, buffer_.size()));
    print_.Add(buffer_.data(), n);
    // An expected stream that ends early reads 0 bytes, which counts as a difference.
    if (n == 0 || std::memcmp(buffer_.data(), bytes, n) != 0) differs_ = true;
    bytes += n;
    size -= n;
  }
}

bool TComparingSink::MatchesAll() {
  uint8_t extra;
  // The probe consumes a byte, so ask only after the last Write.
  return !differs_ && expected_.Read(&extra, 1) == 0;
}
