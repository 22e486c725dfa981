// One engine for both ciphers; a cipher enters only through the small traits
// records below (block size, set-up, single block, CBC step, runs of blocks).

#include "engine/Transform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Wipe.h"
#include "crypto/AESBlocks.h"
#include "crypto/CBCSteps.h"
#include "crypto/SecurityToolz.h"
#include "engine/BufferedStreams.h"
#include "platform/Toolz.h"

namespace {

struct TBlowfishCipher {
  static constexpr int BlockSize = BlowfishBlockSize;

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

// Fills buffer with exactly `count` bytes. The source was measured before the
// first chunk, so fewer bytes mean that the file shrank under the engine.
void ReadExactly(TByteSource& source, uint8_t* buffer, std::size_t count) {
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

// The body as the engine takes it: in order, from chunks of ChunkSize bytes read
// whole from the source. A chunk is read, and its share reported, when the first
// of its bytes is wanted. Every chunk but the last is whole blocks, so a block
// never straddles two chunks.
class TChunkedBody {
 public:
  TChunkedBody(TByteSource& source, int64_t length, uint8_t* buffer, TProgress* progress, int kind)
      : source_(source),
        lender_(dynamic_cast<TLendingSource*>(&source)),
        length_(length),
        chunks_((length + ChunkSize - 1) / ChunkSize),
        buffer_(buffer),
        progress_(progress),
        kind_(kind),
        percent_(100, chunks_) {}

  // How many of the next `most` bytes the chunk at hand holds; once it is used
  // up, the next chunk is read first. Ask only for bytes the body has.
  std::size_t Next(std::size_t most) {
    if (position_ == size_ && most > 0) ReadNextChunk();
    return std::min(most, size_ - position_);
  }
  // The next `count` bytes in place; they are in the chunk at hand (Next).
  const uint8_t* Take(std::size_t count) {
    const uint8_t* start = chunk_ + position_;
    position_ += count;
    return start;
  }
  // The next `count` bytes of one block, or fewer (a final block's trailing bytes).
  void Copy(uint8_t* block, std::size_t count) { std::memcpy(block, Take(Next(count)), count); }

 private:
  void ReadNextChunk() {
    ++index_;
    size_ =
        index_ < chunks_ ? std::size_t(ChunkSize) : std::size_t(length_ - (index_ - 1) * ChunkSize);
    ReadChunk();
    position_ = 0;
    if (!progress_) return;
    const int percent = int(percent_.At(index_));
    if (percent != lastPercent_) {
      lastPercent_ = percent;
      progress_->Report(percent, kind_);
    }
  }

  // A lending source lends its chunks where they lie, unless one straddles
  // two of its blocks; other sources fill the buffer.
  void ReadChunk() {
    std::size_t got = 0;
    if (lender_) {
      got = lender_->Lend(chunk_, size_);
      if (got == size_) return;
      if (got > 0) std::memcpy(buffer_, chunk_, got);
    }
    chunk_ = buffer_;
    ReadExactly(source_, buffer_ + got, size_ - got);
  }

  TByteSource& source_;
  TLendingSource* const lender_;
  const int64_t length_, chunks_;
  uint8_t* buffer_;
  const uint8_t* chunk_ = nullptr;  // the chunk at hand: lent, or in buffer_
  TProgress* progress_;
  const int kind_;
  TPercentTracker percent_;
  int64_t index_ = 0;  // chunks read
  std::size_t size_ = 0, position_ = 0;
  int lastPercent_ = 0;  // 0 is reported before the first chunk
};

template <typename Cipher>
bool TransformStream(TProgress* progress, TByteSource& source, TEngineSink& destination,
                     const uint8_t* key, int32_t keyLength, uint8_t encrypt, int32_t startOffset,
                     const uint8_t* firstBlock) {
  constexpr int b = Cipher::BlockSize;
  const bool encrypting = encrypt == 1;
  const int kind = ChooseInt(encrypting, ProgressEncrypt, ProgressDecrypt);

  // A source shorter than its start offset (an encrypted file cut inside the
  // header) has no body: nothing is written, and the check of the output fails.
  int64_t length = source.Size() - startOffset;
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

  if (progress) progress->Report(0, kind);

  TEngineState<Cipher> s;
  s.cipher.Init(key, keyLength, encrypt);
  TChunkedBody body(source, length, s.input.data(), progress, kind);

  // C0 starts the chain. Decrypting, it is only ever a chaining value; it is
  // never deciphered.
  if (encrypting) {
    std::memcpy(s.chain, firstBlock, b);
    s.cipher.EncipherSingle(s.chain);
    destination.Write(s.chain, b);
  } else {
    body.Copy(s.chain, b);
  }

  // The whole blocks between C0 and the final block, as many per call as the
  // chunk at hand holds. Each step needs the cipher block before it, so the
  // chain becomes the run's last cipher block: the output when encrypting, the
  // input when decrypting.
  const auto runBlocks = encrypting ? &Cipher::EncipherBlocks : &Cipher::DecipherBlocks;
  for (int64_t blocks = encrypting ? length / b : length / b - 2; blocks > 0;) {
    const std::size_t wanted = std::size_t(std::min<int64_t>(blocks, ChunkSize / b)) * b;
    const std::size_t bytes = body.Next(wanted);
    const uint8_t* in = body.Take(bytes);
    // Made where the sink will pass them on, if it has room in one piece.
    uint8_t* const room = destination.Room(bytes);
    uint8_t* const out = room != nullptr ? room : s.output.data();
    (s.cipher.*runBlocks)(s.chain, in, out, bytes / b);
    std::memcpy(s.chain, (encrypting ? out : in) + bytes - b, b);
    if (room != nullptr)
      destination.Filled(bytes);
    else
      destination.Write(s.output.data(), bytes);
    blocks -= int64_t(bytes / b);
  }

  // The final block: the r = L mod b trailing plain bytes, or the last whole
  // cipher block.
  if (encrypting) {
    const int r = int(length % b);
    std::memset(s.block, 0, b);
    body.Copy(s.block, std::size_t(r));
    s.block[b - 1] = uint8_t(r);
    s.cipher.Step(s.chain, s.block);
    destination.Write(s.block, b);
  } else {
    body.Copy(s.block, b);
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

bool TransformStreamBlowfish(TProgress* progress, TByteSource& source, TEngineSink& destination,
                             const uint8_t* key, int32_t keyLength, uint8_t encrypt,
                             int32_t startOffset, const uint8_t* firstBlock) {
  return TransformStream<TBlowfishCipher>(progress, source, destination, key, keyLength, encrypt,
                                          startOffset, firstBlock);
}

bool TransformStreamAES(TProgress* progress, TByteSource& source, TEngineSink& destination,
                        const uint8_t* key, int32_t keyLength, uint8_t encrypt, int32_t startOffset,
                        const uint8_t* firstBlock) {
  return TransformStream<TAESCipher>(progress, source, destination, key, keyLength, encrypt,
                                     startOffset, firstBlock);
}
