/*
 * Derives the 48-byte key by running the shared derivation with SHA-384.
 */
#include "crypto/Key384Toolz.h"

#include "crypto/KeyDerivation.h"
#include "crypto/SHAToolz.h"

namespace {

struct SHA384Hash {
  static constexpr unsigned Length = SHA384DigestSize;
  static void Digest(const uint8_t* data, uint32_t size, uint8_t* digest) {
    TSHA512Context ctx;
    SHA384Init(ctx);
    // SHA-384 shares the context and update of SHA-512; only its start and finish differ.
    SHA512Update(ctx, data, size);
    SHA384Final(ctx, digest);
  }
};

}  // namespace

void DeriveKey384(const TByteString& password, uint8_t key[Key384Size]) {
  KeyDerivation<SHA384Hash>::Derive(password, key);
}
