// What the final block of a body says about a key without decrypting the rest:
// the writer puts the count of trailing bytes (below the block size) in its
// last byte and zeros between those bytes and the count. A wrong key gives a
// count that is that small only by chance (1 in 16 for AES, 1 in 32 for
// Blowfish), and zeros as well far more rarely, so the test sorts out most
// wrong settings at the cost of one block.
#pragma once

#include <cstdint>

#include "engine/CipherKey.h"

// How well a deciphered final block fits what the writer makes.
enum class TFinalBlockFit {
  None,   // its count is not below the block size: no encryption under this key wrote it
  Count,  // the count is possible, but the padding is not zero (damage, or chance)
  Exact,  // count and zero padding as the writer makes them
};

// 16 for AES, 8 for Blowfish.
int CipherBlockSize(TBlockCipher cipher);

struct TFinalBlockReading {
  TFinalBlockFit Fit = TFinalBlockFit::None;
  // For an exact fit, how many bytes were as the writer makes them (the count
  // and the zeros): b - count. A wrong key matches n of them by a chance of
  // 2^-8n, so the more, the likelier the key is the writer's.
  int Matched = 0;
};

// `lastTwo` is the last two blocks of a body (the block before the final one,
// C0 for a body of two blocks, then the final block): 2 * CipherBlockSize bytes.
[[nodiscard]] TFinalBlockReading ReadFinalBlock(const TCipherKey& key, const uint8_t* lastTwo);
