// MD5 on a second thread: the command-line tool digests a file's bytes on one
// core while the other derives the key or runs the cipher.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Types.h"
#include "engine/BackgroundTask.h"
#include "engine/BufferedStreams.h"
#include "engine/FileDigest.h"
#include "engine/SharedReadAhead.h"
#include "engine/TeeStreams.h"

// Everything written is digested in order. The bytes are copied into a few
// fixed blocks, so memory stays bounded: a writer that runs ahead waits.
class TBackgroundMD5 : public TByteSink {
 public:
  void Write(const void* data, std::size_t size) override { writer_.Write(data, size); }
  // Waits until every byte written is digested, then finishes the digest.
  void Final(uint8_t digest[MD5DigestSize]) {
    writer_.Flush();
    digest_.Final(digest);
  }

 private:
  TMD5Sink digest_;
  TWriteBehindSink writer_{digest_, 256 * 1024, 8};  // stops its thread before digest_ goes
};

// MD5File of a whole file, with a fingerprint of the same bytes (engine/Fingerprint.h),
// run on a thread of its own from the moment the object exists.
class TBackgroundFileDigest {
 public:
  TBackgroundFileDigest(TFileSystem& fs, const TText& fileName);
  // Reads `file`, a reader of its own (TFile::Reopen), which it owns. Its
  // reading can be shared with a second reader (Follower), at `pace`.
  TBackgroundFileDigest(std::unique_ptr<TFile> file, const TText& fileName,
                        TLeaderPace pace = TLeaderPace::RunsAhead);
  // Stops the reading early; the result is dropped.
  ~TBackgroundFileDigest();
  TBackgroundFileDigest(const TBackgroundFileDigest&) = delete;
  TBackgroundFileDigest& operator=(const TBackgroundFileDigest&) = delete;

  // Waits for the end of the file. Throws what MD5File threw.
  void Result(uint8_t digest[MD5DigestSize], uint64_t& fingerprint);
  // Ends the reading soon, from any thread; Result then gives nothing of use.
  void Stop();
  // How far the reading is, 0 to 100, and whether it has ended (Result then
  // returns at once); from any thread.
  int Percent() const { return task_.Percent(); }
  bool Done() const { return task_.Done(); }

  // The same file's bytes for a second reader, such as the cipher, which
  // starts later: where the digest's blocks are still there they are read
  // once for both, elsewhere `own` (a reader of the file, TFile::Reopen)
  // reads them. For a digest made with a reader of its own; once; it must not
  // outlive this object.
  [[nodiscard]] std::unique_ptr<TByteSource> Follower(TFile& own) { return shared_->Follower(own); }
  // How many of the follower's bytes came from the digest's reading.
  int64_t SharedBytes() const { return shared_ ? shared_->SharedBytes() : 0; }

 private:
  // Fingerprints what the digest reads, and ends the reading when asked to.
  class TStoppableFingerprintSink : public TFingerprintSink {
   public:
    explicit TStoppableFingerprintSink(const std::atomic<bool>& stopping) : stopping_(stopping) {}
    void Write(const void* data, std::size_t size) override;
    struct Stopped {};

   private:
    const std::atomic<bool>& stopping_;
  };

  void Run(TProgress& progress);

  TFileSystem* fs_ = nullptr;
  std::unique_ptr<TFile> file_;
  TText fileName_;
  std::atomic<bool> stopping_{false};
  TStoppableFingerprintSink print_{stopping_};
  int64_t size_ = 0;
  std::unique_ptr<TSharedReadAhead> shared_;  // reading file_, from its start
  uint8_t digest_[MD5DigestSize] = {};
  uint64_t fingerprint_ = 0;
  TBackgroundTask task_;  // last: it starts reading at once
};
