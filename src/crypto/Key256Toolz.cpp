/*
 * Derives the 32-byte key by running the shared derivation with SHA-256.
 */
#include "crypto/Key256Toolz.h"

#include "crypto/KeyDerivation.h"
#include "crypto/SHAToolz.h"

namespace {

struct SHA256Hash {
  // Also scales the work: 1024 * 32 = 32768 buffer bytes and 8192 * 32 = 262144 final hashes.
  static constexpr unsigned Length = SHA256DigestSize;
  static void Digest(const uint8_t* data, uint32_t size, uint8_t* digest) {
    TSHA256Context ctx;
    SHA256Init(ctx);
    SHA256Update(ctx, data, size);
    SHA256Final(ctx, digest);
  }
};

}  // namespace

void DeriveKey256(const TByteString& password, uint8_t key[Key256Size]) {
  KeyDerivation<SHA256Hash>::Derive(password, key);
}
