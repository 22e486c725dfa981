// The engine deciphering any body with the sample key of a setting. Whatever the
// body, it writes no more bytes than the body has, nor than its whole blocks can
// hold; for a body of whole blocks (C0, the data blocks, the final block) it
// writes exactly what deciphering block by block gives, however the source hands
// the bytes out, and calls the body well formed exactly when the final count is
// below the block size.
//
// The input is an encrypted file; the engine starts after the header. The
// header's first byte picks the setting, its second how many bytes each read of
// the source gives at most (1..63, or all that are asked for).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../unit/MemoryStreams.h"
#include "FuzzTarget.h"
#include "SampleKeys.h"
#include "crypto/SecurityToolz.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"

namespace {

// Hands out at most `piece` bytes per read.
class TPieceSource : public TByteSource {
 public:
  TPieceSource(const TMemoryBytes& data, std::size_t position, std::size_t piece)
      : data_(data), position_(position), piece_(piece) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t n =
        position_ >= data_.size() ? 0 : std::min({size, piece_, data_.size() - position_});
    if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
  }
  int64_t Size() override { return int64_t(data_.size()); }
  int64_t Position() override { return int64_t(position_); }

 private:
  const TMemoryBytes& data_;
  std::size_t position_, piece_;
};

// Percentages of one decryption: 0..100, never going back, ending at 100.
class TProgressRules : public TProgress {
 public:
  int Last = -1;
  void Report(int percent, int kind) override {
    FUZZ_CHECK(kind == ProgressDecrypt);
    FUZZ_CHECK(percent >= 0 && percent <= 100 && percent >= Last);
    Last = percent;
  }
};

// The deciphering direction of each setting's sample key, made once.
struct TReferenceCiphers {
  TAESContext AES[CipherItemCount];
  TBlowfishContext Blowfish[CipherItemCount];
  TReferenceCiphers() {
    for (const TCipherItem& item : CipherItems) {
      if (item.Cipher == TBlockCipher::AES)
        AESInit(SampleKeys[item.Index], int32_t(item.KeyBytes), AES[item.Index], 0);
      else
        BlowfishInit(SampleKeys[item.Index], int32_t(item.KeyBytes), Blowfish[item.Index]);
    }
  }
};

// The plain bytes of a body of m >= 2 whole blocks, one block at a time: block i
// (1 <= i <= m-2) is D(Ci) xor Ci-1; the final block gives its first `count`
// bytes when its last byte, the count, is 1..b-1. countValid: the count is 0..b-1.
TMemoryBytes DecipherByBlocks(const TCipherItem& item, const uint8_t* body, std::size_t size,
                              bool& countValid) {
  static const TReferenceCiphers ciphers;
  const std::size_t b = item.Cipher == TBlockCipher::AES ? AESBlockSize : BlowfishBlockSize;
  const std::size_t m = size / b;
  TMemoryBytes plain;
  for (std::size_t i = 1; i < m; ++i) {
    uint8_t block[AESBlockSize];
    std::memcpy(block, body + i * b, b);
    if (item.Cipher == TBlockCipher::AES)
      AESBlock(ciphers.AES[item.Index], block);
    else
      BlowfishBlock(ciphers.Blowfish[item.Index], block, 0);
    for (std::size_t j = 0; j < b; ++j) block[j] ^= body[(i - 1) * b + j];
    if (i + 1 == m) countValid = block[b - 1] < b;
    const std::size_t count = i + 1 < m ? b : block[b - 1] < b ? block[b - 1] : 0;
    plain.insert(plain.end(), block, block + count);
  }
  return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TCipherItem& item = CipherItems[size > 0 ? data[0] % CipherItemCount : 1];
  const std::size_t piece = size > 1 && data[1] % 64 != 0 ? data[1] % 64 : SIZE_MAX;
  const uint8_t* key = SampleKeys[item.Index];
  const TMemoryBytes file(data, data + size);

  TPieceSource source(file, HeaderSize, piece);
  TMemorySink out;
  TProgressRules progress;
  const TCipherKey cipherKey(item.Cipher, key, int32_t(item.KeyBytes));
  const bool wellFormed =
      TransformFile(cipherKey, TDirection::Decrypt, &progress, source, out, HeaderSize);

  const std::size_t body = size > std::size_t(HeaderSize) ? size - HeaderSize : 0;
  const std::size_t b = item.Cipher == TBlockCipher::AES ? AESBlockSize : BlowfishBlockSize;
  FUZZ_CHECK(out.Data.size() <= body);
  // Of m whole blocks, C0 holds no plain byte, the final block up to b - 1.
  const std::size_t blocks = body / b;
  FUZZ_CHECK(out.Data.size() <= (blocks >= 2 ? (blocks - 1) * b - 1 : 0));
  // A body without room for C0 and the final block has nothing to decipher.
  if (body >= 2 * b) FUZZ_CHECK(progress.Last == 100);
  if (body % b == 0 && body >= 2 * b) {
    bool countValid = false;
    FUZZ_CHECK(out.Data == DecipherByBlocks(item, data + HeaderSize, body, countValid));
    FUZZ_CHECK(wellFormed == countValid);
  } else {
    // No encryption writes such a body, but an empty one: a file that ends with its header.
    FUZZ_CHECK(wellFormed == (size == std::size_t(HeaderSize)));
  }
  return 0;
}
