// SHA-1 compression on the x86 SHA extensions.
//
// sha1rnds4 runs four rounds on A, B, C, D held in lanes 3..0 of one register, with
// the four message words plus E in a second register (first word in lane 3);
// sha1nexte derives the next E from the A of four rounds back, and sha1msg1 /
// sha1msg2 expand the schedule four words at a time. The schedule exists only in
// registers; nothing of it lands in memory that this function could wipe.

#include "crypto/CpuFeatures.h"

#if SW_X86_EXTENSIONS

#include <immintrin.h>

#include <cstring>

#include "crypto/Implementation.h"
#include "crypto/Wipe.h"

// Quad g of the schedule, words 4g..4g+3, in the place of quad g - 4, its last use;
// m[(g + 1) & 3], m[(g + 2) & 3] and m[(g + 3) & 3] hold quads g - 3, g - 2, g - 1.
#define SHA1_EXPAND(g)                                                                 \
  m[(g)&3] = _mm_sha1msg2_epu32(                                                       \
      _mm_xor_si128(_mm_sha1msg1_epu32(m[(g)&3], m[((g) + 1) & 3]), m[((g) + 2) & 3]), \
      m[((g) + 3) & 3])

// Rounds 4g..4g+3; `previous` is the state from before the last four rounds, whose A
// becomes this group's E.
#define SHA1_GROUP(g)                                  \
  wordsAndE = _mm_sha1nexte_epu32(previous, m[(g)&3]); \
  previous = abcd;                                     \
  abcd = _mm_sha1rnds4_epu32(abcd, wordsAndE, (g) / 5)

#define SHA1_EXPANDED_GROUP(g) \
  SHA1_EXPAND(g);              \
  SHA1_GROUP(g)

#define SW_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace {

// Reverses all 16 bytes: each word becomes big-endian and the first word moves to lane 3.
SW_SHA_TARGET inline __m128i MessageQuad(__m128i bytes) {
  return _mm_shuffle_epi8(bytes,
                          _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

SW_SHA_TARGET inline __m128i Load(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// One compression on a state held in registers: A, B, C, D in lanes 3..0 of abcdState,
// E in lane 3 of eState (its other lanes zero); m holds the block's four quads.
SW_SHA_TARGET inline void CompressBlock(__m128i& abcdState, __m128i& eState, __m128i m[4]) {
  const __m128i abcdIn = abcdState;
  const __m128i eIn = eState;
  __m128i abcd = abcdIn;
  __m128i previous = abcd;
  __m128i wordsAndE = _mm_add_epi32(eIn, m[0]);
  abcd = _mm_sha1rnds4_epu32(abcd, wordsAndE, 0);
  SHA1_GROUP(1);
  SHA1_GROUP(2);
  SHA1_GROUP(3);
  SHA1_EXPANDED_GROUP(4);
  SHA1_EXPANDED_GROUP(5);
  SHA1_EXPANDED_GROUP(6);
  SHA1_EXPANDED_GROUP(7);
  SHA1_EXPANDED_GROUP(8);
  SHA1_EXPANDED_GROUP(9);
  SHA1_EXPANDED_GROUP(10);
  SHA1_EXPANDED_GROUP(11);
  SHA1_EXPANDED_GROUP(12);
  SHA1_EXPANDED_GROUP(13);
  SHA1_EXPANDED_GROUP(14);
  SHA1_EXPANDED_GROUP(15);
  SHA1_EXPANDED_GROUP(16);
  SHA1_EXPANDED_GROUP(17);
  SHA1_EXPANDED_GROUP(18);
  SHA1_EXPANDED_GROUP(19);
  abcdState = _mm_add_epi32(abcd, abcdIn);
  eState = _mm_sha1nexte_epu32(previous, eIn);
}

}  // namespace

SW_SHA_TARGET SW_VECTOR_STACK void SHA1CompressHardware(TSHA1Context& ctx) {
  ctx.Fill = 0;
  __m128i m[4];
  for (int q = 0; q < 4; ++q) m[q] = MessageQuad(Load(ctx.Buffer + 16 * q));
  // H[0..3] arrive in lanes 0..3; the instructions want A in lane 3.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ctx.H)), 0x1B);
  __m128i e = _mm_set_epi32(int(ctx.H[4]), 0, 0, 0);
  CompressBlock(abcd, e, m);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx.H), _mm_shuffle_epi32(abcd, 0x1B));
  ctx.H[4] = uint32_t(_mm_extract_epi32(e, 3));
  SecureWipe(ctx.Buffer, sizeof ctx.Buffer);
}

