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

#include "base/Wipe.h"
#include "crypto/Implementation.h"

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

// Groups 4..19, each with the quad of the schedule it expands first.
#define SHA1_GROUPS_4_TO_19(group) \
  group(4);                        \
  group(5);                        \
  group(6);                        \
  group(7);                        \
  group(8);                        \
  group(9);                        \
  group(10);                       \
  group(11);                       \
  group(12);                       \
  group(13);                       \
  group(14);                       \
  group(15);                       \
  group(16);                       \
  group(17);                       \
  group(18);                       \
  group(19)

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
  SHA1_GROUPS_4_TO_19(SHA1_EXPANDED_GROUP);
  abcdState = _mm_add_epi32(abcd, abcdIn);
  eState = _mm_sha1nexte_epu32(previous, eIn);
}

// Two compressions of unrelated chains, a group of each in turn, so that one
// chain's rounds can issue while the other's wait for their results.
#define SHA1_PAIR_GROUP(g)                                 \
  wordsAndEX = _mm_sha1nexte_epu32(previousX, mx[(g)&3]);  \
  previousX = abcdX;                                       \
  abcdX = _mm_sha1rnds4_epu32(abcdX, wordsAndEX, (g) / 5); \
  wordsAndEY = _mm_sha1nexte_epu32(previousY, my[(g)&3]);  \
  previousY = abcdY;                                       \
  abcdY = _mm_sha1rnds4_epu32(abcdY, wordsAndEY, (g) / 5)

#define SHA1_PAIR_EXPAND(g)                                                               \
  mx[(g)&3] = _mm_sha1msg2_epu32(                                                         \
      _mm_xor_si128(_mm_sha1msg1_epu32(mx[(g)&3], mx[((g) + 1) & 3]), mx[((g) + 2) & 3]), \
      mx[((g) + 3) & 3]);                                                                 \
  my[(g)&3] = _mm_sha1msg2_epu32(                                                         \
      _mm_xor_si128(_mm_sha1msg1_epu32(my[(g)&3], my[((g) + 1) & 3]), my[((g) + 2) & 3]), \
      my[((g) + 3) & 3]);                                                                 \
  SHA1_PAIR_GROUP(g)

SW_SHA_TARGET inline void CompressBlockPair(__m128i& abcdStateX, __m128i& eStateX, __m128i mx[4],
                                            __m128i& abcdStateY, __m128i& eStateY, __m128i my[4]) {
  const __m128i abcdInX = abcdStateX, eInX = eStateX;
  const __m128i abcdInY = abcdStateY, eInY = eStateY;
  __m128i abcdX = abcdInX, previousX = abcdX, wordsAndEX = _mm_add_epi32(eInX, mx[0]);
  __m128i abcdY = abcdInY, previousY = abcdY, wordsAndEY = _mm_add_epi32(eInY, my[0]);
  abcdX = _mm_sha1rnds4_epu32(abcdX, wordsAndEX, 0);
  abcdY = _mm_sha1rnds4_epu32(abcdY, wordsAndEY, 0);
  SHA1_PAIR_GROUP(1);
  SHA1_PAIR_GROUP(2);
  SHA1_PAIR_GROUP(3);
  SHA1_GROUPS_4_TO_19(SHA1_PAIR_EXPAND);
  abcdStateX = _mm_add_epi32(abcdX, abcdInX);
  eStateX = _mm_sha1nexte_epu32(previousX, eInX);
  abcdStateY = _mm_add_epi32(abcdY, abcdInY);
  eStateY = _mm_sha1nexte_epu32(previousY, eInY);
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
    const __m128i lane =
        _mm_cmpeq_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(char(p - 12 - (p - 12) / 16 * 16)));
    const __m128i window = _mm_xor_si128(Load(at), _mm_and_si128(lane, _mm_set1_epi8(char(value))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), window);
  }
}

// The 132-byte message is counter (4 bytes), pool (128), the marker 0x80, zeros and
// the bit length 1056: three blocks, whose quads come straight from the pool's
// windows, with nothing stored between the blocks.

// Block 1: the counter, then pool bytes 0..59.
SW_SHA_TARGET inline void FirstBlock(uint32_t counter, const uint8_t* pool, __m128i m[4]) {
  __m128i first = _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pool)), 4);
  first = _mm_insert_epi32(_mm_or_si128(first, _mm_cvtsi32_si128(int(counter))),
                           int(Load32(pool + 8)), 3);
  m[0] = MessageQuad(first);
  for (int q = 1; q < 4; ++q) m[q] = MessageQuad(Load(pool + 16 * q - 4));
}

