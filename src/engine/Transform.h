// The CBC file transform engine: turns a plain stream into the body of an
// encrypted file and back, reading its input in chunks of 4096 bytes. A body is
// C0 (the enciphered first block), the whole plain blocks chained in CBC, and the
// final block, which holds the trailing bytes and their count in its last byte.
//
// The engine only computes: it is handed the plain first block and streams that
// its caller has set up (engine/FileTransform.h reads ahead and writes behind on
// threads of their own and makes the first block from the system snapshot).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Progress.h"
#include "platform/FileSystem.h"

constexpr int ChunkSize = 4096;

// Where the engine writes. A write may still be on its way when Write returns;
// Flush returns once every write has arrived, and throws what went wrong on the way.
class TEngineSink : public TByteSink {
 public:
  virtual void Flush() = 0;
  // Room for exactly `size` bytes that the engine makes in place, handed on
  // by Filled; null (the default) when the sink has none: Write them then.
  virtual uint8_t* Room(std::size_t) { return nullptr; }
  virtual void Filled(std::size_t) {}
};

// source stands at startOffset; its data runs to its end. The output is
// appended to destination, which is flushed before the last report of 100.
// encrypt: exactly 1 encrypts, anything else decrypts. Encrypting, firstBlock is
// the plain first block (one cipher block), enciphered to make C0; decrypting
// reads C0 from the body and firstBlock may be null.
// Decrypting, only whole blocks are deciphered, and the output never holds more
// than the body's blocks can. The result is false when the body cannot have
// been written by the encryption: not C0, whole blocks and a final block, or a
// final block whose count is not below the block size (damage, or another key).
// Progress: 0, then the share of the 4096-byte chunks read whenever it changes,
// then 100 once more at the end; nothing for a body with nothing to transform.
[[nodiscard]] bool TransformStreamBlowfish(TProgress* progress, TByteSource& source,
                                           TEngineSink& destination, const uint8_t* key,
                                           int32_t keyLength, uint8_t encrypt, int32_t startOffset,
                                           const uint8_t* firstBlock);
[[nodiscard]] bool TransformStreamAES(TProgress* progress, TByteSource& source,
                                      TEngineSink& destination, const uint8_t* key,
                                      int32_t keyLength, uint8_t encrypt, int32_t startOffset,
                                      const uint8_t* firstBlock);
