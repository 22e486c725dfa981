/*
 * Digests a file on a background thread and fingerprints the same bytes as they pass. Both
 * constructors start Run, whose results stay in members until Result has waited and copies them
 * out. Stop only raises a flag; the next write to the fingerprint sink throws, unwinding the
 * reading back into Run.
 */
#include "engine/BackgroundDigest.h"

#include <cstring>
#include <utility>

#include "base/Wipe.h"
#include "engine/TeeStreams.h"

void TBackgroundFileDigest::TStoppableFingerprintSink::Write(const void* data, std::size_t size) {
  // Relaxed order is enough, as the flag publishes no other data.
  if (stopping_.load(std::memory_order_relaxed)) throw Stopped();
  TFingerprintSink::Write(data, size);
}

namespace {

// The file stands at its start for the shared reading.
TFile& AtStart(TFile& file) {
  file.Seek(0);
  return file;
}

}  // namespace

TBackgroundFileDigest::TBackgroundFileDigest(TFileSystem& fs, const TText& fileName)
    : fs_(&fs), fileName_(fileName), task_([this](TProgress& progress) { Run(progress); }) {}

// Members initialize in declaration order, so size_ rewinds the file before shared_ and task_ use
// it.
TBackgroundFileDigest::TBackgroundFileDigest(std::unique_ptr<TFile> file, const TText& fileName,
                                             TLeaderPace pace)
    : file_(std::move(file)),
      fileName_(fileName),
      size_(AtStart(*file_).Size()),
      shared_(std::make_unique<TSharedReadAhead>(*file_, &print_, pace)),
      task_([this](TProgress& progress) { Run(progress); }) {}

TBackgroundFileDigest::~TBackgroundFileDigest() {
  // Without the flag set first, Join would wait for the whole file.
  Stop();
  task_.Join();
  SecureWipe(digest_, sizeof digest_);
}

void TBackgroundFileDigest::Stop() {
  stopping_ = true;
}

void TBackgroundFileDigest::Run(TProgress& progress) {
  try {
    if (shared_)
      MD5OfLentFile(&progress, shared_->Leader(), size_, fileName_, digest_);
    else
      MD5File(&progress, *fs_, fileName_, digest_, print_);
    fingerprint_ = print_.Value();
  } catch (const TStoppableFingerprintSink::Stopped&) {
    // Stopped on purpose: the result is dropped.
  }
}

void TBackgroundFileDigest::Result(uint8_t digest[MD5DigestSize], uint64_t& fingerprint) {
  task_.Wait();
  std::memcpy(digest, digest_, MD5DigestSize);
  fingerprint = fingerprint_;
}
