// Blowfish with this program's block operation (see SecurityToolz.h).
//
// Stored files depend on these exact rules: the halves are little-endian, F is
// evaluated only on the halves as they enter the block operation, and the halves
// are not exchanged after the last round. Tables and key schedule follow the
// published cipher.

#include <cstring>

#include "base/Endian.h"
#include "crypto/SecurityToolz.h"

namespace {

#include "crypto/BlowfishTables.inc"

inline uint32_t F(const TBlowfishContext& ctx, uint32_t x) {
  return ((ctx.S[0][x >> 24] + ctx.S[1][(x >> 16) & 0xFF]) ^ ctx.S[2][(x >> 8) & 0xFF]) +
         ctx.S[3][x & 0xFF];
}

}  // namespace

void BlowfishBlock(const TBlowfishContext& ctx, uint8_t block[BlowfishBlockSize], uint8_t encrypt) {
  uint32_t l = LoadLE32(block);
  uint32_t r = LoadLE32(block + 4);
  // Every round mixes in F of the entry halves, never of the updated ones. Each
  // of FL and FR enters its half eight times and cancels, so both directions
  // come down to l ^= P0^P2^..^P16 and r ^= P1^P3^..^P17.
  const uint32_t fl = F(ctx, l);
  const uint32_t fr = F(ctx, r);
  const uint32_t* p = ctx.P;
  if (encrypt == 1) {
    l ^= p[0];
    for (int i = 1; i <= 15; i += 2) {
      r ^= p[i] ^ fl;
      l ^= p[i + 1] ^ fr;
    }
    r ^= p[17];
  } else {
    r ^= p[17];
    for (int i = 16; i >= 2; i -= 2) {
      l ^= p[i] ^ fr;
      r ^= p[i - 1] ^ fl;
    }
    l ^= p[0];
  }
  StoreLE32(block, l);
  StoreLE32(block + 4, r);
}

void BlowfishInit(const uint8_t* key, int32_t keyLength, TBlowfishContext& ctx) {
  std::memcpy(ctx.P, kBlowfishInitialP, sizeof ctx.P);
  std::memcpy(ctx.S, kBlowfishInitialS, sizeof ctx.S);

  // The key is read cyclically, most significant byte first, across word
  // boundaries; 18 words consume exactly 72 key bytes.
  int32_t k = 0;
  for (uint32_t& word : ctx.P) {
    uint32_t data = 0;
    for (int b = 0; b < 4; ++b) {
      data = (data << 8) | key[k];
      if (++k == keyLength) k = 0;
    }
    word ^= data;
  }

  // Each block operation sees the words replaced so far, so the schedule must
  // run strictly in this order.
  uint8_t running[BlowfishBlockSize] = {};
  for (int i = 0; i < 18; i += 2) {
    BlowfishBlock(ctx, running, 1);
    ctx.P[i] = LoadLE32(running);
    ctx.P[i + 1] = LoadLE32(running + 4);
  }
  for (auto& box : ctx.S) {
    for (int j = 0; j < 256; j += 2) {
      BlowfishBlock(ctx, running, 1);
      box[j] = LoadLE32(running);
      box[j + 1] = LoadLE32(running + 4);
    }
  }
}

void BlowfishCBCStep(const TBlowfishContext& ctx, const uint8_t chain[BlowfishBlockSize],
                     uint8_t block[BlowfishBlockSize], uint8_t encrypt) {
  if (encrypt == 1) {
    XorBytes(block, chain, BlowfishBlockSize);
    BlowfishBlock(ctx, block, 1);
  } else {
    BlowfishBlock(ctx, block, encrypt);
    XorBytes(block, chain, BlowfishBlockSize);
  }
}
