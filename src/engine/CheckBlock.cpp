/*
 * Turns a plain file's MD5 digest and a key into the check block. The constructor does the costly
 * part once: it hashes the key with SHA-512, seeds the generator with the result and draws the
 * mix. Derive then applies that mix to a digest and takes the MD5 of the mixed bytes, so many
 * digests can share one key object.
 */
#include "engine/CheckBlock.h"

#include "base/Wipe.h"
#include "crypto/GeneratorStream.h"
#include "crypto/RandomToolz.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"
#include "platform/Toolz.h"

static_assert(CheckBlockSize == CheckBlockMixSize && MD5DigestSize == CheckBlockMixSize,
              "the mix moves the digest's bytes into the block's places");

TCheckBlockKey::TCheckBlockKey(const uint8_t* key, int32_t keyLength) {
  THashRandom gen;
  HashRandomReset(gen);
  TSHA512Context sha;
  uint8_t keyHash[SHA512DigestSize];
  SHA512Init(sha);
  SHA512Update(sha, key, uint32_t(keyLength));
  SHA512Final(sha, keyHash);
  HashRandomSeed(gen, keyHash, int32_t(sizeof keyHash));
  {
    // Every draw comes from this stream; the generator is burnt after it.
    TGeneratorStream stream(gen);
    DrawCheckBlockMix(stream, mix_);
  }
  HashRandomBurn(gen);

  // The generator and the hash carry what the key revealed.
  SecureWipeObject(gen);
  SecureWipeObject(sha);
  SecureWipe(keyHash, sizeof keyHash);
}

TCheckBlockKey::~TCheckBlockKey() {
  SecureWipeObject(mix_);
}

void TCheckBlockKey::Derive(const uint8_t digest[MD5DigestSize],
                            uint8_t block[CheckBlockSize]) const {
  uint8_t mixed[CheckBlockSize];
  ApplyCheckBlockMix(mix_, digest, mixed);
  MD5ByteString(BytesToByteString(mixed, CheckBlockSize - 1), block);
  // The mixed bytes are the digest's own bytes moved and masked, so beside a known digest they
  // would tell about the key's mix.
  SecureWipe(mixed, sizeof mixed);
}

void DeriveCheckBlocks(const uint8_t* key, int32_t keyLength, const uint8_t* digests,
                       std::size_t count, uint8_t* blocks) {
  // Without digests the key is not hashed at all.
  if (count == 0) return;
  const TCheckBlockKey checkBlockKey(key, keyLength);
  // Digest 2 is read from byte 32 on, and its block is written from byte 32 on.
  for (std::size_t i = 0; i < count; ++i)
    checkBlockKey.Derive(digests + i * MD5DigestSize, blocks + i * CheckBlockSize);
}

void DeriveCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key, int32_t keyLength,
                      uint8_t block[CheckBlockSize]) {
  DeriveCheckBlocks(key, keyLength, digest, 1, block);
}

TByteString CheckBlockText(const uint8_t block[CheckBlockSize]) {
  // The second argument is the last index, not the length: 15 covers all 16 bytes, which gives 32
  // digits.
  return HexEncode(BytesToByteString(block, CheckBlockSize - 1), u"0123456789ABCDEF", true);
}
