// A stream that passes bytes on to a second place as they go by, and one that
// checks written bytes against a source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Fingerprint.h"
#include "platform/FileSystem.h"

// Writes every byte to `first`, then to `second`.
class TTeeSink : public TByteSink {
 public:
  TTeeSink(TByteSink& first, TByteSink& second) : first_(first), second_(second) {}
  void Write(const void* data, std::size_t size) override {
    first_.Write(data, size);
    second_.Write(data, size);
  }

 private:
  TByteSink& first_;
  TByteSink& second_;
};

// Compares what is written with what `expected` holds from its position on.
class TComparingSink : public TByteSink {
 public:
  explicit TComparingSink(TByteSource& expected);
  ~TComparingSink() override;
  TComparingSink(const TComparingSink&) = delete;
  TComparingSink& operator=(const TComparingSink&) = delete;

  void Write(const void* data, std::size_t size) override;
  // Everything written matched, and `expected` has nothing more.
  bool MatchesAll();
  // The fingerprint of the bytes read from `expected`.
  uint64_t ExpectedFingerprint() const { return print_.Value(); }

 private:
  TByteSource& expected_;
  std::vector<uint8_t> buffer_;
  TFingerprint print_;
  bool differs_ = false;
};
