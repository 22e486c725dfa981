/*
 * Decrypts through the file engine into sinks that judge the output as it streams past. One path
 * digests the plain text and compares the check block derived from digest and key; the other
 * compares it with an existing plain file, for a body that may break off anywhere. Both start at
 * HeaderSize, and the first rejects impossible sizes before decrypting.
 */
#include "commands/Verification.h"

#include <algorithm>
#include <vector>

#include "commands/CommandKey.h"
#include "commands/CommandProgress.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileDigest.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"
#include "engine/FinalBlock.h"

bool HasImpossibleBodySize(int64_t fileSize, const TCipherItem& item) {
  const int64_t body = fileSize - HeaderSize;
  const int64_t block = CipherBlockSize(item.Cipher);
  // A header alone is possible. Otherwise, with 16-byte blocks, bodies of 32 and 48 pass, while 16
  // and 40 fail.
  if (body == 0) return false;
  return body < 2 * block || body % block != 0;
}

bool EncryptedFileMatches(TCommandUi& ui, TFile& encrypted, const TCommandKey& key) {
  const TStoredCheckBlock stored = ReadCheckBlock(encrypted);
  if (!stored.Complete) return false;
  if (HasImpossibleBodySize(encrypted.Size(), *key.Item)) return false;
  TMD5Sink digestSink;
  const bool wellFormed =
      RunEngine(ui, key, TDirection::Decrypt, encrypted, digestSink, HeaderSize);
  uint8_t digest[MD5DigestSize], computed[CheckBlockSize];
  digestSink.Final(digest);
  DeriveCommandCheckBlock(digest, key, computed);
  return wellFormed && stored.Agrees(computed);
}

namespace {

// Takes the first `limit` bytes of a source, then ends.
class TLimitedSource : public TByteSource {
 public:
  TLimitedSource(TByteSource& inner, int64_t limit) : inner_(inner), limit_(limit) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const int64_t left = limit_ - done_;
    if (left <= 0) return 0;
    const std::size_t n = inner_.Read(buffer, std::size_t(std::min<int64_t>(left, int64_t(size))));
    done_ += int64_t(n);
    return n;
  }
  // Size and position count the header, matching the HeaderSize start passed to TransformFile.
  int64_t Size() override { return HeaderSize + limit_; }
  int64_t Position() override { return HeaderSize + done_; }

 private:
  TByteSource& inner_;
  int64_t limit_, done_ = 0;
};

// Counts how many bytes written agree with `expected` from its start.
class TPrefixSink : public TByteSink {
 public:
  explicit TPrefixSink(TByteSource& expected) : expected_(expected) {}
  void Write(const void* data, std::size_t size) override {
    if (differs_) return;
    std::vector<uint8_t> there(size);
    const std::size_t n = expected_.Read(there.data(), size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::size_t same = 0;
    while (same < n && bytes[same] == there[same]) ++same;
    Matched += int64_t(same);
    // Running out of expected bytes counts as a difference too, and later writes are then ignored,
    // so Matched stays one unbroken prefix.
    differs_ = same < size;
  }
  int64_t Matched = 0;

 private:
  TByteSource& expected_;
  bool differs_ = false;
};

}  // namespace

bool IsBeginningOfEncryptionOf(TFile& encrypted, const TCommandKey& key, TFile& plain) {
  const int64_t block = CipherBlockSize(key.Item->Cipher);
  const int64_t body = encrypted.Size() - HeaderSize;
  // C0, the whole blocks, and one more that the engine takes for the final
  // block: what it makes of that one is left out.
  const int64_t blocks = body / block - 2;
  // The division drops a torn last block: a 100-byte body with 16-byte blocks gives 6 - 2 = 4, so
  // 64 bytes can be compared.
  if (blocks < 1) return false;
  encrypted.Seek(HeaderSize);
  plain.Seek(0);
  TLimitedSource source(encrypted, (blocks + 2) * block);
  TPrefixSink prefix(plain);
  (void)TransformFile(key, TDirection::Decrypt, nullptr, source, prefix, HeaderSize);
  // A plain file shorter than those blocks must match to its end: 50 bytes against 64 wants 50. An
  // empty one proves nothing and gives false.
  const int64_t wanted = std::min(blocks * block, plain.Size());
  return wanted > 0 && std::min(prefix.Matched, blocks * block) == wanted;
}
