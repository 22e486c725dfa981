// SHA-1 (FIPS 180-2).
//
// Key derivation runs millions of compressions through the hash-based generator,
// so the 80 rounds are written out with the working variables in locals, and the
// message schedule is a 16-word window that is expanded as the rounds go. A
// schedule of all 80 words, expanded first, measured about three times slower.
// Processors with the SHA extensions run SHA1Hardware.cpp instead; the choice is
// made once, at the first compression.

#include <cstring>

#include "base/Endian.h"
#include "base/Wipe.h"
#include "crypto/Implementation.h"
#include "crypto/RuntimeChoice.h"
#include "crypto/SHABlocks.h"
#include "crypto/SHAToolz.h"

namespace {

inline uint32_t Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Round functions of the four stages: choose, parity, majority, parity.
inline uint32_t Choose(uint32_t b, uint32_t c, uint32_t d) {
  return d ^ (b & (c ^ d));
}
inline uint32_t Parity(uint32_t b, uint32_t c, uint32_t d) {
  return b ^ c ^ d;
}
inline uint32_t Majority(uint32_t b, uint32_t c, uint32_t d) {
  return (b & c) | (d & (b | c));
}

// Word i of the message schedule. The schedule is a window of 16 words: from
// i = 16 on, word i is computed in the place of word i - 16, its last use.
inline uint32_t ScheduleWord(uint32_t w[16], int i) {
  if (i < 16) return w[i];
  w[i & 15] = Rotl(w[(i - 3) & 15] ^ w[(i - 8) & 15] ^ w[(i - 14) & 15] ^ w[i & 15], 1);
  return w[i & 15];
}

}  // namespace

// One round: the new value lands in e and b is rotated; the next round takes
// (e, a, b, c, d) in the places of (a, b, c, d, e).
#define SHA1_ROUND(f, k, a, b, c, d, e, i)               \
  e += Rotl(a, 5) + f(b, c, d) + k + ScheduleWord(w, i); \
  b = Rotl(b, 30)

#define SHA1_FIVE_ROUNDS(f, k, i)         \
  SHA1_ROUND(f, k, a, b, c, d, e, i);     \
  SHA1_ROUND(f, k, e, a, b, c, d, i + 1); \
  SHA1_ROUND(f, k, d, e, a, b, c, i + 2); \
  SHA1_ROUND(f, k, c, d, e, a, b, i + 3); \
  SHA1_ROUND(f, k, b, c, d, e, a, i + 4)

void SHA1CompressPortable(TSHA1Context& ctx) {
  ctx.Fill = 0;
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE32(ctx.Buffer + 4 * i);

  uint32_t a = ctx.H[0], b = ctx.H[1], c = ctx.H[2], d = ctx.H[3], e = ctx.H[4];

  SHA1_FIVE_ROUNDS(Choose, 0x5A827999u, 0);
  SHA1_FIVE_ROUNDS(Choose, 0x5A827999u, 5);
  SHA1_FIVE_ROUNDS(Choose, 0x5A827999u, 10);
  SHA1_FIVE_ROUNDS(Choose, 0x5A827999u, 15);

  SHA1_FIVE_ROUNDS(Parity, 0x6ED9EBA1u, 20);
  SHA1_FIVE_ROUNDS(Parity, 0x6ED9EBA1u, 25);
  SHA1_FIVE_ROUNDS(Parity, 0x6ED9EBA1u, 30);
  SHA1_FIVE_ROUNDS(Parity, 0x6ED9EBA1u, 35);

  SHA1_FIVE_ROUNDS(Majority, 0x8F1BBCDCu, 40);
  SHA1_FIVE_ROUNDS(Majority, 0x8F1BBCDCu, 45);
  SHA1_FIVE_ROUNDS(Majority, 0x8F1BBCDCu, 50);
  SHA1_FIVE_ROUNDS(Majority, 0x8F1BBCDCu, 55);

  SHA1_FIVE_ROUNDS(Parity, 0xCA62C1D6u, 60);
  SHA1_FIVE_ROUNDS(Parity, 0xCA62C1D6u, 65);
  SHA1_FIVE_ROUNDS(Parity, 0xCA62C1D6u, 70);
  SHA1_FIVE_ROUNDS(Parity, 0xCA62C1D6u, 75);

  ctx.H[0] += a;
  ctx.H[1] += b;
  ctx.H[2] += c;
  ctx.H[3] += d;
  ctx.H[4] += e;

  SecureWipe(w, sizeof w);
  SecureWipe(ctx.Buffer, sizeof ctx.Buffer);
}

#undef SHA1_FIVE_ROUNDS
#undef SHA1_ROUND

namespace {

using TSHA1Choice = TRuntimeChoice<void (*)(TSHA1Context&), &SHA1CompressPortable,
                                   SW_HARDWARE_OR(&SHA1CompressPortable, &SHA1CompressHardware),
                                   &CpuHasSHAInstructions>;

}  // namespace

#ifdef SW_COUNT_SHA1_COMPRESSIONS
// Only the benchmark's counting program is built with this: it tells how many
// compressions a key derivation makes, so their time can be set against a peer's.
namespace {
uint64_t gCompressions = 0;
}
uint64_t SHA1CompressionCount() {
  return gCompressions;
}
void SHA1CountCompressions(uint64_t count) {
  gCompressions += count;
}
#endif

void SHA1Compress(TSHA1Context& ctx) {
#ifdef SW_COUNT_SHA1_COMPRESSIONS
  ++gCompressions;
#endif
  TSHA1Choice::Run(ctx);
}

bool SetSHA1Implementation(TImplementation implementation) {
  return TSHA1Choice::Set(implementation);
}

TImplementation SHA1Implementation() {
  return TSHA1Choice::Get();
}

void SHA1Clear(TSHA1Context& ctx) {
  SecureWipeObject(ctx);
}

void SHA1Init(TSHA1Context& ctx) {
  SHA1Clear(ctx);
  ctx.H[0] = 0x67452301u;
  ctx.H[1] = 0xEFCDAB89u;
  ctx.H[2] = 0x98BADCFEu;
  ctx.H[3] = 0x10325476u;
  ctx.H[4] = 0xC3D2E1F0u;
}

void SHA1Update(TSHA1Context& ctx, const void* data, uint32_t length) {
  AddBitCount32(ctx, length);
  AbsorbBytes<TSHA1Context, SHA1Compress>(ctx, data, length);
}

void SHA1Final(TSHA1Context& ctx, uint8_t digest[SHA1DigestSize]) {
  PadWith64BitLength<TSHA1Context, SHA1Compress>(ctx);
  for (unsigned i = 0; i < 5; ++i) StoreBE32(digest + 4 * i, ctx.H[i]);
  SHA1Clear(ctx);
}
