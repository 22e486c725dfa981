// The CBC file transform engine: turns a plain stream into the body of an
// encrypted file and back, one chunk of 4096 bytes at a time. Underneath, the
// streams are read ahead and written behind in larger blocks on threads of their
// own (engine/BufferedStreams.h); the chunks, the output and the progress are the same.
#pragma once

#include <cstdint>

#include "engine/Progress.h"
#include "platform/FileSystem.h"

constexpr int ChunkSize = 4096;

// source stands at startOffset; its data runs to its end. The output is
// appended to destination. encrypt: exactly 1 encrypts, anything else decrypts.
// Decrypting, only whole blocks are deciphered, and the output never holds more
// than the body's blocks can. The result is false when the body cannot have
// been written by the encryption: not C0, whole blocks and a final block, or a
// final block whose count is not below the block size (damage, or another key).
bool TransformStreamBlowfish(TProgress* progress, TByteSource& source, TByteSink& destination,
                             const uint8_t* key, int32_t keyLength, uint8_t encrypt,
                             int32_t startOffset);
bool TransformStreamAES(TProgress* progress, TByteSource& source, TByteSink& destination,
                        const uint8_t* key, int32_t keyLength, uint8_t encrypt,
                        int32_t startOffset);
