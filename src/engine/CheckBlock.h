// The check block of an encrypted file: a digest of the plain content mixed with
// the key, so that a decryption can tell a right result from a wrong one.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "crypto/SecurityToolz.h"

constexpr int CheckBlockSize = 16;

// A pure function of the plain file's MD5 digest and the key bytes. Stored files
// depend on every draw of the generator; nothing may be reordered.
void DeriveCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key, int32_t keyLength,
                      uint8_t block[CheckBlockSize]);

// 32 upper-case hexadecimal digits, two per byte, high digit first. Two blocks are
// equal exactly when their texts are.
TByteString CheckBlockText(const uint8_t block[CheckBlockSize]);