// The pool as the step reads it: windows that do not overlap, each read whole, so
// that the one a step changes, written back whole, can be handed straight to the
// next step's read. A byte written alone and read back inside a wider load has to
// reach the cache first, which would stall every step on the step before it.
//   bytes 0..7 and 8..11 (with the counter, the first quad of the message),
//   12..123 in seven windows of 16, 124..127 (with the marker, the ninth quad).
namespace {

SW_SHA_TARGET inline uint32_t Load32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// pool[p] ^= value, as a read and write of the window that holds p.
SW_SHA_TARGET inline void MixIntoPool(uint8_t* pool, uint32_t p, uint8_t value) {
  if (p < 8) {
    uint64_t window;
    std::memcpy(&window, pool, 8);
    window ^= uint64_t(value) << (8 * p);
    std::memcpy(pool, &window, 8);
  } else if (p < 12 || p >= 124) {
    uint8_t* at = pool + (p < 12 ? 8 : 124);
    const uint32_t window = Load32(at) ^ (uint32_t(value) << (8 * (p & 3)));
    std::memcpy(at, &window, 4);
  } else {
    uint8_t* at = pool + 12 + (p - 12) / 16 * 16;
    const __m128i lane = _mm_cmpeq_epi8(
        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
        _mm_set1_epi8(char(p - 12 - (p - 12) / 16 * 16)));
    const __m128i window = _mm_xor_si128(Load(at), _mm_and_si128(lane, _mm_set1_epi8(char(value))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), window);
  }
}

}  // namespace

// The 132-byte message is counter (4 bytes), pool (128), the marker 0x80, zeros and
// the bit length 1056: three blocks, whose quads come straight from the pool's
// windows, with nothing stored between the blocks.
SW_SHA_TARGET SW_VECTOR_STACK void GeneratorStepHardware(uint32_t counter, uint8_t* pool,
                                                          uint8_t* digest) {
  __m128i abcd = _mm_set_epi32(0x67452301, int(0xEFCDAB89u), int(0x98BADCFEu), 0x10325476);
  __m128i e = _mm_set_epi32(int(0xC3D2E1F0u), 0, 0, 0);
  __m128i m[4];
  // Block 1: the counter, then pool bytes 0..59.
  __m128i first = _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pool)), 4);
  first = _mm_insert_epi32(_mm_or_si128(first, _mm_cvtsi32_si128(int(counter))),
                           int(Load32(pool + 8)), 3);
  m[0] = MessageQuad(first);
  for (int q = 1; q < 4; ++q) m[q] = MessageQuad(Load(pool + 16 * q - 4));
  CompressBlock(abcd, e, m);
  // Block 2: pool bytes 60..123.
  for (int q = 0; q < 4; ++q) m[q] = MessageQuad(Load(pool + 60 + 16 * q));
  CompressBlock(abcd, e, m);
  // Block 3: pool bytes 124..127, the marker, zeros, and 1056 in the last two bytes.
  m[0] = MessageQuad(_mm_set_epi32(0, 0, 0x80, int(Load32(pool + 124))));
  m[1] = _mm_setzero_si128();
  m[2] = _mm_setzero_si128();
  m[3] = MessageQuad(_mm_set_epi32(0x20040000, 0, 0, 0));
  CompressBlock(abcd, e, m);
  // A in lane 3 becomes digest bytes 0..3, big-endian like every word of the digest.
  const __m128i firstFour = MessageQuad(abcd);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(digest), firstFour);
  const uint32_t lastWord = uint32_t(_mm_extract_epi32(e, 3));
  for (int i = 0; i < 4; ++i) digest[16 + i] = uint8_t(lastWord >> (24 - 8 * i));
  MixIntoPool(pool, counter % 128, uint8_t(_mm_cvtsi128_si32(firstFour)));
}

#undef SW_SHA_TARGET
#undef SHA1_EXPANDED_GROUP
#undef SHA1_GROUP
#undef SHA1_EXPAND

#endif  // SW_X86_EXTENSIONS
