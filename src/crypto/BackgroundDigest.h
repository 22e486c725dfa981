// MD5 on a second thread: the command-line tool digests a file's bytes on one
// core while the other runs the cipher over the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/FileDigest.h"
#include "util/BufferedStreams.h"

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
