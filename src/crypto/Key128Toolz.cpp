/*
 * Derives the 16-byte key by running the shared derivation with MD5.
 */
#include "crypto/Key128Toolz.h"

#include "crypto/KeyDerivation.h"
#include "crypto/SecurityToolz.h"

namespace {

struct MD5Hash {
  static constexpr unsigned Length = MD5DigestSize;
  static void Digest(const uint8_t* data, uint32_t size, uint8_t* digest) {
    TMD5Context ctx;
    MD5Init(ctx);
    MD5Update(ctx, data, int32_t(size));
    // The derivation's last loop passes one buffer as data and digest, so output is written only
    // after all input is absorbed.
    MD5Final(ctx, digest);
    SecureWipeObject(ctx);
  }
};

}  // namespace

void DeriveKey128(const TByteString& password, uint8_t key[Key128Size]) {
  KeyDerivation<MD5Hash>::Derive(password, key);
}
