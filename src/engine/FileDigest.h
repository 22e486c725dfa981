// MD5 digests of whole files, with progress, and of streamed output.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "crypto/SecurityToolz.h"
#include "engine/BufferedStreams.h"
#include "engine/Transform.h"
#include "platform/FileSystem.h"

// The MD5 digest of the file's whole content, read in chunks of ChunkSize bytes.
// Progress (kind ProgressDigest): 0 first, then the rounded share read after every
// read whenever it changes, and 100 at the end. Throws TFileError when the file is
// missing (NotFound, before any report), cannot be opened or read, or does not hold
// as many bytes as its size said; the digest area is then left as it was.
void MD5File(TProgress* progress, TFileSystem& fs, const TText& fileName,
             uint8_t digest[MD5DigestSize]);
// The same, with every byte read also written to `copy`, in order, on the
// thread that reads ahead, beside the digest (`copy` may throw to end the
// reading early; bytes past the size the file had are copied too, before the
// digest throws).
void MD5File(TProgress* progress, TFileSystem& fs, const TText& fileName,
             uint8_t digest[MD5DigestSize], TByteSink& copy);

// The same over a file already open (read from offset 0 through its own
// position), so that the bytes digested are those of the file the caller holds.
void MD5OfOpenFile(TProgress* progress, TFile& file, const TText& fileName,
                   uint8_t digest[MD5DigestSize]);
void MD5OfOpenFile(TProgress* progress, TFile& file, const TText& fileName,
                   uint8_t digest[MD5DigestSize], TByteSink& copy);

// The same over bytes lent by `source`, which stands at the file's start and
// should give `size` bytes: a reading shared with another reader
// (engine/SharedReadAhead.h).
void MD5OfLentFile(TProgress* progress, TLendingSource& source, int64_t size, const TText& fileName,
                   uint8_t digest[MD5DigestSize]);

// Digests everything written to it, so a decryption can be checked without
// writing the plain content anywhere.
class TMD5Sink : public TByteSink {
 public:
  TMD5Sink();
  ~TMD5Sink() override;
  TMD5Sink(const TMD5Sink&) = delete;
  TMD5Sink& operator=(const TMD5Sink&) = delete;

  void Write(const void* data, std::size_t size) override;
  // The digest of all bytes written so far; call once, after the last write.
  void Final(uint8_t digest[MD5DigestSize]);

 private:
  TMD5Context ctx_;
};
