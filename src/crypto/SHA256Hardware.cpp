// SHA-256 compression on the x86 SHA extensions.
//
// sha256rnds2 runs two rounds on the state split in two registers, A, B, E, F and
// C, D, G, H (in lanes 3..0 each), and returns the new A, B, E, F; after two rounds
// the old A, B, E, F are the new C, D, G, H, so the two registers swap roles. The
// message words sit in lane order (word 4g + i in lane i of quad g), and sha256msg1 /
// sha256msg2 expand the schedule four words at a time. The schedule exists only in
// registers; nothing of it lands in memory that this function could wipe.

#include "crypto/CpuFeatures.h"

#if SW_X86_EXTENSIONS

#include <immintrin.h>

#include "base/Wipe.h"
#include "crypto/Implementation.h"

// Quad g of the schedule, words 4g..4g+3, in the place of quad g - 4, its last use;
// m[(g + 1) & 3], m[(g + 2) & 3] and m[(g + 3) & 3] hold quads g - 3, g - 2, g - 1.
// Word t adds sigma0 of word t - 15 (msg1), word t - 7 (the quad straddling g - 2
// and g - 1) and sigma1 of word t - 2 (msg2) to word t - 16.
#define SHA256_EXPAND(g)                                                                          \
  m[(g)&3] =                                                                                      \
      _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(m[(g)&3], m[((g) + 1) & 3]),        \
                                         _mm_alignr_epi8(m[((g) + 3) & 3], m[((g) + 2) & 3], 4)), \
                           m[((g) + 3) & 3])

#define SHA256_EXPANDED_GROUP(g) \
  SHA256_EXPAND(g);              \
  FourRounds(abef, cdgh, m[(g)&3], g)

#define SW_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace {

SW_SHA_TARGET inline __m128i Load(const void* bytes) {
  return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}

// Rounds 4g..4g+3. sha256rnds2 takes the two words of its rounds from lanes 0 and 1.
// Between the two pairs cdgh holds A, B, E, F and abef holds C, D, G, H; the second
// pair puts each back in its place.
SW_SHA_TARGET inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int g) {
  const __m128i wordsPlusConstants = _mm_add_epi32(words, Load(SHA256RoundConstants + 4 * g));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wordsPlusConstants);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wordsPlusConstants, 0x0E));
}

}  // namespace

SW_SHA_TARGET SW_VECTOR_STACK void SHA256CompressHardware(TSHA256Context& ctx) {
  ctx.Fill = 0;
  // Makes each word big-endian in place.
  const __m128i byteSwap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
  __m128i m[4];
  for (int q = 0; q < 4; ++q) m[q] = _mm_shuffle_epi8(Load(ctx.Buffer + 16 * q), byteSwap);

  // H[0..3] = A, B, C, D and H[4..7] = E, F, G, H arrive in lanes 0..3; the shuffled
  // temporaries are named by their lanes 0..3.
  const __m128i badc = _mm_shuffle_epi32(Load(ctx.H), 0xB1);
  const __m128i hgfe = _mm_shuffle_epi32(Load(ctx.H + 4), 0x1B);
  const __m128i abefIn = _mm_alignr_epi8(badc, hgfe, 8);
  const __m128i cdghIn = _mm_blend_epi16(hgfe, badc, 0xF0);
  __m128i abef = abefIn;
  __m128i cdgh = cdghIn;

  FourRounds(abef, cdgh, m[0], 0);
  FourRounds(abef, cdgh, m[1], 1);
  FourRounds(abef, cdgh, m[2], 2);
  FourRounds(abef, cdgh, m[3], 3);
  SHA256_EXPANDED_GROUP(4);
  SHA256_EXPANDED_GROUP(5);
  SHA256_EXPANDED_GROUP(6);
  SHA256_EXPANDED_GROUP(7);
  SHA256_EXPANDED_GROUP(8);
  SHA256_EXPANDED_GROUP(9);
  SHA256_EXPANDED_GROUP(10);
  SHA256_EXPANDED_GROUP(11);
  SHA256_EXPANDED_GROUP(12);
  SHA256_EXPANDED_GROUP(13);
  SHA256_EXPANDED_GROUP(14);
  SHA256_EXPANDED_GROUP(15);
  abef = _mm_add_epi32(abef, abefIn);
  cdgh = _mm_add_epi32(cdgh, cdghIn);

  // Back to lanes 0..3 of A, B, C, D and of E, F, G, H.
  const __m128i abefInLanes = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i ghcd = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx.H), _mm_blend_epi16(abefInLanes, ghcd, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ctx.H + 4), _mm_alignr_epi8(ghcd, abefInLanes, 8));
  SecureWipe(ctx.Buffer, sizeof ctx.Buffer);
}

#undef SW_SHA_TARGET
#undef SHA256_EXPANDED_GROUP
#undef SHA256_EXPAND

#endif  // SW_X86_EXTENSIONS
