// The engine (engine/Transform.h) as every caller runs it: the source is read
// ahead and the destination written behind in larger blocks, on threads of
// their own (engine/BufferedStreams.h), while the engine keeps its 4096-byte
// chunks; encrypting, the first block comes from a fresh system snapshot through
// the cipher's random block recipe (engine/RandomBlock.h).
#pragma once

#include <cstdint>

#include "engine/BufferedStreams.h"
#include "engine/CipherKey.h"
#include "engine/Progress.h"
#include "engine/Transform.h"
#include "platform/FileSystem.h"

// Arguments and result as for TransformStreamAES; the destination has received
// everything when the call returns.
[[nodiscard]] bool TransformFile(const TCipherKey& key, TDirection direction, TProgress* progress,
                                 TByteSource& source, TByteSink& destination, int32_t startOffset);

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
