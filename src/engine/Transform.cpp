// One engine for both ciphers; a cipher enters only through the small traits
// records below (block size, set-up, single block, CBC step, random block).

#include "engine/Transform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Wipe.h"
#include "crypto/AESBlocks.h"
#include "crypto/CBCSteps.h"
#include "crypto/SecurityToolz.h"
#include "engine/BufferedStreams.h"
#include "engine/RandomBlock.h"
#include "platform/SystemSnapshot.h"
#include "platform/Toolz.h"

namespace {

struct TBlowfishCipher {
  static constexpr int BlockSize = BlowfishBlockSize;
  static constexpr TRandomBlockRecipe Recipe = BlowfishRandomBlock;

  TBlowfishContext Ctx;
  uint8_t Direction;

  void Init(const uint8_t* key, int32_t keyLength, uint8_t encrypt) {
    BlowfishInit(key, keyLength, Ctx);
    Direction = encrypt;
  }
  void EncipherSingle(uint8_t* block) const { BlowfishBlock(Ctx, block, 1); }
  void Step(const uint8_t* chain, uint8_t* block) const {
    BlowfishCBCStep(Ctx, chain, block, Direction);
  }
  void EncipherBlocks(const uint8_t* chain, const uint8_t* in, uint8_t* out,
                      std::size_t count) const {
    EncipherByCBCSteps<BlockSize>(chain, in, out, count,
                                  [this](const uint8_t* c, uint8_t* block) { Step(c, block); });
  }
  void DecipherBlocks(const uint8_t* chain, const uint8_t* in, uint8_t* out,
                      std::size_t count) const {
    DecipherByCBCSteps<BlockSize>(chain, in, out, count,
                                  [this](const uint8_t* c, uint8_t* block) { Step(c, block); });
  }
};

struct TAESCipher {
  static constexpr int BlockSize = AESBlockSize;
  static constexpr TRandomBlockRecipe Recipe = AESRandomBlock;

  TAESContext Ctx;

  // The direction is fixed in the key schedule.
  void Init(const uint8_t* key, int32_t keyLength, uint8_t encrypt) {
    AESInit(key, keyLength, Ctx, encrypt);
  }
  void EncipherSingle(uint8_t* block) const { AESBlock(Ctx, block); }
  void Step(const uint8_t* chain, uint8_t* block) const { AESCBCStep(Ctx, chain, block); }
  void EncipherBlocks(const uint8_t* chain, const uint8_t* in, uint8_t* out,
                      std::size_t count) const {
    AESEncipherCBCBlocks(Ctx, chain, in, out, count);
  }
  void DecipherBlocks(const uint8_t* chain, const uint8_t* in, uint8_t* out,
                      std::size_t count) const {
    AESDecipherCBCBlocks(Ctx, chain, in, out, count);
  }
};

// Hands out the blocks of one chunk. A block that runs past the end of the chunk
// receives only the bytes that are there; the rest keeps its earlier content.
class TChunkReader {
 public:
  void Reset(const uint8_t* data, std::size_t size) {
    data_ = data;
    size_ = size;
    position_ = 0;
  }
  void Read(uint8_t* block, std::size_t blockSize) {
    const std::size_t n = std::min(blockSize, size_ - position_);
    std::memcpy(block, data_ + position_, n);
    position_ += n;
  }
  // The next `count` bytes in place; the caller asks only for bytes that are there.
  const uint8_t* Take(std::size_t count) {
    const uint8_t* start = data_ + position_;
    position_ += count;
    return start;
  }

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

// Fills buffer with exactly `count` bytes. The source was measured before the
// first chunk, so fewer bytes mean that the file shrank under the engine.
void ReadChunk(TByteSource& source, uint8_t* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = source.Read(buffer + got, count - got);
    if (n == 0)
      throw TFileError(TFileErrorKind::Changed, 0, TText(), "the file changed while it was read");
    got += n;
  }
}

// Everything secret a call holds; wiped on every way out, exceptions included.
template <typename Cipher>
struct TEngineState {
  static constexpr int B = Cipher::BlockSize;

  Cipher cipher;
  uint8_t block[B] = {};
  uint8_t chain[B] = {};
  std::vector<uint8_t> input = std::vector<uint8_t>(ChunkSize);
  std::vector<uint8_t> output = std::vector<uint8_t>(ChunkSize);

