// AES (FIPS-197) with table-driven rounds.
//
// Inside a block operation the state is four 32-bit columns; column c holds block
// bytes 4c..4c+3 with row r in bits 8r..8r+7, which is what LoadLE32 gives on any
// host. The schedule in TAESContext::W is kept in memory order, so round keys are
// read through the same little-endian helpers and the result does not depend on
// the host's byte order. Processors with AES-NI run AESHardware.cpp instead; the
// choice is made once, at the first block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/Endian.h"
#include "crypto/AESBlocks.h"
#include "crypto/CBCSteps.h"
#include "crypto/Implementation.h"
#include "crypto/RuntimeChoice.h"
#include "crypto/SecurityToolz.h"

#include "crypto/AESTables.inc"

namespace {

inline uint32_t Row(uint32_t column, int row) {
  return (column >> (8 * row)) & 0xFF;
}

inline const uint8_t* RoundKey(const TAESContext& ctx, int round) {
  return reinterpret_cast<const uint8_t*>(ctx.W + 4 * round);
}

// The first byte of a word is its low byte, so moving it to the end rotates right.
inline uint32_t RotWord(uint32_t word) {
  return (word >> 8) | (word << 24);
}

inline uint32_t SubWord(uint32_t word) {
  return uint32_t(kAESSBox[Row(word, 0)]) | (uint32_t(kAESSBox[Row(word, 1)]) << 8) |
         (uint32_t(kAESSBox[Row(word, 2)]) << 16) | (uint32_t(kAESSBox[Row(word, 3)]) << 24);
}

// One output column of SubBytes, ShiftRows and MixColumns; rowK is the input column
// that ShiftRows brings row K from.
inline uint32_t SubShiftMix(uint32_t row0, uint32_t row1, uint32_t row2, uint32_t row3) {
  return kAESEncipherTable[0][Row(row0, 0)] ^ kAESEncipherTable[1][Row(row1, 1)] ^
         kAESEncipherTable[2][Row(row2, 2)] ^ kAESEncipherTable[3][Row(row3, 3)];
}

// The same without MixColumns, for the last round.
inline uint32_t SubShift(uint32_t row0, uint32_t row1, uint32_t row2, uint32_t row3) {
  return uint32_t(kAESSBox[Row(row0, 0)]) | (uint32_t(kAESSBox[Row(row1, 1)]) << 8) |
         (uint32_t(kAESSBox[Row(row2, 2)]) << 16) | (uint32_t(kAESSBox[Row(row3, 3)]) << 24);
}

inline uint32_t InvMix(uint32_t column) {
  return kAESInvMixTable[0][Row(column, 0)] ^ kAESInvMixTable[1][Row(column, 1)] ^
         kAESInvMixTable[2][Row(column, 2)] ^ kAESInvMixTable[3][Row(column, 3)];
}

// One output column of InvShiftRows and InvSubBytes; rowK is the input column that
// InvShiftRows brings row K from.
inline uint32_t InvShiftSub(uint32_t row0, uint32_t row1, uint32_t row2, uint32_t row3) {
  return uint32_t(kAESInvSBox[Row(row0, 0)]) | (uint32_t(kAESInvSBox[Row(row1, 1)]) << 8) |
         (uint32_t(kAESInvSBox[Row(row2, 2)]) << 16) | (uint32_t(kAESInvSBox[Row(row3, 3)]) << 24);
}

inline void AddRoundKey(const uint8_t* roundKey, uint32_t state[4]) {
  state[0] ^= LoadLE32(roundKey);
  state[1] ^= LoadLE32(roundKey + 4);
  state[2] ^= LoadLE32(roundKey + 8);
  state[3] ^= LoadLE32(roundKey + 12);
}

// Output column c takes row r from input column c + r (ShiftRows).
inline void AESEncryptRound(const uint8_t* roundKey, uint32_t state[4], bool last) {
  const uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
  if (last) {
    state[0] = SubShift(s0, s1, s2, s3);
    state[1] = SubShift(s1, s2, s3, s0);
    state[2] = SubShift(s2, s3, s0, s1);
    state[3] = SubShift(s3, s0, s1, s2);
  } else {
    state[0] = SubShiftMix(s0, s1, s2, s3);
    state[1] = SubShiftMix(s1, s2, s3, s0);
    state[2] = SubShiftMix(s2, s3, s0, s1);
    state[3] = SubShiftMix(s3, s0, s1, s2);
  }
  AddRoundKey(roundKey, state);
}

// Adds this round's key and unmixes, then undoes the shift and substitution of the
// round before it: FIPS-197's InvCipher with its steps regrouped. Output column c
// takes row r from input column c - r (InvShiftRows).
inline void AESDecryptRound(const uint8_t* roundKey, uint32_t state[4], bool last) {
  AddRoundKey(roundKey, state);
  uint32_t t0 = state[0], t1 = state[1], t2 = state[2], t3 = state[3];
  if (!last) {
    t0 = InvMix(t0);
    t1 = InvMix(t1);
    t2 = InvMix(t2);
    t3 = InvMix(t3);
  }
  state[0] = InvShiftSub(t0, t3, t2, t1);
  state[1] = InvShiftSub(t1, t0, t3, t2);
  state[2] = InvShiftSub(t2, t1, t0, t3);
  state[3] = InvShiftSub(t3, t2, t1, t0);
}

}  // namespace

