// Larger reads and writes under code that works in small pieces: the engine and
// the digest keep their 4096-byte chunks (the file format and the progress
// steps depend on them), while the disk sees a few big calls instead of many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/FileSystem.h"

constexpr std::size_t StreamBufferSize = 256 * 1024;

// Reads ahead from `source` in blocks of `bufferSize` bytes.
class TBufferedSource : public TByteSource {
 public:
  explicit TBufferedSource(TByteSource& source, std::size_t bufferSize = StreamBufferSize);
  ~TBufferedSource() override;
  TBufferedSource(const TBufferedSource&) = delete;
  TBufferedSource& operator=(const TBufferedSource&) = delete;

  std::size_t Read(void* buffer, std::size_t size) override;
  int64_t Size() override { return source_.Size(); }
  // Where the reader stands, not how far ahead the buffer has read.
  int64_t Position() override { return source_.Position() - int64_t(end_ - next_); }

 private:
  TByteSource& source_;
  std::vector<uint8_t> buffer_;
  std::size_t next_ = 0, end_ = 0;
};

// Collects writes and passes them on to `sink` in blocks of `bufferSize` bytes.
// Flush must be called once everything is written: a failure of the last write
// (a full disk) is reported there. Whatever was not flushed when the object goes
// away, on an error path, is dropped and wiped, never written half.
class TBufferedSink : public TByteSink {
 public:
  explicit TBufferedSink(TByteSink& sink, std::size_t bufferSize = StreamBufferSize);
  ~TBufferedSink() override;
  TBufferedSink(const TBufferedSink&) = delete;
  TBufferedSink& operator=(const TBufferedSink&) = delete;

  void Write(const void* data, std::size_t size) override;
  void Flush();

 private:
  TByteSink& sink_;
  std::vector<uint8_t> buffer_;
  std::size_t fill_ = 0;
};
