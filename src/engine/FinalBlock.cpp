/*
 * Judges a key by the end of a body: the final block is deciphered alone, chained with the one
 * before it, and its count byte and padding are compared with what the writer leaves.
 */
#include "engine/FinalBlock.h"

#include <cstring>

#include "base/Wipe.h"
#include "crypto/SecurityToolz.h"

int CipherBlockSize(TBlockCipher cipher) {
  return cipher == TBlockCipher::AES ? int(AESBlockSize) : int(BlowfishBlockSize);
}

namespace {

// F = D(final) xor the block before it, as the reader computes it.
void DecipherFinalBlock(const TCipherKey& key, const uint8_t* lastTwo, uint8_t* f) {
  const int b = CipherBlockSize(key.Cipher);
  std::memcpy(f, lastTwo + b, std::size_t(b));
  if (key.Cipher == TBlockCipher::AES) {
    TAESContext ctx;
    AESInit(key.Bytes, key.Length, ctx, 0);
    AESCBCStep(ctx, lastTwo, f);
    SecureWipeObject(ctx);
  } else {
    TBlowfishContext ctx;
    BlowfishInit(key.Bytes, key.Length, ctx);
    BlowfishCBCStep(ctx, lastTwo, f, 0);
    SecureWipeObject(ctx);
  }
}

}  // namespace

TFinalBlockReading ReadFinalBlock(const TCipherKey& key, const uint8_t* lastTwo) {
  const int b = CipherBlockSize(key.Cipher);
  uint8_t f[AESBlockSize];
  DecipherFinalBlock(key, lastTwo, f);
  const int count = f[b - 1];
  TFinalBlockReading reading;
  if (count < b) {
    reading.Fit = TFinalBlockFit::Exact;
    // For AES with a count of 5, bytes 5 to 14 must be zero and byte 15 is the count, so 16 - 5 =
    // 11 bytes match. With a count of 15 the loop has nothing to test and Matched is 1.
    reading.Matched = b - count;
    for (int i = count; i < b - 1; ++i)
      if (f[i] != 0) reading = {TFinalBlockFit::Count, 0};
  }
  // The block holds the end of the plain text.
  SecureWipe(f, sizeof f);
  return reading;
}
