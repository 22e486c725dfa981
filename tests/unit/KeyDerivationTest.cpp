// Golden keys of the three derivations. They were computed by
// tests/reference/derive_key.py, an independent Python model written from the
// definition of the generator and the derivation (exact rational arithmetic
// for the range rounding, hashlib for the digests). The same file drives the
// command-line test, natively and under Wine.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "ImplementationScope.h"
#include "TestSupport.h"
#include "crypto/Key128Toolz.h"
#include "crypto/Key256Toolz.h"
#include "crypto/Key384Toolz.h"

#ifndef SW_SOURCE_DIR
#define SW_SOURCE_DIR "."
#endif

namespace {

struct GoldenKey {
  int bits;
  TByteString password;
  std::string key;
};

std::vector<GoldenKey> ReadGoldenKeys() {
#ifdef _WIN32
  std::ifstream in(std::string("Z:") + SW_SOURCE_DIR + "/tests/reference/golden-keys.txt");
#else
  std::ifstream in(std::string(SW_SOURCE_DIR) + "/tests/reference/golden-keys.txt");
#endif
  std::vector<GoldenKey> keys;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    GoldenKey g;
    std::string passwordHex;
    fields >> g.bits >> passwordHex >> g.key;
    if (passwordHex != "-") {
      const Bytes bytes = FromHex(passwordHex);
      g.password.assign(bytes.begin(), bytes.end());
    }
    keys.push_back(g);
  }
  return keys;
}

std::string Derive(int bits, const TByteString& password) {
  uint8_t key[48] = {};
  switch (bits) {
    case 128: DeriveKey128(password, key); return ToHex(key, 16);
    case 256: DeriveKey256(password, key); return ToHex(key, 32);
    default: DeriveKey384(password, key); return ToHex(key, 48);
  }
}

TEST(KeyDerivation, MatchesTheIndependentModel) {
  const auto keys = ReadGoldenKeys();
  ASSERT_GE(keys.size(), 12u) << "golden-keys.txt not found or incomplete";
  std::map<std::pair<int, TByteString>, std::string> derived;
  for (const auto& g : keys) {
    const std::string key = Derive(g.bits, g.password);
    EXPECT_EQ(key, g.key) << g.bits << "-bit key of password of " << g.password.size() << " bytes";
    derived[{g.bits, g.password}] = key;
  }
  // The three lengths are unrelated: no key is a prefix of a longer one.
  for (const auto& g : keys) {
    if (g.bits != 128) continue;
    const std::string k256 = derived[{256, g.password}], k384 = derived[{384, g.password}];
    EXPECT_NE(k256.substr(0, 32), g.key);
    EXPECT_NE(k384.substr(0, 64), k256);
  }
}

// The paths without the SHA extensions must give the same keys: one password of
// each length (a portable derivation takes seconds).
TEST(KeyDerivation, PortablePathsMatchTheIndependentModel) {
  ScopedImplementation sha1(kSHA1Switch, TImplementation::Portable);
  ScopedImplementation sha256(kSHA256Switch, TImplementation::Portable);
  std::map<int, bool> checked;
  for (const auto& g : ReadGoldenKeys()) {
    if (checked[g.bits]) continue;
    checked[g.bits] = true;
    EXPECT_EQ(Derive(g.bits, g.password), g.key) << g.bits << "-bit key, portable";
  }
  EXPECT_EQ(checked.size(), 3u);
}

}  // namespace
