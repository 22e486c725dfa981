// The engine (engine/Transform.h) as every caller runs it: the source is read
// ahead and the destination written behind in larger blocks, on threads of
// their own (engine/BufferedStreams.h), while the engine keeps its 4096-byte
// chunks; encrypting, the first block comes from a fresh system snapshot through
// the cipher's random block recipe (engine/RandomBlock.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/BufferedStreams.h"
#include "engine/CipherKey.h"
#include "engine/Progress.h"
#include "engine/Transform.h"
#include "platform/FileSystem.h"

// First blocks for the encryptions of a batch. Two generators stepped
// together cost little more than one (MakeRandomBlockPair), so while more
// encryptions are to come an encryption that finds no block left makes two,
// each from a system snapshot of its own, and leaves one for the next. Each
// block is given out once. Wiped when it goes.
class TFirstBlocks {
 public:
  // `expected`: how many encryptions will take a block.
  explicit TFirstBlocks(std::size_t expected) : left_(expected) { spares_.reserve(MaxSpares); }
  ~TFirstBlocks();
  TFirstBlocks(const TFirstBlocks&) = delete;
  TFirstBlocks& operator=(const TFirstBlocks&) = delete;

  // A fresh plain first block for `cipher` (one cipher block); from any thread.
  void Take(TBlockCipher cipher, uint8_t* block);

 private:
  // Never moved to new memory, which would leave copies unwiped.
  static constexpr std::size_t MaxSpares = 64;
  struct TSpare {
    TBlockCipher Cipher;
    uint8_t Bytes[16];
  };
  std::mutex mutex_;
  std::size_t left_;
  std::vector<TSpare> spares_;
};

// Arguments and result as for TransformStreamAES; the destination has received
// everything when the call returns. Encrypting, the first block comes from
// `firstBlocks` where a batch has them, or is made for this file alone.
[[nodiscard]] bool TransformFile(const TCipherKey& key, TDirection direction, TProgress* progress,
                                 TByteSource& source, TByteSink& destination, int32_t startOffset,
                                 TFirstBlocks* firstBlocks = nullptr);

// The same with the plain first block given (one cipher block; null when
// decrypting), so that an encryption's output is known in advance.
[[nodiscard]] bool TransformFileWithFirstBlock(const TCipherKey& key, TDirection direction,
                                               TProgress* progress, TByteSource& source,
                                               TByteSink& destination, int32_t startOffset,
                                               const uint8_t* firstBlock);

// A decryption with no streams of its own, on the caller's thread: for a
// caller that already reads in large blocks (its source lends them) and whose
// destination only looks at the bytes, where further threads would only add
// copies.
[[nodiscard]] bool DecryptLent(const TCipherKey& key, TProgress* progress, TLendingSource& source,
                               TEngineSink& destination, int32_t startOffset);
