// Blowfish with this program's block operation, and XorBytes.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "TestSupport.h"
#include "base/Endian.h"
#include "crypto/SecurityToolz.h"

namespace {

#include "crypto/BlowfishTables.inc"

// Builds the context the way the program does, by running the key schedule over the whole vector.
// The length goes in separately as a signed 32-bit count, so keys of any size used here, down to
// one byte, take the same path.
TBlowfishContext ContextFor(const Bytes& key) {
  TBlowfishContext ctx;
  BlowfishInit(key.data(), int32_t(key.size()), ctx);
  return ctx;
}

// Compares the raw bytes of both objects, so a difference in one word of P or of the S boxes is
// enough to make it false.
bool SameContext(const TBlowfishContext& a, const TBlowfishContext& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// BlowfishBlock works in place. The block is taken by value here, so the caller's plain text
// survives and can be compared with the result.
Bytes Block(const TBlowfishContext& ctx, Bytes block, uint8_t flag) {
  BlowfishBlock(ctx, block.data(), flag);
  return block;
}

// The block operation cancels F out and reduces to XOR with the even and odd subkeys.
Bytes ClosedForm(const TBlowfishContext& ctx, const Bytes& block) {
  // Nine subkeys fall to each half: P[0], P[2] up to P[16] go into the first word, P[1], P[3] up
  // to P[17] into the second. The S boxes don't appear at all.
  uint32_t even = 0, odd = 0;
  for (int i = 0; i < 18; i += 2) {
    even ^= ctx.P[i];
    odd ^= ctx.P[i + 1];
  }
  Bytes out(8);
  StoreLE32(out.data(), LoadLE32(block.data()) ^ even);
  StoreLE32(out.data() + 4, LoadLE32(block.data() + 4) ^ odd);
  return out;
}

// Takes the low eight bits of one draw per byte. The generator comes by reference, so successive
// calls give different data, while the fixed seeds in the tests make every run repeat the same
// values.
Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Contexts from the key schedule and contexts of arbitrary words, so the block
// operation is checked also where P and S carry no schedule structure.
std::vector<TBlowfishContext> SampleContexts() {
  std::mt19937 rng(20240611);
  std::vector<TBlowfishContext> contexts;
  // These lengths cover a key shorter than one word, the program's 16, 32 and 48 bytes, and 57,
  // which doesn't divide evenly into words.
  for (std::size_t len : {1, 16, 32, 48, 57}) contexts.push_back(ContextFor(RandomBytes(rng, len)));
  for (int n = 0; n < 4; ++n) {
    TBlowfishContext ctx;
    for (auto& w : ctx.P) w = rng();
    for (auto& box : ctx.S)
      for (auto& w : box) w = rng();
    contexts.push_back(ctx);
  }
  return contexts;
}

// A word lost or added inside a table would shift the words after it, so checking both ends also
// says something about the middle.
TEST(BlowfishTables, FirstAndLastWordOfEachTable) {
  EXPECT_EQ(kBlowfishInitialP[0], 0x243F6A88u);
  EXPECT_EQ(kBlowfishInitialP[17], 0x8979FB1Bu);
  const uint32_t firstLast[4][2] = {{0xD1310BA6, 0x6E85076A},
                                    {0x4B7A70E9, 0xDB83ADF7},
                                    {0xE93D5A68, 0x406000E0},
                                    {0x3A39CE37, 0x3AC372E6}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(kBlowfishInitialS[k][0], firstLast[k][0]) << "S" << k;
    EXPECT_EQ(kBlowfishInitialS[k][255], firstLast[k][1]) << "S" << k;
  }
}

TEST(BlowfishBlock, MatchesClosedFormAndIgnoresDirection) {
  std::mt19937 rng(7);
  for (const auto& ctx : SampleContexts()) {
    for (int n = 0; n < 20; ++n) {
      const Bytes plain = RandomBytes(rng, 8);
      const Bytes enciphered = Block(ctx, plain, 1);
      EXPECT_EQ(ToHex(enciphered), ToHex(ClosedForm(ctx, plain)));
      // The flag must make no difference: XOR with fixed words is its own inverse, so one
      // operation serves both directions. Printing the flag as int keeps it from appearing as a
      // character.
      for (uint8_t flag : {0, 2, 255}) EXPECT_EQ(Block(ctx, plain, flag), enciphered) << int(flag);
    }
  }
}

// Deciphering first and enciphering afterwards must also give the plain text back, which holds
// because both apply the same XOR.
TEST(BlowfishBlock, RoundTripsInBothOrders) {
  std::mt19937 rng(11);
  for (const auto& ctx : SampleContexts()) {
    const Bytes plain = RandomBytes(rng, 8);
    EXPECT_EQ(Block(ctx, Block(ctx, plain, 1), 0), plain);
    EXPECT_EQ(Block(ctx, Block(ctx, plain, 0), 1), plain);
  }
}

// Golden values from a separate straightforward python3 re-implementation of the
// described tables (pi by Gauss's arctangent formula), key reading, little-endian
// block operation and 521-operation schedule; block 0123456789ABCDEF.
TEST(BlowfishInit, GoldenValuesForProgramKeySizes) {
  struct Case {
    std::size_t keyLength;  // key bytes are 0, 1, 2, ...
    uint32_t p0, p17, s3Last;
    const char* cipher;
  };
  // Sizes 16 and 32 share P[0] because the even key words cancel in pairs down to 0x00010203 in
  // both; 48 bytes leave 0x10111213. P[17] equals the last S word because filling S takes 512
  // block operations with P already fixed, and an even number of equal XORs cancels out.
  const Case cases[] = {
      {16, 0x0D424EED, 0x267E55AB, 0x267E55AB, "7F5FF10EAAC42F65"},
      {32, 0x0D424EED, 0x366E45BB, 0x366E45BB, "6F4FE11EBAD43F75"},
      {48, 0x1D525EFD, 0x164E659B, 0x164E659B, "5F7FD12E8AE40F45"},
  };
  for (const auto& c : cases) {
    Bytes key(c.keyLength);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i);
    const TBlowfishContext ctx = ContextFor(key);
    EXPECT_EQ(ctx.P[0], c.p0) << c.keyLength;
    EXPECT_EQ(ctx.P[17], c.p17) << c.keyLength;
    EXPECT_EQ(ctx.S[3][255], c.s3Last) << c.keyLength;
    EXPECT_EQ(Block(ctx, FromHex("0123456789ABCDEF"), 1), FromHex(c.cipher)) << c.keyLength;
  }
}

// With one byte the key word is 0xA5A5A5A5 for all 18 subkeys. The nine even initial words XOR to
// 0x0D434CEE, and an odd number of key words leaves one over: 0x0D434CEE ^ 0xA5A5A5A5 =
// 0xA8E6E94B, the new P[0].
TEST(BlowfishInit, GoldenValueForOneByteKey) {
  const TBlowfishContext ctx = ContextFor({0xA5});
  EXPECT_EQ(ctx.P[0], 0xA8E6E94Bu);
  EXPECT_EQ(ctx.S[0][0], 0x49181C02u);
  EXPECT_EQ(Block(ctx, FromHex("0123456789ABCDEF"), 1), FromHex("D9F855AB08678FC4"));
}

// The key is read cyclically across word boundaries, so any key gives the same
// context as its repetition cut to the 72 bytes that 18 words consume.
TEST(BlowfishInit, KeyIsReadCyclicallyUpTo72Bytes) {
  std::mt19937 rng(3);
  for (std::size_t len : {1, 3, 5, 16, 32, 48, 71, 72}) {
    const Bytes key = RandomBytes(rng, len);
    Bytes expanded(72);
    // For a 5-byte key the second word takes key bytes 4, 0, 1 and 2; for 71 bytes just the very
    // last byte wraps round to key[0].
    for (std::size_t i = 0; i < expanded.size(); ++i) expanded[i] = key[i % len];
    EXPECT_TRUE(SameContext(ContextFor(key), ContextFor(expanded))) << len;
  }
}

TEST(BlowfishInit, BytesAfterThe72ndAreNeverRead) {
  std::mt19937 rng(5);
  const Bytes key = RandomBytes(rng, 72);
  Bytes longer = key;
  for (uint8_t extra : {0x00, 0xFF, 0x5A, 0x13, 0x99}) longer.push_back(extra);
  EXPECT_TRUE(SameContext(ContextFor(key), ContextFor(longer)));

  // Byte 71 is the last one that goes into P[17]. Its change must show, which puts the limit at
  // exactly 72 bytes and not below.
  Bytes changedInside = key;
  changedInside[71] ^= 1;
  EXPECT_FALSE(SameContext(ContextFor(key), ContextFor(changedInside)));
}

// XOR with a zero chain changes nothing, so the step must equal the bare block operation in both
// directions.
TEST(BlowfishCBCStep, ZeroChainEqualsBlockAndChainIsNeverWritten) {
  std::mt19937 rng(13);
  const TBlowfishContext ctx = ContextFor(RandomBytes(rng, 32));
  const Bytes plain = RandomBytes(rng, 8);
  for (uint8_t flag : {1, 0}) {
    const Bytes zero(8, 0);
    Bytes chain = zero;
    Bytes block = plain;
    BlowfishCBCStep(ctx, chain.data(), block.data(), flag);
    EXPECT_EQ(block, Block(ctx, plain, flag)) << int(flag);
    EXPECT_EQ(chain, zero) << int(flag);
  }
}

TEST(BlowfishCBCStep, XorsChainBeforeEncipherAndAfterDecipher) {
  std::mt19937 rng(17);
  const TBlowfishContext ctx = ContextFor(RandomBytes(rng, 48));
  const Bytes chain = RandomBytes(rng, 8);
  const Bytes plain = RandomBytes(rng, 8);

  // The expected cipher block is made by hand: plain XOR chain, then the block operation.
  Bytes mixed = plain;
  XorBytes(mixed.data(), chain.data(), 8);
  Bytes cipher = plain;
  Bytes chainCopy = chain;
  BlowfishCBCStep(ctx, chainCopy.data(), cipher.data(), 1);
  EXPECT_EQ(cipher, Block(ctx, mixed, 1));
  // The step doesn't advance the chain. A caller working through several blocks has to carry the
  // previous cipher block forward itself.
  EXPECT_EQ(chainCopy, chain);

  Bytes back = cipher;
  BlowfishCBCStep(ctx, chainCopy.data(), back.data(), 0);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(chainCopy, chain);
}

// The buffers hold 17 bytes and the largest count is 16, so at least one byte must stay untouched
// in each case. With count 1, byte 0 becomes 0x00 ^ 0x0F = 0x0F and byte 1 stays 0x11.
TEST(XorBytes, XorsExactlyCountBytes) {
  const Bytes source = FromHex("0F1E2D3C4B5A69788796A5B4C3D2E1F0FF");
  const Bytes original = FromHex("00112233445566778899AABBCCDDEEFF01");
  for (uint32_t count : {0u, 1u, 8u, 16u}) {
    Bytes dest = original;
    XorBytes(dest.data(), source.data(), count);
    for (std::size_t i = 0; i < dest.size(); ++i) {
      const uint8_t want = i < count ? uint8_t(original[i] ^ source[i]) : original[i];
      EXPECT_EQ(dest[i], want) << "count " << count << " byte " << i;
    }
  }
}

}  // namespace
