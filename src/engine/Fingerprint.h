// A fast 64-bit fingerprint of a byte stream, to tell whether two reads of a file
// saw the same content. It catches a file that changed between the reads, not a
// forger: it is no cryptographic hash. The value does not depend on how the
// stream is cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>

class TFingerprint {
 public:
  void Add(const void* data, std::size_t size);
  uint64_t Value() const;

 private:
  void MixStripe(const uint8_t* stripe);

  // Four lanes of 64 bits each take every fourth word, so the multiplications of
  // one stripe run side by side.
  uint64_t lanes_[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                        0x082EFA98EC4E6C89u};
  uint8_t pending_[32] = {};
  std::size_t pendingSize_ = 0;
  uint64_t length_ = 0;
};
