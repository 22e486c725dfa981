// CBC enciphering and deciphering of many AES blocks in one call, for the file engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/SecurityToolz.h"

// out block i = AESBlock(in block i) XOR in block i - 1, where chain stands for in
// block -1: the same bytes as `count` chained AESCBCStep calls. ctx must decipher,
// and out must not overlap in or chain. The blocks do not depend on each other, so
// the AES-NI path works on several at once.
void AESDecipherCBCBlocks(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                          const uint8_t* in, uint8_t* out, std::size_t count);

// out block i = AESBlock(in block i XOR out block i - 1), where chain stands for out
// block -1: the same bytes as `count` chained AESCBCStep calls. ctx must encipher;
// out may be in. Each block needs the one before, so the gain over single steps is
// that the round keys and the chain stay in registers.
void AESEncipherCBCBlocks(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                          const uint8_t* in, uint8_t* out, std::size_t count);
