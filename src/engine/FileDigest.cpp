/*
 * Computes the MD5 digest of a whole file and throws if its length changes meanwhile. The entry
 * points differ in what they are given (a name, an open file or a lending source), but all end in
 * DigestLent, which does the hashing, the length check and the progress. For a file, a read-ahead
 * thread does the reading and passes each block to `copy`, while the calling thread digests the
 * same bytes in place. TMD5Sink works the other way round: bytes are pushed into it, and Final
 * follows the last Write.
 */
#include "engine/FileDigest.h"

#include <algorithm>
#include <limits>

#include "base/Wipe.h"
#include "engine/BufferedStreams.h"
#include "platform/Toolz.h"

namespace {

[[noreturn]] void ThrowChanged(const TText& fileName) {
  throw TFileError(TFileErrorKind::Changed, 0, fileName, "the file changed while it was read");
}

// Takes nothing; for the digest alone.
class TNoCopy : public TByteSink {
 public:
  void Write(const void*, std::size_t) override {}
};

void DigestOpenFile(TProgress* progress, TFile& file, const TText& fileName,
                    uint8_t digest[MD5DigestSize], TByteSink& copy);
void DigestLent(TProgress* progress, TLendingSource& source, int64_t size, const TText& fileName,
                uint8_t digest[MD5DigestSize]);

}  // namespace

void MD5File(TProgress* progress, TFileSystem& fs, const TText& fileName,
             uint8_t digest[MD5DigestSize]) {
  TNoCopy none;
  MD5File(progress, fs, fileName, digest, none);
}

void MD5File(TProgress* progress, TFileSystem& fs, const TText& fileName,
             uint8_t digest[MD5DigestSize], TByteSink& copy) {
  if (!fs.FileExists(fileName))
    throw TFileError(TFileErrorKind::NotFound, 0, fileName, "the file does not exist");
  if (progress) progress->Report(0, ProgressDigest);
  std::unique_ptr<TFile> file = fs.Open(fileName, TOpenMode::Read);
  DigestOpenFile(progress, *file, fileName, digest, copy);
  // The reading thread was joined when DigestOpenFile returned, so nothing uses the file any more.
  file->Close();
}

void MD5OfOpenFile(TProgress* progress, TFile& file, const TText& fileName,
                   uint8_t digest[MD5DigestSize]) {
  TNoCopy none;
  MD5OfOpenFile(progress, file, fileName, digest, none);
}

void MD5OfOpenFile(TProgress* progress, TFile& file, const TText& fileName,
                   uint8_t digest[MD5DigestSize], TByteSink& copy) {
  if (progress) progress->Report(0, ProgressDigest);
  DigestOpenFile(progress, file, fileName, digest, copy);
}

// The source must stand at the start of the content and yield exactly `size` bytes; any other
// amount throws.
void MD5OfLentFile(TProgress* progress, TLendingSource& source, int64_t size, const TText& fileName,
                   uint8_t digest[MD5DigestSize]) {
  if (progress) progress->Report(0, ProgressDigest);
  DigestLent(progress, source, size, fileName, digest);
}

namespace {

// After the first report of 0.
void DigestOpenFile(TProgress* progress, TFile& file, const TText& fileName,
                    uint8_t digest[MD5DigestSize], TByteSink& copy) {
  // Position and size are settled before the source is made, because from then on its thread uses
  // the file.
  file.Seek(0);
  const int64_t size = file.Size();
  TReadAheadSource source(file, StreamBlockSize, StreamBlockCount, &copy);
  // Leaving this function, also by an exception, destroys the source, which joins its thread;
  // `copy` gets no writes after that.
  DigestLent(progress, source, size, fileName, digest);
}

void DigestLent(TProgress* progress, TLendingSource& source, int64_t size, const TText& fileName,
                uint8_t digest[MD5DigestSize]) {
  // Starts at 0 because the callers have already reported 0.
  int lastPercent = 0;
  TMD5Context ctx;
  MD5Init(ctx);
  int64_t position = 0;
  TPercentTracker share(100, size);
  for (;;) {
    // The bytes are digested where the reading thread put them.
    const uint8_t* buffer = nullptr;
    // The piece is valid only until the next Lend, so it must be digested within this round. A
    // read error on the other thread is thrown here.
    const std::size_t n = source.Lend(buffer, ChunkSize);
    // With a size of 10000 and chunks of 4096, position goes 4096, 8192, 10000, and the next Lend
    // must return 0. One byte more makes it 10001 and throws; an end at 8192 throws as well.
    position += int64_t(n);
    // Only the bytes that were there when the file was opened count: a file that
    // grows or ends early while it is read would give a digest of other content.
    if (position > size || (n == 0 && position < size)) ThrowChanged(fileName);
    if (progress) {
      const int percent = int(share.At(position));
      if (percent != lastPercent) {
        lastPercent = percent;
        progress->Report(percent, ProgressDigest);
      }
    }
    if (n == 0) break;
    MD5Update(ctx, buffer, int32_t(n));
  }
  MD5Final(ctx, digest);
  if (progress) progress->Report(100, ProgressDigest);
}

}  // namespace

TMD5Sink::TMD5Sink() {
  MD5Init(ctx_);
}

TMD5Sink::~TMD5Sink() {
  // The context carries state computed from the file's content.
  SecureWipeObject(ctx_);
}

void TMD5Sink::Write(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  constexpr std::size_t MaxPiece = std::size_t(std::numeric_limits<int32_t>::max());
  while (size > 0) {
    // MD5Update takes a 32-bit signed length, so a write of 3 GiB goes in as 2147483647 bytes and
    // then 1073741825; the digest does not depend on where the bytes are cut.
    const std::size_t piece = std::min(size, MaxPiece);
    MD5Update(ctx_, bytes, int32_t(piece));
    bytes += piece;
    size -= piece;
  }
}

void TMD5Sink::Final(uint8_t digest[MD5DigestSize]) {
  // The context is not started again here, so one sink serves for one digest.
  MD5Final(ctx_, digest);
}
