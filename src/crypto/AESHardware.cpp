// AES block operation on AES-NI.
//
// The schedule in TAESContext::W lies in memory order, which is the byte order the
// instructions take, so round key r is the 16 bytes at W + 4r as they are. Whatever
// the key length, the schedule comes from AESInit: this code only reads it, which
// keeps the 11 and 13 rounds of 20- and 28-byte keys identical to the portable path.
// Deciphering uses the equivalent inverse cipher of FIPS-197 section 5.3.5, whose
// middle round keys pass through InvMixColumns (aesimc); they are derived per block,
// as the context has room for only one schedule.

#include "crypto/CpuFeatures.h"

#if SW_X86_EXTENSIONS

#include <immintrin.h>

#include "base/Wipe.h"
#include "crypto/Implementation.h"

namespace {

__attribute__((target("aes,sse2"))) inline __m128i RoundKey(const TAESContext& ctx, int round) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ctx.W + 4 * round));
}

__attribute__((target("aes,sse2"))) inline __m128i LoadBlock(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

}  // namespace

__attribute__((target("aes,sse2"))) SW_VECTOR_STACK void AESBlockHardware(
    const TAESContext& ctx, uint8_t block[AESBlockSize]) {
  __m128i state = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const int rounds = ctx.Rounds;
  if (ctx.Encrypt == 1) {
    state = _mm_xor_si128(state, RoundKey(ctx, 0));
    for (int round = 1; round < rounds; ++round)
      state = _mm_aesenc_si128(state, RoundKey(ctx, round));
    state = _mm_aesenclast_si128(state, RoundKey(ctx, rounds));
  } else {
    state = _mm_xor_si128(state, RoundKey(ctx, rounds));
    for (int round = rounds - 1; round >= 1; --round)
      state = _mm_aesdec_si128(state, _mm_aesimc_si128(RoundKey(ctx, round)));
    state = _mm_aesdeclast_si128(state, RoundKey(ctx, 0));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block), state);
}

// The round keys stay in registers for the whole run (15 at most, which fits the
// sixteen of x86-64; 32-bit builds reload some), and the chain never leaves one.
__attribute__((target("aes,sse2"))) SW_VECTOR_STACK void AESEncipherCBCBlocksHardware(
    const TAESContext& ctx, const uint8_t chain[AESBlockSize], const uint8_t* in, uint8_t* out,
    std::size_t count) {
  const int rounds = ctx.Rounds;
  __m128i keys[15];
  for (int round = 0; round <= rounds; ++round) keys[round] = RoundKey(ctx, round);

  __m128i state = LoadBlock(chain);
  for (std::size_t i = 0; i < count; ++i) {
    // The first round key joins the plain block before the chain arrives.
    state = _mm_xor_si128(state, _mm_xor_si128(LoadBlock(in + AESBlockSize * i), keys[0]));
    for (int round = 1; round < rounds; ++round) state = _mm_aesenc_si128(state, keys[round]);
    state = _mm_aesenclast_si128(state, keys[rounds]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + AESBlockSize * i), state);
  }
  SecureWipe(keys, sizeof keys);
}

// Four blocks go through the rounds side by side: aesdec has a latency of several
// cycles but starts a new operation every cycle or two.
__attribute__((target("aes,sse2"))) SW_VECTOR_STACK void AESDecipherCBCBlocksHardware(
    const TAESContext& ctx, const uint8_t chain[AESBlockSize], const uint8_t* in, uint8_t* out,
    std::size_t count) {
  constexpr int kLanes = 4;
  const int rounds = ctx.Rounds;
  __m128i keys[15];  // the largest schedule has 15 round keys
  keys[0] = RoundKey(ctx, 0);
  for (int round = 1; round < rounds; ++round) keys[round] = _mm_aesimc_si128(RoundKey(ctx, round));
  keys[rounds] = RoundKey(ctx, rounds);

  __m128i previous = LoadBlock(chain);
  std::size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    __m128i cipher[kLanes], state[kLanes];
    for (int j = 0; j < kLanes; ++j) {
      cipher[j] = LoadBlock(in + AESBlockSize * (i + j));
      state[j] = _mm_xor_si128(cipher[j], keys[rounds]);
    }
    for (int round = rounds - 1; round >= 1; --round)
      for (int j = 0; j < kLanes; ++j) state[j] = _mm_aesdec_si128(state[j], keys[round]);
    for (int j = 0; j < kLanes; ++j) {
      state[j] = _mm_aesdeclast_si128(state[j], keys[0]);
      state[j] = _mm_xor_si128(state[j], j == 0 ? previous : cipher[j - 1]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + AESBlockSize * (i + j)), state[j]);
    }
    previous = cipher[kLanes - 1];
  }
  for (; i < count; ++i) {
    const __m128i cipher = LoadBlock(in + AESBlockSize * i);
    __m128i state = _mm_xor_si128(cipher, keys[rounds]);
    for (int round = rounds - 1; round >= 1; --round) state = _mm_aesdec_si128(state, keys[round]);
    state = _mm_xor_si128(_mm_aesdeclast_si128(state, keys[0]), previous);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + AESBlockSize * i), state);
    previous = cipher;
  }
  SecureWipe(keys, sizeof keys);
}

#endif  // SW_X86_EXTENSIONS