// Round constants of the key expansion, FIPS-197 section 5.2: Rcon[j] = x^(j-1) in
// GF(2^8), held in the first byte of the word. The widest use is j = 10 (Nk = 4).
static const uint8_t kAESRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

void AESInit(const uint8_t* key, int32_t keyLength, TAESContext& ctx, uint8_t encrypt) {
  std::memset(&ctx, 0, sizeof ctx);
  ctx.Encrypt = encrypt;

  // Key bytes past the first 4 * Nk are overwritten by the expansion below, and bytes
  // a short key leaves out stay zero: a key under 16 bytes acts as if zero-padded.
  uint8_t* schedule = reinterpret_cast<uint8_t*>(ctx.W);
  const std::size_t copied = std::min<std::size_t>(std::max<int32_t>(keyLength, 0), sizeof ctx.W);
  if (copied > 0) std::memcpy(schedule, key, copied);

  const int nk = std::clamp<int>(keyLength / 4, 4, 8);
  ctx.Rounds = nk + 6;
  const int words = 4 * (ctx.Rounds + 1);
  for (int i = nk; i < words; ++i) {
    uint32_t temp = LoadLE32(schedule + 4 * (i - 1));
    if (i % nk == 0) {
      temp = SubWord(RotWord(temp)) ^ kAESRcon[i / nk - 1];
    } else if (nk != 4 && nk != 6 && i % nk == 4) {
      // FIPS-197 has this step for Nk = 8 only; the odd sizes 5 and 7 take it too.
      temp = SubWord(temp);
    }
    StoreLE32(schedule + 4 * i, LoadLE32(schedule + 4 * (i - nk)) ^ temp);
  }
}

void AESBlockPortable(const TAESContext& ctx, uint8_t block[AESBlockSize]) {
  uint32_t state[4] = {LoadLE32(block), LoadLE32(block + 4), LoadLE32(block + 8),
                       LoadLE32(block + 12)};
  const int rounds = ctx.Rounds;
  if (ctx.Encrypt == 1) {
    AddRoundKey(RoundKey(ctx, 0), state);
    for (int round = 1; round < rounds; ++round)
      AESEncryptRound(RoundKey(ctx, round), state, false);
    AESEncryptRound(RoundKey(ctx, rounds), state, true);
  } else {
    AESDecryptRound(RoundKey(ctx, rounds), state, true);
    for (int round = rounds - 1; round >= 1; --round)
      AESDecryptRound(RoundKey(ctx, round), state, false);
    AddRoundKey(RoundKey(ctx, 0), state);
  }
  StoreLE32(block, state[0]);
  StoreLE32(block + 4, state[1]);
  StoreLE32(block + 8, state[2]);
  StoreLE32(block + 12, state[3]);
}

namespace {

using TAESChoice =
    TRuntimeChoice<void (*)(const TAESContext&, uint8_t*), &AESBlockPortable,
                   SW_HARDWARE_OR(&AESBlockPortable, &AESBlockHardware), &CpuHasAESInstructions>;

}  // namespace

void AESBlock(const TAESContext& ctx, uint8_t block[AESBlockSize]) {
  TAESChoice::Run(ctx, block);
}

bool SetAESImplementation(TImplementation implementation) {
  return TAESChoice::Set(implementation);
}

TImplementation AESImplementation() {
  return TAESChoice::Get();
}

void AESCBCStep(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                uint8_t block[AESBlockSize]) {
  if (ctx.Encrypt == 1) {
    XorBytes(block, chain, AESBlockSize);
    AESBlock(ctx, block);
  } else {
    AESBlock(ctx, block);
    XorBytes(block, chain, AESBlockSize);
  }
}

void AESDecipherCBCBlocks(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                          const uint8_t* in, uint8_t* out, std::size_t count) {
#if SW_X86_EXTENSIONS
  if (TAESChoice::Get() == TImplementation::Hardware) {
    AESDecipherCBCBlocksHardware(ctx, chain, in, out, count);
    return;
  }
#endif
  DecipherByCBCSteps<AESBlockSize>(chain, in, out, count, [&ctx](const uint8_t* c, uint8_t* block) {
    AESCBCStep(ctx, c, block);
  });
}

void AESEncipherCBCBlocks(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                          const uint8_t* in, uint8_t* out, std::size_t count) {
#if SW_X86_EXTENSIONS
  if (TAESChoice::Get() == TImplementation::Hardware) {
    AESEncipherCBCBlocksHardware(ctx, chain, in, out, count);
    return;
  }
#endif
  EncipherByCBCSteps<AESBlockSize>(chain, in, out, count, [&ctx](const uint8_t* c, uint8_t* block) {
    AESCBCStep(ctx, c, block);
  });
}