  ~TEngineState() {
    SecureWipeObject(cipher);
    SecureWipe(block, sizeof block);
    SecureWipe(chain, sizeof chain);
    SecureWipe(input.data(), input.size());
    SecureWipe(output.data(), output.size());
  }
};

template <typename Cipher>
void MakeChainingBlock(const Cipher& cipher, uint8_t* block) {
  uint8_t seed[SnapshotByteCount];
  SystemSnapshotBytes(seed);
  MakeRandomBlock(Cipher::Recipe, seed, block);
  SecureWipe(seed, sizeof seed);
  cipher.EncipherSingle(block);
}

template <typename Cipher>
bool TransformStream(TProgress* progress, TByteSource& unbufferedSource,
                     TByteSink& unbufferedDestination, const uint8_t* key, int32_t keyLength,
                     uint8_t encrypt, int32_t startOffset) {
  constexpr int b = Cipher::BlockSize;
  const bool encrypting = encrypt == 1;
  const int kind = ChooseInt(encrypting, ProgressEncrypt, ProgressDecrypt);

  // A source shorter than its start offset (an encrypted file cut inside the
  // header) has no body: nothing is written, and the check of the output fails.
  int64_t length = unbufferedSource.Size() - startOffset;
  if (length <= 0) return encrypting || length == 0;
  // A body is C0, whole blocks and the final block. Bytes past the last whole
  // block are never deciphered, and a body without room for C0 and the final
  // block gives no output at all.
  bool wellFormed = true;
  if (!encrypting) {
    wellFormed = length % b == 0 && length >= 2 * b;
    length -= length % b;
    if (length < 2 * b) return false;
  }
  TReadAheadSource source(unbufferedSource);
  TWriteBehindSink destination(unbufferedDestination);

  int lastPercent = 0;
  if (progress) progress->Report(0, kind);

  TEngineState<Cipher> s;
  s.cipher.Init(key, keyLength, encrypt);

  const int64_t chunks = (length + ChunkSize - 1) / ChunkSize;
  std::size_t chunkBytes = 0;
  TChunkReader in;
  for (int64_t i = 1; i <= chunks; ++i) {
    // All chunks but the last are full, so every chunk starts on a block boundary.
    chunkBytes = i < chunks ? std::size_t(ChunkSize) : std::size_t(length - (i - 1) * ChunkSize);
    ReadChunk(source, s.input.data(), chunkBytes);
    in.Reset(s.input.data(), chunkBytes);

    if (progress) {
      const int percent = int(CalcPercent(100, chunks, i));
      if (percent != lastPercent) {
        lastPercent = percent;
        progress->Report(percent, kind);
      }
    }

    int32_t k = int32_t(chunkBytes / b);
    if (i == 1) {
      if (encrypting) {
        MakeChainingBlock(s.cipher, s.block);
        destination.Write(s.block, b);
      } else {
        // C0 is only ever a chaining value; it is never deciphered.
        in.Read(s.block, b);
        --k;
      }
      std::memcpy(s.chain, s.block, b);
    }
    // The last block of a body belongs to the final step.
    if (i == chunks && !encrypting) --k;

    std::size_t outBytes = 0;
    if (encrypting && k > 0) {
      // One chain: each step needs the cipher block before it, so the cipher runs the
      // chunk's whole blocks in one call; the chain becomes the last cipher block.
      outBytes = std::size_t(k) * b;
      s.cipher.EncipherBlocks(s.chain, in.Take(outBytes), s.output.data(), std::size_t(k));
      std::memcpy(s.chain, s.output.data() + outBytes - b, b);
    } else if (!encrypting && k > 0) {
      // Deciphering steps need only cipher blocks, so a cipher may run the blocks of a
      // chunk together; the chain becomes the chunk's last cipher block.
      outBytes = std::size_t(k) * b;
      const uint8_t* cipherBlocks = in.Take(outBytes);
      s.cipher.DecipherBlocks(s.chain, cipherBlocks, s.output.data(), std::size_t(k));
      std::memcpy(s.chain, cipherBlocks + outBytes - b, b);
    }
    if (outBytes > 0) destination.Write(s.output.data(), outBytes);
  }

  // The final block, from what the loop left of the last chunk: the r = L mod b
  // trailing plain bytes, or the last whole cipher block.
  if (encrypting) {
    std::memset(s.block, 0, b);
    in.Read(s.block, b);
    s.block[b - 1] = uint8_t(chunkBytes % b);
    s.cipher.Step(s.chain, s.block);
    destination.Write(s.block, b);
  } else {
    in.Read(s.block, b);
    s.cipher.Step(s.chain, s.block);
    // A wrong key or a damaged body yields any count up to 255; only 0..b-1 are
    // real, and a count beyond the block must not reach past it.
    const int count = s.block[b - 1];
    if (count > 0 && count < b) destination.Write(s.block, std::size_t(count));
    if (count >= b) wellFormed = false;
  }
  destination.Flush();

  if (progress) progress->Report(100, kind);
  return wellFormed;
}

}  // namespace

bool TransformStreamBlowfish(TProgress* progress, TByteSource& source, TByteSink& destination,
                             const uint8_t* key, int32_t keyLength, uint8_t encrypt,
                             int32_t startOffset) {
  return TransformStream<TBlowfishCipher>(progress, source, destination, key, keyLength, encrypt,
                                          startOffset);
}

bool TransformStreamAES(TProgress* progress, TByteSource& source, TByteSink& destination,
                        const uint8_t* key, int32_t keyLength, uint8_t encrypt,
                        int32_t startOffset) {
  return TransformStream<TAESCipher>(progress, source, destination, key, keyLength, encrypt,
                                     startOffset);
}
