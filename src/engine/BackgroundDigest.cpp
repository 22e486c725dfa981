/*
 * Runs an MD5 digest and a fingerprint of one file on a worker thread that starts in the
 * constructor. Run reads the file through MD5File or MD5OfOpenFile, whose copy sink feeds each
 * chunk to the fingerprint and is also where a request to stop is noticed. Results and errors sit
 * in plain members without a lock: the worker writes them, and Result reads them only after
 * joining.
 */
#include "engine/BackgroundDigest.h"

#include <cstring>
#include <utility>

#include "base/Wipe.h"
#include "engine/Fingerprint.h"

namespace {

// Fingerprints what MD5File reads, and ends the reading when asked to.
class TFingerprintSink : public TByteSink {
 public:
  explicit TFingerprintSink(const std::atomic<bool>& stopping) : stopping_(stopping) {}
  ~TFingerprintSink() override { SecureWipeObject(print_); }
  void Write(const void* data, std::size_t size) override {
    // Throwing is how a void Write can end the digest loop; the unwinding also ends the loop's
    // read-ahead thread before Run returns.
    if (stopping_.load(std::memory_order_relaxed)) throw Stopped();
    print_.Add(data, size);
  }
  uint64_t Value() const { return print_.Value(); }

  struct Stopped {};

 private:
  const std::atomic<bool>& stopping_;
  TFingerprint print_;
};

}  // namespace

TBackgroundFileDigest::TBackgroundFileDigest(TFileSystem& fs, const TText& fileName)
    : fs_(&fs), fileName_(fileName), thread_(&TBackgroundFileDigest::Run, this) {}

TBackgroundFileDigest::TBackgroundFileDigest(std::unique_ptr<TFile> file, const TText& fileName)
    : file_(std::move(file)), fileName_(fileName), thread_(&TBackgroundFileDigest::Run, this) {}

TBackgroundFileDigest::~TBackgroundFileDigest() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  SecureWipe(digest_, sizeof digest_);
}

void TBackgroundFileDigest::Run() {
  TFingerprintSink print(stopping_);
  try {
    if (file_)
      MD5OfOpenFile(nullptr, *file_, fileName_, digest_, print);
    else
      MD5File(nullptr, *fs_, fileName_, digest_, print);
    fingerprint_ = print.Value();
  } catch (const TFingerprintSink::Stopped&) {
  } catch (...) {
    error_ = std::current_exception();
  }
}

void TBackgroundFileDigest::Result(uint8_t digest[MD5DigestSize], uint64_t& fingerprint) {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
  std::memcpy(digest, digest_, MD5DigestSize);
  fingerprint = fingerprint_;
}
