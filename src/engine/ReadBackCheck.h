// The check of a new encrypted body while it is being written: a thread of its
// own reads back each part of the file, through a reader of its own, as soon as
// the writer has put it there, and decrypts it, in large blocks and with no
// further threads or copies: it runs beside the cipher, on a core of its own
// or between the others' turns on a small machine. What it reads is what the file
// holds, exactly as a pass after the writing would read it; only the waiting is
// gone, since the check runs beside the cipher instead of after it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/BackgroundTask.h"
#include "engine/CipherKey.h"
#include "engine/TeeStreams.h"
#include "platform/FileSystem.h"

class TReadBackCheck : public TByteSink {
 public:
  // The body of `file` begins at `bodyStart` and will be `bodyLength` bytes
  // long; `reader` reads the same file (TFile::Reopen). The key must outlive the
  // object. Throws std::system_error when no thread can be had.
  TReadBackCheck(const TCipherKey& key, TByteSink& file, std::unique_ptr<TFile> reader,
                 int64_t bodyStart, int64_t bodyLength);
  // Ends the reading (the writing may have failed) and waits for the thread.
  ~TReadBackCheck() override;
  TReadBackCheck(const TReadBackCheck&) = delete;
  TReadBackCheck& operator=(const TReadBackCheck&) = delete;

  // Writes the body's bytes to `file`; once written they may be read back.
  void Write(const void* data, std::size_t size) override;
  // Everything is written: the check reads to the end.
  void Close();

  // How far the check is, 0 to 100, and whether it has ended; from any thread.
  int Percent() const { return task_.Percent(); }
  bool Done() const { return task_.Done(); }
  // Waits for the end: whether the body read back is one that an encryption
  // writes (see TransformStreamAES), and the fingerprint of what it decrypts
  // to. Throws what the reading threw.
  [[nodiscard]] bool Result(uint64_t& fingerprint);

 private:
  class TFollowingSource;
  void Run(TProgress& progress);
  // Reader's side: waits until bytes past `position` are written, or the
  // writing has ended; how many may be read.
  int64_t WaitForBytes(int64_t position);

  const TCipherKey& key_;
  TByteSink& file_;
  std::unique_ptr<TFile> reader_;
  const int64_t bodyStart_, bodyLength_;

  std::mutex mutex_;
  std::condition_variable written_;
  int64_t writtenUpTo_;  // the file's bytes before this offset are there
  bool closed_ = false;

  TFingerprintSink print_;
  bool wellFormed_ = false;
  TBackgroundTask task_;  // last: it starts reading at once
};
