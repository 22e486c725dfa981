// A stream that passes bytes on to a second place as they go by, and one that
// only fingerprints them.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Fingerprints what is written (engine/Fingerprint.h) and keeps nothing else.
class TFingerprintSink : public TByteSink {
 public:
  ~TFingerprintSink() override;
  void Write(const void* data, std::size_t size) override { print_.Add(data, size); }
  uint64_t Value() const { return print_.Value(); }

 private:
  TFingerprint print_;
};
