// The check block: golden values, its dependence on every input, and its text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImplementationScope.h"
#include "TestSupport.h"
#include "crypto/RandomDraws.h"
#include "crypto/RandomToolz.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"
#include "engine/CheckBlock.h"
#include "engine/CheckBlockMix.h"
#include "platform/Toolz.h"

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

// The mixing as the format defines it, on the block's bytes themselves, one draw
// after the other from any source of the generator's bytes.
template <typename Source>
void MixBytesOneByOne(Source& source, uint8_t mixed[16]) {
  random_draws::Shuffle(source, mixed, 15, 16 << 10);
  for (int j = 0; j < 16; ++j) mixed[j] = uint8_t(mixed[j] ^ j);
  random_draws::Shuffle(source, mixed, 15, 16 << 9);
  for (int j = 0; j < 16; ++j)
    for (int pair = 0; pair < 8; ++pair) {
      const uint8_t first = uint8_t(random_draws::Range(source, 0, 255));
      const uint8_t second = uint8_t(random_draws::Range(source, 0, 255));
      mixed[j] = uint8_t(mixed[j] ^ first ^ second);
    }
  random_draws::Shuffle(source, mixed, 15, 16 << 10);
}

// One generator step per byte, without the stream's batches.
struct TOneStepSource {
  THashRandom& gen;
  uint8_t Byte() { return HashRandomByte(gen); }
};

std::string ReferenceBlock(const Bytes& digest, const Bytes& key) {
  uint8_t keyHash[SHA512DigestSize], mixed[16], block[CheckBlockSize];
  TSHA512Context sha;
  SHA512Init(sha);
  SHA512Update(sha, key.data(), uint32_t(key.size()));
  SHA512Final(sha, keyHash);
  THashRandom gen;
  HashRandomReset(gen);
  HashRandomSeed(gen, keyHash, int32_t(sizeof keyHash));
  std::copy(digest.begin(), digest.end(), mixed);
  TOneStepSource source{gen};
  MixBytesOneByOne(source, mixed);
  MD5ByteString(BytesToByteString(mixed, 15), block);
  return ToHex(block, sizeof block);
}

// Several files' blocks from one key's draws are each the block of the definition,
// on both SHA-1 implementations, for every key length of the settings (AES and
// Blowfish alike take 16, 32 and 48 bytes).
TEST(CheckBlock, SeveralAtOnceEachMatchTheDefinition) {
  const std::vector<Bytes> digests = {AbcDigest(), Bytes(16, 0), Bytes(16, 0xFF),
                                      Sequence(16, 0xF8)};
  Bytes allDigests;
  for (const Bytes& digest : digests)
    allDigests.insert(allDigests.end(), digest.begin(), digest.end());
  const std::vector<Bytes> keys = {Sequence(16, 0x33), Sequence(32, 0x80), Sequence(48, 7)};
  // What each block must be, made once on the fastest implementation: the first
  // digest's by the definition, a step per byte; the others' one at a time.
  std::vector<std::vector<std::string>> expected;
  for (const Bytes& key : keys) {
    expected.push_back({ReferenceBlock(digests[0], key)});
    for (std::size_t i = 1; i < digests.size(); ++i)
      expected.back().push_back(Block(digests[i], key));
  }
  for (TImplementation implementation : AvailableImplementations(kSHA1Switch)) {
    ScopedImplementation use(kSHA1Switch, implementation);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const Bytes& key = keys[k];
      SCOPED_TRACE(std::string(ImplementationName(implementation)) + ", key of " +
                   std::to_string(key.size()));
      Bytes blocks(allDigests.size());
      DeriveCheckBlocks(key.data(), int32_t(key.size()), allDigests.data(), digests.size(),
                        blocks.data());
      for (std::size_t i = 0; i < digests.size(); ++i)
        EXPECT_EQ(ToHex(&blocks[16 * i], 16), expected[k][i]) << "digest " << i;
    }
  }
}

// Bytes from a fixed little generator, with every third draw's bytes chosen so
// that the 32-bit value is 4294967295: a swap that then names no byte is skipped,
// and a byte drawn from 0..255 is 256, which is 0 as a byte.
class TScriptedSource {
 public:
  uint8_t Byte() {
    state_ = state_ * 1103515245u + 12345u;
    const uint8_t next = uint8_t(state_ >> 16);
    const bool forced = (count_ / 8) % 3 == 2;
    const uint8_t byte = forced && count_ % 2 == 1 ? uint8_t(last_ ^ 0xFF) : next;
    last_ = byte;
    ++count_;
    return byte;
  }

 private:
  uint32_t state_ = 2027;
  uint8_t last_ = 0;
  uint64_t count_ = 0;
};

TEST(CheckBlock, MixFromTheKeyMovesAndMasksBytesAsTheDrawsDo) {
  TScriptedSource forMix;
  TCheckBlockMix mix;
  DrawCheckBlockMix(forMix, mix);
  for (const Bytes& digest : {AbcDigest(), Sequence(16, 0), Bytes(16, 0x5A)}) {
    uint8_t expected[16], mixed[16];
    std::copy(digest.begin(), digest.end(), expected);
    TScriptedSource source;
    MixBytesOneByOne(source, expected);
    ApplyCheckBlockMix(mix, digest.data(), mixed);
    EXPECT_EQ(ToHex(mixed, 16), ToHex(expected, 16));
  }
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