// Block 2: pool bytes 60..123.
SW_SHA_TARGET inline void SecondBlock(const uint8_t* pool, __m128i m[4]) {
  for (int q = 0; q < 4; ++q) m[q] = MessageQuad(Load(pool + 60 + 16 * q));
}

// Block 3: pool bytes 124..127, the marker, zeros, and 1056 in the last two bytes.
SW_SHA_TARGET inline void ThirdBlock(const uint8_t* pool, __m128i m[4]) {
  m[0] = MessageQuad(_mm_set_epi32(0, 0, 0x80, int(Load32(pool + 124))));
  m[1] = _mm_setzero_si128();
  m[2] = _mm_setzero_si128();
  m[3] = MessageQuad(_mm_set_epi32(0x20040000, 0, 0, 0));
}

SW_SHA_TARGET inline __m128i InitialABCD() {
  return _mm_set_epi32(0x67452301, int(0xEFCDAB89u), int(0x98BADCFEu), 0x10325476);
}

SW_SHA_TARGET inline __m128i InitialE() {
  return _mm_set_epi32(int(0xC3D2E1F0u), 0, 0, 0);
}

// The whole digest: A..D from lanes 3..0, each word big-endian, then E.
SW_SHA_TARGET inline void StoreDigest(__m128i abcd, __m128i e, uint8_t* digest) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(digest), MessageQuad(abcd));
  const uint32_t lastWord = uint32_t(_mm_extract_epi32(e, 3));
  for (int i = 0; i < 4; ++i) digest[16 + i] = uint8_t(lastWord >> (24 - 8 * i));
}

}  // namespace

// A step that changes a pool byte past the first block (60..127) leaves the next
// step's first block as it is, so that block is compressed beside this step's second
// one; only a change inside the first block makes the next step wait for all three.
SW_SHA_TARGET SW_VECTOR_STACK void GeneratorStepsHardware(uint32_t counter, uint8_t* pool,
                                                          uint8_t* digest, uint8_t* bytes,
                                                          std::size_t count) {
  if (count == 0) return;
  __m128i abcd = InitialABCD(), e = InitialE(), m[4];
  FirstBlock(counter, pool, m);
  CompressBlock(abcd, e, m);
  for (std::size_t i = 0;; ++i) {
    const uint32_t position = counter % 128;
    const bool last = i + 1 == count;
    __m128i nextABCD = InitialABCD(), nextE = InitialE(), next[4];
    SecondBlock(pool, m);
    if (position >= 60 && !last) {
      FirstBlock(counter + 1, pool, next);
      CompressBlockPair(abcd, e, m, nextABCD, nextE, next);
    } else {
      CompressBlock(abcd, e, m);
    }
    ThirdBlock(pool, m);
    CompressBlock(abcd, e, m);
    const uint32_t a = uint32_t(_mm_extract_epi32(abcd, 3));
    bytes[i] = uint8_t(a >> 16);
    MixIntoPool(pool, position, uint8_t(a >> 24));
    if (last) {
      StoreDigest(abcd, e, digest);
      return;
    }
    ++counter;
    if (position < 60) {
      FirstBlock(counter, pool, next);
      CompressBlock(nextABCD, nextE, next);
    }
    abcd = nextABCD;
    e = nextE;
  }
}

// Lanes unrelated compressions, a group of each in turn: each chain of sha1rnds4
// waits for its own results, and the others' rounds issue meanwhile.
#define SHA1_LANES_GROUP(g)                                        \
  _Pragma("GCC unroll 8") for (int c = 0; c < Lanes; ++c) {        \
    wordsAndE[c] = _mm_sha1nexte_epu32(previous[c], m[c][(g)&3]);  \
    previous[c] = abcd[c];                                         \
    abcd[c] = _mm_sha1rnds4_epu32(abcd[c], wordsAndE[c], (g) / 5); \
  }

#define SHA1_LANES_EXPAND(g)                                                                    \
  _Pragma("GCC unroll 8") for (int c = 0; c < Lanes; ++c) m[c][(g)&3] = _mm_sha1msg2_epu32(     \
      _mm_xor_si128(_mm_sha1msg1_epu32(m[c][(g)&3], m[c][((g) + 1) & 3]), m[c][((g) + 2) & 3]), \
      m[c][((g) + 3) & 3]);                                                                     \
  SHA1_LANES_GROUP(g)

