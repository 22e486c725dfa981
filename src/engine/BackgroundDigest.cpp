#include "engine/BackgroundDigest.h"

#include <cstring>
#include <utility>

#include "base/Wipe.h"
#include "engine/TeeStreams.h"

namespace {

// Fingerprints what MD5File reads, and ends the reading when asked to.
class TStoppableFingerprintSink : public TFingerprintSink {
 public:
  explicit TStoppableFingerprintSink(const std::atomic<bool>& stopping) : stopping_(stopping) {}
  void Write(const void* data, std::size_t size) override {
    if (stopping_.load(std::memory_order_relaxed)) throw Stopped();
    TFingerprintSink::Write(data, size);
  }

  struct Stopped {};

 private:
  const std::atomic<bool>& stopping_;
};

}  // namespace

TBackgroundFileDigest::TBackgroundFileDigest(TFileSystem& fs, const TText& fileName)
    : fs_(&fs), fileName_(fileName), task_([this](TProgress& progress) { Run(progress); }) {}

TBackgroundFileDigest::TBackgroundFileDigest(std::unique_ptr<TFile> file, const TText& fileName)
    : file_(std::move(file)),
      fileName_(fileName),
      task_([this](TProgress& progress) { Run(progress); }) {}

TBackgroundFileDigest::~TBackgroundFileDigest() {
  Stop();
  task_.Join();
  SecureWipe(digest_, sizeof digest_);
}

void TBackgroundFileDigest::Stop() {
  stopping_ = true;
}

void TBackgroundFileDigest::Run(TProgress& progress) {
  TStoppableFingerprintSink print(stopping_);
  try {
    if (file_)
      MD5OfOpenFile(&progress, *file_, fileName_, digest_, print);
    else
      MD5File(&progress, *fs_, fileName_, digest_, print);
    fingerprint_ = print.Value();
  } catch (const TStoppableFingerprintSink::Stopped&) {
    // Stopped on purpose: the result is dropped.
  }
}

void TBackgroundFileDigest::Result(uint8_t digest[MD5DigestSize], uint64_t& fingerprint) {
  task_.Wait();
  std::memcpy(digest, digest_, MD5DigestSize);
  fingerprint = fingerprint_;
}
