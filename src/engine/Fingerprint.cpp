#include "engine/Fingerprint.h"

#include <cstring>

#include "base/Endian.h"

namespace {

// Odd multipliers with well mixed bits: the fractional parts of the golden ratio
// and of the square root of 2, made odd.
constexpr uint64_t kMultiplyA = 0x9E3779B97F4A7C15u;
constexpr uint64_t kMultiplyB = 0x6A09E667F3BCC909u;

inline uint64_t Rotl(uint64_t x, int n) {
  return (x << n) | (x >> (64 - n));
}

// Spreads every input bit over the whole word.
inline uint64_t Avalanche(uint64_t x) {
  x ^= x >> 31;
  x *= kMultiplyA;
  x ^= x >> 29;
  x *= kMultiplyB;
  x ^= x >> 32;
  return x;
}

}  // namespace

void TFingerprint::MixStripe(const uint8_t* stripe) {
  for (int i = 0; i < 4; ++i)
    lanes_[i] = Rotl(lanes_[i] + LoadLE64(stripe + 8 * i) * kMultiplyA, 31) * kMultiplyB;
}

void TFingerprint::Add(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  length_ += size;
  if (pendingSize_ > 0) {
    const std::size_t n = size < 32 - pendingSize_ ? size : 32 - pendingSize_;
    std::memcpy(pending_ + pendingSize_, bytes, n);
    pendingSize_ += n;
    bytes += n;
    size -= n;
    if (pendingSize_ < 32) return;
    MixStripe(pending_);
    pendingSize_ = 0;
  }
  for (; size >= 32; bytes += 32, size -= 32) MixStripe(bytes);
  std::memcpy(pending_, bytes, size);
  pendingSize_ = size;
}

// The bytes of an unfinished stripe enter one by one, and the length last, so
// that streams differing only in trailing zeros differ.
uint64_t TFingerprint::Value() const {
  uint64_t value = length_ * kMultiplyB;
  for (int i = 0; i < 4; ++i)
    value = Rotl(value ^ Avalanche(lanes_[i] + uint64_t(i)), 17) * kMultiplyA;
  for (std::size_t i = 0; i < pendingSize_; ++i) value = Rotl(value ^ pending_[i], 11) * kMultiplyB;
  return Avalanche(value ^ length_);
}