namespace {

template <int Lanes>
SW_SHA_TARGET inline void CompressBlocks(__m128i* abcdState, __m128i* eState, __m128i (*m)[4]) {
  __m128i abcdIn[Lanes], eIn[Lanes], abcd[Lanes], previous[Lanes], wordsAndE[Lanes];
  _Pragma("GCC unroll 8") for (int c = 0; c < Lanes; ++c) {
    abcdIn[c] = abcdState[c];
    eIn[c] = eState[c];
    abcd[c] = abcdIn[c];
    previous[c] = abcd[c];
    wordsAndE[c] = _mm_add_epi32(eIn[c], m[c][0]);
    abcd[c] = _mm_sha1rnds4_epu32(abcd[c], wordsAndE[c], 0);
  }
  SHA1_LANES_GROUP(1);
  SHA1_LANES_GROUP(2);
  SHA1_LANES_GROUP(3);
  SHA1_GROUPS_4_TO_19(SHA1_LANES_EXPAND);
  _Pragma("GCC unroll 8") for (int c = 0; c < Lanes; ++c) {
    abcdState[c] = _mm_add_epi32(abcd[c], abcdIn[c]);
    eState[c] = _mm_sha1nexte_epu32(previous[c], eIn[c]);
  }
}

// GeneratorStepsHardware for Chains generators at one counter, each step of all of
// them in one go; lanes Chains.. hold the next step's first blocks.
template <int Chains>
SW_SHA_TARGET inline void ChainStepsHardware(uint32_t counter, uint8_t* const* pools,
                                             uint8_t* const* digests, uint8_t* const* bytes,
                                             std::size_t count) {
  __m128i abcd[2 * Chains], e[2 * Chains], m[2 * Chains][4];
  for (int c = 0; c < Chains; ++c) {
    abcd[c] = InitialABCD();
    e[c] = InitialE();
    FirstBlock(counter, pools[c], m[c]);
  }
  CompressBlocks<Chains>(abcd, e, m);
  for (std::size_t i = 0;; ++i) {
    const uint32_t position = counter % 128;
    const bool last = i + 1 == count;
    for (int c = 0; c < Chains; ++c) SecondBlock(pools[c], m[c]);
    if (position >= 60 && !last) {
      for (int c = 0; c < Chains; ++c) {
        abcd[Chains + c] = InitialABCD();
        e[Chains + c] = InitialE();
        FirstBlock(counter + 1, pools[c], m[Chains + c]);
      }
      CompressBlocks<2 * Chains>(abcd, e, m);
    } else {
      CompressBlocks<Chains>(abcd, e, m);
    }
    for (int c = 0; c < Chains; ++c) ThirdBlock(pools[c], m[c]);
    CompressBlocks<Chains>(abcd, e, m);
    for (int c = 0; c < Chains; ++c) {
      const uint32_t a = uint32_t(_mm_extract_epi32(abcd[c], 3));
      bytes[c][i] = uint8_t(a >> 16);
      MixIntoPool(pools[c], position, uint8_t(a >> 24));
    }
    if (last) {
      for (int c = 0; c < Chains; ++c) StoreDigest(abcd[c], e[c], digests[c]);
      return;
    }
    ++counter;
    if (position < 60) {
      for (int c = 0; c < Chains; ++c) {
        abcd[Chains + c] = InitialABCD();
        e[Chains + c] = InitialE();
        FirstBlock(counter, pools[c], m[Chains + c]);
      }
      CompressBlocks<Chains>(abcd + Chains, e + Chains, m + Chains);
    }
    for (int c = 0; c < Chains; ++c) {
      abcd[c] = abcd[Chains + c];
      e[c] = e[Chains + c];
    }
  }
}

}  // namespace

SW_SHA_TARGET SW_VECTOR_STACK void GeneratorChainStepsHardware(
    uint32_t counter, uint8_t* const* pools, uint8_t* const* digests, uint8_t* const* bytes,
    std::size_t chains, std::size_t count) {
  if (count == 0) return;
  switch (chains) {
    case 2: ChainStepsHardware<2>(counter, pools, digests, bytes, count); break;
    case 3: ChainStepsHardware<3>(counter, pools, digests, bytes, count); break;
    default: ChainStepsHardware<4>(counter, pools, digests, bytes, count); break;
  }
}

#undef SHA1_LANES_EXPAND
#undef SHA1_LANES_GROUP
#undef SW_SHA_TARGET
#undef SHA1_EXPANDED_GROUP
#undef SHA1_GROUPS_4_TO_19
#undef SHA1_PAIR_EXPAND
#undef SHA1_PAIR_GROUP
#undef SHA1_GROUP
#undef SHA1_EXPAND

#endif  // SW_X86_EXTENSIONS
