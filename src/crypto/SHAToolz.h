// SHA-1, SHA-256, SHA-384 and SHA-512 (FIPS 180-2) as streaming digests.
//
// Each context is a plain record owned by the caller. Between calls every byte
// of the block buffer at position Fill or beyond is zero; Final relies on those
// zeros as padding. Final writes the digest and leaves the context all zero.
#pragma once

#include <cstdint>

constexpr unsigned SHA1DigestSize = 20;
constexpr unsigned SHA256DigestSize = 32;
constexpr unsigned SHA384DigestSize = 48;
constexpr unsigned SHA512DigestSize = 64;

struct TSHA1Context {
  uint32_t HighCount;  // bit count, upper 32 bits
  uint32_t LowCount;   // bit count, lower 32 bits
  uint32_t Fill;       // bytes waiting in Buffer, 0..63
  uint32_t H[5];
  uint8_t Buffer[64];
};

struct TSHA256Context {
  uint32_t HighCount;
  uint32_t LowCount;
  uint32_t Fill;
  uint32_t H[8];
  uint8_t Buffer[64];
};

// Shared by SHA-384 and SHA-512: only the initial values and the digest length differ.
struct TSHA512Context {
  uint64_t HighCount;  // 128-bit bit count, upper half
  uint64_t LowCount;
  uint32_t Fill;  // 0..127
  uint64_t H[8];
  uint8_t Buffer[128];
};

void SHA1Init(TSHA1Context& ctx);
void SHA1Update(TSHA1Context& ctx, const void* data, uint32_t length);
void SHA1Final(TSHA1Context& ctx, uint8_t digest[SHA1DigestSize]);
void SHA1Clear(TSHA1Context& ctx);
// Processes the full block buffer; only Update and Final call it (and benchmarks).
void SHA1Compress(TSHA1Context& ctx);

void SHA256Init(TSHA256Context& ctx);
void SHA256Update(TSHA256Context& ctx, const void* data, uint32_t length);
void SHA256Final(TSHA256Context& ctx, uint8_t digest[SHA256DigestSize]);
void SHA256Clear(TSHA256Context& ctx);
void SHA256Compress(TSHA256Context& ctx);

void SHA512Init(TSHA512Context& ctx);
void SHA384Init(TSHA512Context& ctx);
void SHA512Update(TSHA512Context& ctx, const void* data, uint32_t length);
void SHA512Final(TSHA512Context& ctx, uint8_t digest[SHA512DigestSize]);
void SHA384Final(TSHA512Context& ctx, uint8_t digest[SHA384DigestSize]);
void SHA512Clear(TSHA512Context& ctx);
void SHA512Compress(TSHA512Context& ctx);
