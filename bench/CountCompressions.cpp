// Counts the SHA-1 compressions of each key derivation. Built from the core's
// sources with SW_COUNT_SHA1_COMPRESSIONS; prints "DeriveKeyN COUNT" lines.
#include <cstdio>

#include "crypto/Implementation.h"
#include "crypto/Key128Toolz.h"
#include "crypto/Key256Toolz.h"
#include "crypto/Key384Toolz.h"

int main() {
  const TByteString password = "correct horse battery staple";  // as in crypto_bench
  uint8_t key[48];
  const struct {
    const char* name;
    void (*derive)(const TByteString&, uint8_t*);
  } derivations[] = {{"DeriveKey128", DeriveKey128},
                     {"DeriveKey256", DeriveKey256},
                     {"DeriveKey384", DeriveKey384}};
  for (const auto& d : derivations) {
    const uint64_t before = SHA1CompressionCount();
    d.derive(password, key);
    std::printf("%s %llu\n", d.name,
                static_cast<unsigned long long>(SHA1CompressionCount() - before));
  }
  return 0;
}
