#include "engine/CheckBlock.h"

#include <cstring>

#include "base/Wipe.h"
#include "crypto/GeneratorStream.h"
#include "crypto/RandomDraws.h"
#include "crypto/RandomToolz.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"
#include "platform/Toolz.h"

namespace {

constexpr int32_t MixLastIndex = CheckBlockSize - 1;
// The length of the mixed block shifted left by 10 and by 9.
constexpr int32_t LongShuffle = CheckBlockSize << 10;
constexpr int32_t ShortShuffle = CheckBlockSize << 9;
constexpr int PairsPerByte = 8;

uint8_t ByteDraw(TGeneratorStream& stream) {
  return uint8_t(random_draws::Range(stream, 0, 255));
}

}  // namespace

void DeriveCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key, int32_t keyLength,
                      uint8_t block[CheckBlockSize]) {
  uint8_t mixed[CheckBlockSize];
  std::memcpy(mixed, digest, sizeof mixed);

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
    random_draws::Shuffle(stream, mixed, MixLastIndex, LongShuffle);
    for (int j = 0; j < CheckBlockSize; ++j) mixed[j] = uint8_t(mixed[j] ^ j);
    random_draws::Shuffle(stream, mixed, MixLastIndex, ShortShuffle);
    for (int j = 0; j < CheckBlockSize; ++j) {
      for (int pair = 0; pair < PairsPerByte; ++pair) {
        const uint8_t first = ByteDraw(stream);
        const uint8_t second = ByteDraw(stream);
        mixed[j] = uint8_t(mixed[j] ^ first ^ second);
      }
    }
    random_draws::Shuffle(stream, mixed, MixLastIndex, LongShuffle);
  }
  HashRandomBurn(gen);

  MD5ByteString(BytesToByteString(mixed, MixLastIndex), block);

  // The generator and the hash carry what the key revealed.
  SecureWipeObject(gen);
  SecureWipeObject(sha);
  SecureWipe(keyHash, sizeof keyHash);
  SecureWipe(mixed, sizeof mixed);
}

TByteString CheckBlockText(const uint8_t block[CheckBlockSize]) {
  return HexEncode(BytesToByteString(block, CheckBlockSize - 1), u"0123456789ABCDEF", true);
}
