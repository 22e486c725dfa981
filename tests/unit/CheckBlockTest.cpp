// The check block: golden values, its dependence on every input, and its text.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "crypto/SecurityToolz.h"
#include "engine/CheckBlock.h"

namespace {

Bytes Sequence(std::size_t size, uint8_t first) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(first + i);
  return bytes;
}

std::string Block(const Bytes& digest, const Bytes& key) {
  uint8_t block[CheckBlockSize];
  DeriveCheckBlock(digest.data(), key.data(), int32_t(key.size()), block);
  return ToHex(block, sizeof block);
}

Bytes AbcDigest() {
  uint8_t digest[MD5DigestSize];
  MD5ByteString("abc", digest);
  return Bytes(digest, digest + sizeof digest);
}

// Golden blocks from an independent Python model written from the algorithm's
// definition: hashlib for SHA-512 and MD5, the generator and its range arithmetic
// from tests/reference/derive_key.py. Digest: MD5 of "abc"; keys 00 01 .. 0F,
// 01 02 .. 20 and 00 01 .. 2F.
TEST(CheckBlock, MatchesIndependentModel) {
  const Bytes digest = AbcDigest();
  EXPECT_EQ(Block(digest, Sequence(16, 0)), "7007ed17085407a9231dd2c3e8f9ef83");
  EXPECT_EQ(Block(digest, Sequence(32, 1)), "aac4dd887ea6d48671a7baf3b0688705");
  EXPECT_EQ(Block(digest, Sequence(48, 0)), "f2002eff721fb4c4268c8a10dbca53c9");
  Bytes flipped = digest;
  flipped[0] ^= 1;
  EXPECT_EQ(Block(flipped, Sequence(16, 0)), "9e0e3ead8357be7cc42a4aa2e66904bd");
}

// Any change of the key, its length included, gives another block.
TEST(CheckBlock, DependsOnEveryKeyByteAndTheKeyLength) {
  const Bytes digest = AbcDigest();
  const Bytes key = Sequence(32, 1);
  const std::string reference = Block(digest, key);
  for (std::size_t at : {std::size_t(0), std::size_t(17), std::size_t(31)}) {
    Bytes changed = key;
    changed[at] ^= 0x80;
    EXPECT_NE(Block(digest, changed), reference) << "key byte " << at;
  }
  EXPECT_NE(Block(digest, Bytes(16, 0)), Block(digest, Bytes(32, 0)));
}

TEST(CheckBlock, TextIsUpperCaseHexOfAllSixteenBytes) {
  const Bytes ascending = Sequence(16, 0);
  EXPECT_EQ(CheckBlockText(ascending.data()), "000102030405060708090A0B0C0D0E0F");
  const Bytes high = Sequence(16, 0xF0);
  EXPECT_EQ(CheckBlockText(high.data()), "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF");
  // Blocks that differ only in their last byte have different texts.
  Bytes other = ascending;
  other[15] = 0x10;
  EXPECT_NE(CheckBlockText(other.data()), CheckBlockText(ascending.data()));
}

}  // namespace
