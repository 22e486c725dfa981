// The check block of an encrypted file: a digest of the plain content mixed with
// the key, so that a decryption can tell a right result from a wrong one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Types.h"
#include "crypto/SecurityToolz.h"
#include "engine/CheckBlockMix.h"

constexpr int CheckBlockSize = 16;

// A pure function of the plain file's MD5 digest and the key bytes. Stored files
// depend on every draw of the generator; nothing may be reordered.
void DeriveCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key, int32_t keyLength,
                      uint8_t block[CheckBlockSize]);

// The check blocks of `count` digests (16 bytes each, one after the other) with one
// key, into `blocks` (16 bytes each): each the block DeriveCheckBlock gives, for
// the cost of one.
void DeriveCheckBlocks(const uint8_t* key, int32_t keyLength, const uint8_t* digests,
                       std::size_t count, uint8_t* blocks);

// All that a check block takes of the key (engine/CheckBlockMix.h): making one costs
// what a check block costs (tens of milliseconds of hashing), and each block
// derived with it afterwards next to nothing. Holds what the key revealed; wiped
// when it goes.
class TCheckBlockKey {
 public:
  TCheckBlockKey(const uint8_t* key, int32_t keyLength);
  ~TCheckBlockKey();
  TCheckBlockKey(const TCheckBlockKey&) = delete;
  TCheckBlockKey& operator=(const TCheckBlockKey&) = delete;

  void Derive(const uint8_t digest[MD5DigestSize], uint8_t block[CheckBlockSize]) const;

 private:
  TCheckBlockMix mix_;
};

// 32 upper-case hexadecimal digits, two per byte, high digit first. Two blocks are
// equal exactly when their texts are.
TByteString CheckBlockText(const uint8_t block[CheckBlockSize]);
