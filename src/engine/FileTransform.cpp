/*
 * Carries a byte stream through the AES or Blowfish engine in either direction. TransformFile
 * prepares a plain first block when encrypting, from the batch's pool or a new snapshot, and hands
 * it to TransformFileWithFirstBlock, which wraps source and destination in the threaded streams
 * and runs the engine. DecryptLent runs the same engine directly on the caller's streams. The pool
 * may be shared between threads: a mutex guards its count and its spares, while the blocks
 * themselves are made outside the lock.
 */
#include "engine/FileTransform.h"

#include <cstring>
#include <utility>

#include "base/Wipe.h"
#include "crypto/SecurityToolz.h"
#include "engine/BufferedStreams.h"
#include "engine/RandomBlock.h"
#include "engine/Transform.h"
#include "platform/SystemSnapshot.h"

namespace {

// The write-behind sink as the engine writes to it.
class TWriteBehindEngineSink final : public TEngineSink {
 public:
  explicit TWriteBehindEngineSink(TByteSink& sink) : sink_(sink) {}
  void Write(const void* data, std::size_t size) override { sink_.Write(data, size); }
  void Flush() override { sink_.Flush(); }
  uint8_t* Room(std::size_t size) override { return sink_.Room(size); }
  void Filled(std::size_t size) override { sink_.Filled(size); }

 private:
  TWriteBehindSink sink_;
};

// The plain first block, as secret as the key until it is enciphered: wiped
// however the transform ends.
struct TFirstBlock {
  uint8_t Bytes[AESBlockSize] = {};
  ~TFirstBlock() { SecureWipe(Bytes, sizeof Bytes); }
};

const TRandomBlockRecipe& RecipeOf(TBlockCipher cipher) {
  return cipher == TBlockCipher::AES ? AESRandomBlock : BlowfishRandomBlock;
}

void MakeFirstBlock(TBlockCipher cipher, uint8_t* block) {
  uint8_t seed[SnapshotByteCount];
  SystemSnapshotBytes(seed);
  MakeRandomBlock(RecipeOf(cipher), seed, block);
  // The recipe gives the same block for the same seed, so a seed left on the stack would give the
  // block away.
  SecureWipe(seed, sizeof seed);
}

}  // namespace

TFirstBlocks::~TFirstBlocks() {
  if (!spares_.empty()) SecureWipe(spares_.data(), spares_.size() * sizeof spares_[0]);
}

void TFirstBlocks::Take(TBlockCipher cipher, uint8_t* block) {
  const std::size_t size = cipher == TBlockCipher::AES ? AESBlockSize : BlowfishBlockSize;
  bool pair = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // This call is counted off first, so left_ then means the encryptions after it. With 3
    // expected, one cipher and calls one after another, the first call sees 2 left and no spare
    // and makes two blocks, the second takes the spare, and the third sees 0 left and makes one.
    if (left_ > 0) --left_;
    for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
      if (spare->Cipher != cipher) continue;
      std::memcpy(block, spare->Bytes, size);
      // pop_back clears no memory and the destructor wipes just the entries still in the vector,
      // so the bytes must go before the entry does.
      SecureWipe(spare->Bytes, sizeof spare->Bytes);
      std::swap(*spare, spares_.back());
      spares_.pop_back();
      return;
    }
    // A second block only for an encryption still to come that no spare serves.
    pair = left_ > spares_.size() && spares_.size() < MaxSpares;
  }
  if (!pair) {
    MakeFirstBlock(cipher, block);
    return;
  }
  uint8_t seeds[2][SnapshotByteCount];
  SystemSnapshotBytes(seeds[0]);
  SystemSnapshotBytes(seeds[1]);
  TSpare spare{cipher, {}};
  MakeRandomBlockPair(RecipeOf(cipher), seeds[0], seeds[1], block, spare.Bytes);
  SecureWipe(seeds, sizeof seeds);
  const std::lock_guard<std::mutex> lock(mutex_);
  spares_.push_back(spare);
  SecureWipe(spare.Bytes, sizeof spare.Bytes);
}

bool TransformFile(const TCipherKey& key, TDirection direction, TProgress* progress,
                   TByteSource& source, TByteSink& destination, int32_t startOffset,
                   TFirstBlocks* firstBlocks) {
  // Has to live until the engine has returned, since the pointer passed on below points into it.
  TFirstBlock first;
  const bool encrypting = direction == TDirection::Encrypt;
  if (encrypting && firstBlocks != nullptr)
    firstBlocks->Take(key.Cipher, first.Bytes);
  else if (encrypting)
    MakeFirstBlock(key.Cipher, first.Bytes);
  return TransformFileWithFirstBlock(key, direction, progress, source, destination, startOffset,
                                     encrypting ? first.Bytes : nullptr);
}

bool TransformFileWithFirstBlock(const TCipherKey& key, TDirection direction, TProgress* progress,
                                 TByteSource& source, TByteSink& destination, int32_t startOffset,
                                 const uint8_t* firstBlock) {
  TReadAheadSource readAhead(source);
  TWriteBehindEngineSink writeBehind(destination);
  const auto run = key.Cipher == TBlockCipher::AES ? TransformStreamAES : TransformStreamBlowfish;
  // The block functions take the direction as their one-byte flag.
  const uint8_t flag = direction == TDirection::Encrypt ? 1 : 0;
  return run(progress, readAhead, writeBehind, key.Bytes, key.Length, flag, startOffset,
             firstBlock);
}

bool DecryptLent(const TCipherKey& key, TProgress* progress, TLendingSource& source,
                 TEngineSink& destination, int32_t startOffset) {
  const auto run = key.Cipher == TBlockCipher::AES ? TransformStreamAES : TransformStreamBlowfish;
  // Flag 0 selects decryption, which takes no first block from the caller.
  return run(progress, source, destination, key.Bytes, key.Length, 0, startOffset, nullptr);
}
