// MD5 on a second thread: the command-line tool digests a file's bytes on one
// core while the other runs the cipher over the same bytes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "crypto/SecurityToolz.h"
#include "util/FileSystem.h"

// Everything written is digested in order. The bytes are copied into a few
// fixed blocks, so memory stays bounded: a writer that runs ahead waits.
class TBackgroundMD5 : public TByteSink {
 public:
  TBackgroundMD5();
  // Stops the thread; a digest that was not finished is dropped.
  ~TBackgroundMD5() override;
  TBackgroundMD5(const TBackgroundMD5&) = delete;
  TBackgroundMD5& operator=(const TBackgroundMD5&) = delete;

  void Write(const void* data, std::size_t size) override;
  // Waits until every byte written is digested, then finishes the digest.
  void Final(uint8_t digest[MD5DigestSize]);

 private:
  static constexpr std::size_t BlockSize = 256 * 1024;
  static constexpr std::size_t BlockCount = 8;

  void HandOver();  // the block being filled goes to the thread
  void Digest();    // the thread's loop
  void Stop();

  std::vector<uint8_t> blocks_;
  std::size_t sizes_[BlockCount] = {};
  std::size_t filling_ = 0, fill_ = 0;  // written by the caller's thread only
  std::size_t next_ = 0;                // the next block to digest, the thread's only
  std::size_t pending_ = 0;             // blocks handed over and not yet digested
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  TMD5Context ctx_;
  std::thread thread_;
};
