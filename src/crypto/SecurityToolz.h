// MD5 (RFC 1321), the two block ciphers and their CBC steps.
//
// All records are plain values owned by the caller. A cipher direction is a
// one-byte flag: 1 enciphers, any other value deciphers.
#pragma once

#include <cstdint>

#include "base/Types.h"

constexpr unsigned MD5DigestSize = 16;

// ---- MD5 -------------------------------------------------------------------

struct TMD5Context {
  uint32_t LowCount;   // bit count, lower 32 bits; (LowCount / 8) mod 64 bytes wait in Buffer
  uint32_t HighCount;  // bit count, upper 32 bits
  uint32_t State[4];   // A, B, C, D
  uint8_t Buffer[64];
};

void MD5Init(TMD5Context& ctx);
void MD5Update(TMD5Context& ctx, const void* data, int32_t length);
// Pads and writes the digest; the context keeps the padded state and is not cleared.
void MD5Final(TMD5Context& ctx, uint8_t digest[MD5DigestSize]);
void MD5Transform(uint32_t state[4], const uint32_t block[16]);

void MD5Buffer(const void* data, int32_t length, uint8_t digest[MD5DigestSize]);
void MD5ByteString(const TByteString& text, uint8_t digest[MD5DigestSize]);

// ---- Shared ----------------------------------------------------------------

// dest[i] ^= source[i] for i in 0..count-1.
void XorBytes(void* dest, const void* source, uint32_t count);

// ---- Blowfish (this program's block operation) -----------------------------
//
// Tables and key schedule are those of the published cipher, but the block
// operation reads halves little-endian, evaluates F only on the entry halves and
// does not exchange halves at the end. Stored files depend on exactly this.

constexpr unsigned BlowfishBlockSize = 8;

struct TBlowfishContext {
  uint32_t P[18];
  uint32_t S[4][256];
};

void BlowfishInit(const uint8_t* key, int32_t keyLength, TBlowfishContext& ctx);
void BlowfishBlock(const TBlowfishContext& ctx, uint8_t block[BlowfishBlockSize], uint8_t encrypt);
void BlowfishCBCStep(const TBlowfishContext& ctx, const uint8_t chain[BlowfishBlockSize],
                     uint8_t block[BlowfishBlockSize], uint8_t encrypt);

// ---- AES (FIPS-197) ----------------------------------------------------------

constexpr unsigned AESBlockSize = 16;

struct TAESContext {
  uint8_t Encrypt;  // direction fixed at init
  int32_t Rounds;   // Nr: 10, 12 or 14 for the standard key sizes
  uint32_t W[60];   // round-key words; each holds four schedule bytes in memory order
};

void AESInit(const uint8_t* key, int32_t keyLength, TAESContext& ctx, uint8_t encrypt);
void AESBlock(const TAESContext& ctx, uint8_t block[AESBlockSize]);
void AESCBCStep(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                uint8_t block[AESBlockSize]);
