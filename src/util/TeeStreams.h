// Streams that pass bytes on to a second place as they go by, and one that
// checks written bytes against a source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/FileSystem.h"

// Reads from `source`, no further than the size it had when the tee was made,
// and writes every byte read to `copy`.
class TTeeSource : public TByteSource {
 public:
  TTeeSource(TByteSource& source, TByteSink& copy);
  std::size_t Read(void* buffer, std::size_t size) override;
  int64_t Size() override { return size_; }
  int64_t Position() override { return size_ - remaining_; }

 private:
  TByteSource& source_;
  TByteSink& copy_;
  int64_t size_, remaining_;
};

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

 private:
  TByteSource& expected_;
  std::vector<uint8_t> buffer_;
  bool differs_ = false;
};
