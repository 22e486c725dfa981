// The generator's bytes, stepped in batches ahead of their use: a batch runs in one
// call, so the SHA extensions can overlap its steps, and a draw costs no call per
// byte. Bytes stepped ahead and not used are lost with the stream, and the
// generator is left past them: only for a generator burnt after its last draw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/RandomToolz.h"

class TGeneratorStream {
 public:
  explicit TGeneratorStream(THashRandom& gen) : gen_(gen) {}
  ~TGeneratorStream();
  TGeneratorStream(const TGeneratorStream&) = delete;
  TGeneratorStream& operator=(const TGeneratorStream&) = delete;

  uint8_t Byte() {
    if (next_ == size_) Refill();
    return buffer_[next_++];
  }

 private:
  static constexpr std::size_t BatchSize = 256;

  void Refill();

  THashRandom& gen_;
  uint8_t buffer_[BatchSize];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};
