// Counts the SHA-1 compressions of the work the tool does with the hash-based
// generator: each key derivation, and what a file costs of its own beyond the key,
// its check block and (encrypting) its random first block. Built from the core's
// sources with SW_COUNT_SHA1_COMPRESSIONS, plus the engine's CheckBlock.cpp and
// RandomBlock.cpp; prints one "NAME COUNT" line each.
//
// The counts are instrumented, not computed: every portable compression goes
// through SHA1Compress, which counts itself, and a batch of generator steps on the
// SHA extensions adds 3 per step (GeneratorDigest.cpp). No count depends on the
// password, the key, the digest or the seed: every loop has a fixed number of
// draws. They agree with the code's arithmetic, for a check:
//   CheckBlock: 128 steps to reset and 128 to seed the generator, then draws of 8
//     steps each (a 32-bit value is four pairs of bytes): shuffles of 16,384,
//     8,192 and 16,384 rounds of two draws and 16 x 8 pairs of draws, 82,176
//     draws or 657,408 steps, exactly 2,568 batches of the stream (none run ahead
//     unused): 657,664 steps of 3 compressions, 1,972,992. The key's hash is
//     SHA-512 and the last step MD5: no SHA-1.
//   RandomBlockAES (one array of 16 bytes, s = 512): 256 steps to reset and seed,
//     shuffles of 4 x 512 + 2,048 rounds of two draws, 2 x 16 single draws and
//     2 x 16 pairs, 8,288 draws or 66,304 steps, exactly 259 batches: 66,560
//     steps, 199,680 compressions.
#include <cstdio>
#include <cstring>

#include "crypto/Implementation.h"
#include "crypto/Key128Toolz.h"
#include "crypto/Key256Toolz.h"
#include "crypto/Key384Toolz.h"
#include "engine/CheckBlock.h"
#include "engine/RandomBlock.h"

namespace {

template <typename Work>
void Count(const char* name, Work work) {
  const uint64_t before = SHA1CompressionCount();
  work();
  std::printf("%s %llu\n", name, static_cast<unsigned long long>(SHA1CompressionCount() - before));
}

}  // namespace

int main() {
  const TByteString password = "correct horse battery staple";  // as in crypto_bench
  uint8_t key[48];
  const struct {
    const char* name;
    void (*derive)(const TByteString&, uint8_t*);
  } derivations[] = {{"DeriveKey128", DeriveKey128},
                     {"DeriveKey256", DeriveKey256},
                     {"DeriveKey384", DeriveKey384}};
  for (const auto& d : derivations) Count(d.name, [&] { d.derive(password, key); });

  // A file's own generator work, with the 32-byte key of aes256 (the default).
  DeriveKey256(password, key);
  const uint8_t digest[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                              0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  uint8_t block[CheckBlockSize];
  Count("CheckBlock", [&] { DeriveCheckBlock(digest, key, 32, block); });
  uint8_t seed[SnapshotByteCount];
  std::memset(seed, 0x5A, sizeof seed);
  uint8_t first[16];
  Count("RandomBlockAES", [&] { MakeRandomBlock(AESRandomBlock, seed, first); });
  return 0;
}
