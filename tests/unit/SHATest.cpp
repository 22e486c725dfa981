// SHA-1, SHA-256, SHA-384 and SHA-512 against published vectors, and the
// streaming contract of the contexts: pieces, padding, clearing, bit count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImplementationScope.h"
#include "TestSupport.h"
#include "crypto/GeneratorDigest.h"
#include "crypto/SHAToolz.h"

namespace {

// The four adapter structs give each digest the same static names, so Hash and the typed test
// suites can be written once against a template parameter. Only Sha1 and Sha256 offer Compress and
// Switch, which the SHAHardware tests call, so the other two cannot join that list.
struct Sha1 {
  static constexpr const char* kName = "SHA1";
  using Context = TSHA1Context;
  static constexpr unsigned kDigestSize = SHA1DigestSize;
  static constexpr unsigned kBlockSize = 64;
  static void Init(Context& ctx) { SHA1Init(ctx); }
  static void Update(Context& ctx, const void* data, uint32_t n) { SHA1Update(ctx, data, n); }
  static void Final(Context& ctx, uint8_t* digest) { SHA1Final(ctx, digest); }
  static void Compress(Context& ctx) { SHA1Compress(ctx); }
  static const TImplementationSwitch& Switch() { return kSHA1Switch; }
};

struct Sha256 {
  static constexpr const char* kName = "SHA256";
  using Context = TSHA256Context;
  static constexpr unsigned kDigestSize = SHA256DigestSize;
  static constexpr unsigned kBlockSize = 64;
  static void Init(Context& ctx) { SHA256Init(ctx); }
  static void Update(Context& ctx, const void* data, uint32_t n) { SHA256Update(ctx, data, n); }
  static void Final(Context& ctx, uint8_t* digest) { SHA256Final(ctx, digest); }
  static void Compress(Context& ctx) { SHA256Compress(ctx); }
  static const TImplementationSwitch& Switch() { return kSHA256Switch; }
};

// SHA-384 runs on the SHA-512 context and shares SHA512Update; only the start, the finish and the
// digest length differ. A context begun with SHA384Init must therefore be ended with SHA384Final.
struct Sha384 {
  static constexpr const char* kName = "SHA384";
  using Context = TSHA512Context;
  static constexpr unsigned kDigestSize = SHA384DigestSize;
  static constexpr unsigned kBlockSize = 128;
  static void Init(Context& ctx) { SHA384Init(ctx); }
  static void Update(Context& ctx, const void* data, uint32_t n) { SHA512Update(ctx, data, n); }
  static void Final(Context& ctx, uint8_t* digest) { SHA384Final(ctx, digest); }
};

struct Sha512 {
  static constexpr const char* kName = "SHA512";
  using Context = TSHA512Context;
  static constexpr unsigned kDigestSize = SHA512DigestSize;
  static constexpr unsigned kBlockSize = 128;
  static void Init(Context& ctx) { SHA512Init(ctx); }
  static void Update(Context& ctx, const void* data, uint32_t n) { SHA512Update(ctx, data, n); }
  static void Final(Context& ctx, uint8_t* digest) { SHA512Final(ctx, digest); }
};

// Digest of `message` fed as one update of `first` bytes, then updates of at
// most `piece` bytes each.
template <typename Algo>
Bytes Hash(const Bytes& message, std::size_t first, std::size_t piece) {
  typename Algo::Context ctx;
  Algo::Init(ctx);
  // The first update may be empty, and for an empty message data() may even be null, so each
  // Update has to accept a length of zero.
  std::size_t offset = std::min(first, message.size());
  Algo::Update(ctx, message.data(), uint32_t(offset));
  // A `piece` of 0 is allowed only when `first` already covers the message; otherwise `offset`
  // would never advance and the loop would not end. With 300 bytes, first 0 and piece 129, the
  // updates are 0, 129, 129 and 42 bytes long.
  while (offset < message.size()) {
    const std::size_t n = std::min(piece, message.size() - offset);
    Algo::Update(ctx, message.data() + offset, uint32_t(n));
    offset += n;
  }
  Bytes digest(Algo::kDigestSize);
  Algo::Final(ctx, digest.data());
  return digest;
}

// Feeds the message in one update. An empty message makes `piece` 0, which is harmless because the
// loop in the other overload is then not entered.
template <typename Algo>
Bytes Hash(const Bytes& message) {
  return Hash<Algo>(message, message.size(), message.size());
}

// Pairs a name with a plain function pointer, so that a vector table can choose the digest at run
// time although Hash is a template.
struct Algorithm {
  const char* name;
  Bytes (*hash)(const Bytes& message, std::size_t first, std::size_t piece);
};

const Algorithm kAlgorithms[] = {
    {Sha1::kName, &Hash<Sha1>},
    {Sha256::kName, &Hash<Sha256>},
    {Sha384::kName, &Hash<Sha384>},
    {Sha512::kName, &Hash<Sha512>},
};

// An unknown name throws instead of returning a fallback, so a misspelt table entry fails its
// test. The reference points into the static table and stays valid.
const Algorithm& Find(const std::string& name) {
  for (const Algorithm& algorithm : kAlgorithms)
    if (name == algorithm.name) return algorithm;
  throw std::invalid_argument(name);
}

Bytes AsBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The factor 151 is odd, so the byte values repeat only after 256 positions: 7, 158, 53 and so on.
// A piece that is lost, doubled or taken from the wrong offset thus changes the message.
Bytes Pattern(std::size_t size) {
  Bytes message(size);
  for (std::size_t i = 0; i < size; ++i) message[i] = uint8_t(i * 151 + 7);
  return message;
}

// Every field of the context, whichever of the three record types it is.
template <typename Context>
bool AllFieldsZero(const Context& ctx) {
  // The lambda is generic because H and Buffer need not have the same element type.
  const auto zero = [](auto v) { return v == 0; };
  return ctx.HighCount == 0 && ctx.LowCount == 0 && ctx.Fill == 0 &&
         std::all_of(std::begin(ctx.H), std::end(ctx.H), zero) &&
         std::all_of(std::begin(ctx.Buffer), std::end(ctx.Buffer), zero);
}

// Messages of FIPS 180-2, appendices A to D, plus the empty message. Each runs
// through all four digests; the pairs the standard does not print were checked
// against Python's hashlib. The vector tests run under each implementation of the
// SHA-1 and SHA-256 compressions; both need the same extensions, so both offer the
// same implementations.
const std::string kEmpty;
const std::string kAbc = "abc";
// These 56 bytes plus the marker byte and the 8-byte length make 65, one more than a 64-byte
// block, so SHA-1 and SHA-256 must pad into a second block.
const std::string k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same edge for the 128-byte block: 112 bytes, the marker and a 16-byte length make 129, so
// SHA-384 and SHA-512 need a second block.
const std::string k896Bits =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
    "lmnopqrsmnopqrstnopqrstu";
// A million bytes are exactly 15625 blocks of 64, so for SHA-1 and SHA-256 the padding fills a
// block of its own; with 128-byte blocks 64 bytes are left over.
const std::string kMillionA(1000000, 'a');

TEST(SHA, Fips180MessagesGiveTheStandardDigests) {
  // The message is held by pointer, so the million-byte text is not copied into each row. Digests
  // are compared as text and have to be written in the form ToHex gives.
  struct Case {
    const char* algorithm;
    const std::string* message;
    const char* digest;
  };
  const Case cases[] = {
      {"SHA1", &kEmpty, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"SHA1", &kAbc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"SHA1", &k448Bits, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"SHA1", &k896Bits, "a49b2446a02c645bf419f995b67091253a04a259"},
      {"SHA1", &kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"SHA256", &kEmpty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"SHA256", &kAbc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"SHA256", &k448Bits, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"SHA256", &k896Bits, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"SHA256", &kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"SHA384", &kEmpty,
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be0743"
       "4c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {"SHA384", &kAbc,
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
       "1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {"SHA384", &k448Bits,
       "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05ab"
       "fe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
      {"SHA384", &k896Bits,
       "09330c33f71147e83d192fc782cd1b4753111b173b3b05d2"
       "2fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
      {"SHA384", &kMillionA,
       "9d0e1809716474cb086e834e310a4a1ced149e9c00f24852"
       "7972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
      {"SHA512", &kEmpty,
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
       "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
      {"SHA512", &kAbc,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"SHA512", &k448Bits,
       "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
       "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
      {"SHA512", &k896Bits,
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
       "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
      {"SHA512", &kMillionA,
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
       "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
  };
  for (TImplementation use : AvailableImplementations(kSHA1Switch)) {
    ScopedImplementation sha1(kSHA1Switch, use);
    ScopedImplementation sha256(kSHA256Switch, use);
    SCOPED_TRACE(std::string("SHA-1 and SHA-256 compressions: ") + ImplementationName(use));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.algorithm) + " of " + std::to_string(c.message->size()) +
                   " bytes");
      const Bytes message = AsBytes(*c.message);
      // The whole message goes in as the first update, which is what makes the piece size of 0
      // valid here.
      EXPECT_EQ(ToHex(Find(c.algorithm).hash(message, message.size(), 0)), c.digest);
    }
  }
}

// NIST CAVP SHAVS byte-oriented files: every length from 0 to 64 (SHA-1, SHA-256)
// or 128 bytes (SHA-384, SHA-512), so every padding boundary, plus long messages.
TEST(SHA, CavpShortAndLongMessages) {
  const struct {
    const char* algorithm;
    const char* file;
  } files[] = {
      {"SHA1", "hashes/SHA1/SHA1ShortMsg.rsp"},     {"SHA1", "hashes/SHA1/SHA1LongMsg.rsp"},
      {"SHA256", "hashes/SHA2/SHA256ShortMsg.rsp"}, {"SHA256", "hashes/SHA2/SHA256LongMsg.rsp"},
      {"SHA384", "hashes/SHA2/SHA384ShortMsg.rsp"}, {"SHA384", "hashes/SHA2/SHA384LongMsg.rsp"},
      {"SHA512", "hashes/SHA2/SHA512ShortMsg.rsp"}, {"SHA512", "hashes/SHA2/SHA512LongMsg.rsp"},
  };
  for (TImplementation use : AvailableImplementations(kSHA1Switch)) {
    ScopedImplementation sha1(kSHA1Switch, use);
    ScopedImplementation sha256(kSHA256Switch, use);
    SCOPED_TRACE(std::string("SHA-1 and SHA-256 compressions: ") + ImplementationName(use));
    for (const auto& f : files) {
      SCOPED_TRACE(f.file);
      const std::vector<RspRecord> records = ReadRspFile(VectorsPath(f.file));
      // Without this check a file that could not be read would give no records, the loop below
      // would do nothing and the test would pass.
      ASSERT_FALSE(records.empty()) << "cannot read " << VectorsPath(f.file);
      for (const RspRecord& r : records) {
        // Each key counts as 0 or 1, so a sum of 3 means that all three fields are there before
        // at() is used on them.
        ASSERT_EQ(r.count("Len") + r.count("Msg") + r.count("MD"), 3u);
        Bytes message = FromHex(r.at("Msg"));
        // Len counts bits, hence the division by 8. For the empty message the resize drops the
        // placeholder byte, which would otherwise be hashed as a message of one zero byte.
        message.resize(std::stoul(r.at("Len")) / 8);  // "Len = 0" comes with "Msg = 00"
        EXPECT_EQ(ToHex(Find(f.algorithm).hash(message, message.size(), 0)), r.at("MD"))
            << "Len = " << r.at("Len");
      }
    }
  }
}

TEST(SHA, MessageInPiecesEqualsOneUpdate) {
  // 300 bytes are four 64-byte blocks or two 128-byte blocks, with 44 bytes left over in either
  // case, so both block sizes see full blocks and a partial tail.
  const Bytes message = Pattern(300);
  for (const Algorithm& algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm.name);
    const Bytes whole = algorithm.hash(message, message.size(), 0);
    // Both ends are included: a split at 0 puts an empty update before the whole message, and a
    // split at 300 leaves nothing for a second update.
    for (std::size_t split = 0; split <= message.size(); ++split)
      EXPECT_EQ(algorithm.hash(message, split, message.size()), whole) << "split at " << split;
    // The sizes lie just below, at and just above both block lengths, so pieces fill a block
    // exactly, stop short of it or run over into the next.
    for (std::size_t piece : {1, 2, 63, 64, 65, 127, 128, 129})
      EXPECT_EQ(algorithm.hash(message, 0, piece), whole) << "pieces of " << piece;
  }
}

TEST(SHA, Sha384IsNotTruncatedSha512) {
  for (const std::string* text : {&kEmpty, &kAbc}) {
    const Bytes message = AsBytes(*text);
    const Bytes sha512 = Hash<Sha512>(message);
    // The two digests share their compression but start from different chaining values. If
    // SHA384Init loaded the SHA-512 values, the first 48 bytes would agree and this would fail.
    EXPECT_NE(Hash<Sha384>(message), Bytes(sha512.begin(), sha512.begin() + SHA384DigestSize));
  }
}

// ---- SHA-1 and SHA-256 on the SHA extensions against the portable compressions ----

void FillRandom(std::mt19937& random, void* data, std::size_t size) {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  // One generator output is spent per byte, keeping its top eight bits. With the fixed seeds used
  // below, each run sees the same data and a reported round can be repeated.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(random() >> 24);
}

template <typename Algo>
class SHAHardware : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests of this fixture select the
    // hardware implementation without asking again.
    if (!CpuHasSHAInstructions()) GTEST_SKIP() << "this processor has no SHA extensions";
  }
};

// Makes the typed tests appear under the digest's name instead of a bare index.
struct AlgorithmName {
  template <typename Algo>
  static std::string GetName(int) {
    return Algo::kName;
  }
};
using HardwareAlgorithms = ::testing::Types<Sha1, Sha256>;
TYPED_TEST_SUITE(SHAHardware, HardwareAlgorithms, AlgorithmName);

TYPED_TEST(SHAHardware, IsTheDefaultWhereAvailable) {
  // Reads the switch without setting it, so the test relies on nothing earlier having left another
  // choice in place.
  EXPECT_EQ(TypeParam::Switch().get(), TImplementation::Hardware);
}

// Any chaining state, any block: the whole record must come out the same, with the
// buffer wiped and Fill at 0.
TYPED_TEST(SHAHardware, RandomBlocksMatchPortable) {
  std::mt19937 random(20261215);
  for (int n = 0; n < 10000; ++n) {
    typename TypeParam::Context portable;
    // The counts are random too, so an implementation that disturbs them differently from the
    // other is caught by the comparison of the whole record.
    FillRandom(random, &portable, sizeof portable);
    // Compress works on a full buffer, so the random Fill is replaced by the block length before
    // the record is copied.
    portable.Fill = 64;
    // The copy must be taken before either call, since Compress changes the record in place.
    typename TypeParam::Context hardware = portable;
    {
      ScopedImplementation use(TypeParam::Switch(), TImplementation::Portable);
      TypeParam::Compress(portable);
    }
    {
      ScopedImplementation use(TypeParam::Switch(), TImplementation::Hardware);
      TypeParam::Compress(hardware);
    }
    ASSERT_EQ(std::memcmp(&portable, &hardware, sizeof portable), 0) << "block " << n;
    // The comparison above would also pass if both implementations left the buffer or Fill
    // untouched, so the cleared state is checked on its own.
    ASSERT_EQ(hardware.Fill, 0u);
    ASSERT_TRUE(std::all_of(std::begin(hardware.Buffer), std::end(hardware.Buffer),
                            [](uint8_t v) { return v == 0; }));
  }
}

// Lengths across several blocks and padding boundaries, fed in random pieces.
TYPED_TEST(SHAHardware, RandomMessagesMatchPortable) {
  std::mt19937 random(18022026);
  for (int n = 0; n < 10000; ++n) {
    Bytes message(random() % 300);
    FillRandom(random, message.data(), message.size());
    // Adding 1 lets the first update be anything from nothing to the whole message, and avoids a
    // remainder by zero when the message is empty.
    const std::size_t first = random() % (message.size() + 1);
    // Pieces are 1 to 130 bytes long; a 0 would keep Hash from ever finishing a message that
    // `first` does not cover.
    const std::size_t piece = 1 + random() % 130;
    Bytes portable, hardware;
    {
      ScopedImplementation use(TypeParam::Switch(), TImplementation::Portable);
      portable = Hash<TypeParam>(message, first, piece);
    }
    {
      ScopedImplementation use(TypeParam::Switch(), TImplementation::Hardware);
      hardware = Hash<TypeParam>(message, first, piece);
    }
    ASSERT_EQ(ToHex(hardware), ToHex(portable))
        << "message " << n << " of " << message.size() << " bytes";
  }
}

using SHA1HardwareTest = SHAHardware<Sha1>;

// The generator's step is run in one call on the SHA extensions; it must give the
// digest of the message run through the context, for edge counters (the counter's
// bytes come first in the first block) and random pools, and must mix the digest's
// first byte into the pool byte the counter selects, for every position of it.
TEST_F(SHA1HardwareTest, GeneratorStepMatchesTheContextRun) {
  std::mt19937 random(15122026);
  const uint32_t edgeCounters[] = {0, 1, 0x80, 0x01020304, 0x7FFFFFFF, 0xFFFFFFFF};
  for (uint32_t n = 0; n < 20000; ++n) {
    uint8_t pool[GeneratorPoolSize];
    FillRandom(random, pool, sizeof pool);
    // The first two rounds replace the random pool with all zero and all one bits.
    if (n < 2) std::memset(pool, n == 0 ? 0x00 : 0xFF, sizeof pool);
    // Rounds 0 to 5 take the edge counters, rounds 6 to 261 the values 0 to 255 in turn, and later
    // rounds random ones.
    const uint32_t counter = n < 6 ? edgeCounters[n] : n < 6 + 256 ? n - 6 : uint32_t(random());
    // The counter goes in with its lowest byte first: 0x01020304 becomes 04 03 02 01. Writing the
    // bytes out keeps the expectation independent of the machine's byte order.
    Bytes message = {uint8_t(counter), uint8_t(counter >> 8), uint8_t(counter >> 16),
                     uint8_t(counter >> 24)};
    message.resize(4 + sizeof pool);
    std::memcpy(message.data() + 4, pool, sizeof pool);
    Bytes expected;
    {
      ScopedImplementation portable(kSHA1Switch, TImplementation::Portable);
      expected = Hash<Sha1>(message);
    }
    // The expected pool comes from the message, which still holds the old pool: the digest is
    // taken before its first byte is mixed in.
    Bytes expectedPool(message.begin() + 4, message.end());
    expectedPool[counter % GeneratorPoolSize] ^= expected[0];

    TSHA1Context scratch;
    uint8_t digest[SHA1DigestSize];
    ScopedImplementation hardware(kSHA1Switch, TImplementation::Hardware);
    GeneratorStep(scratch, counter, pool, digest);
    ASSERT_EQ(ToHex(Bytes(digest, digest + SHA1DigestSize)), ToHex(expected))
        << "counter " << counter << ", pool " << n;
    // Comparing the whole pool also shows a byte mixed in at the wrong position, not only a
    // missing change.
    ASSERT_EQ(ToHex(Bytes(pool, pool + sizeof pool)), ToHex(expectedPool))
        << "counter " << counter << ", pool " << n;
  }
}

// Several generators stepped at once give each the bytes, pool and digest that
// stepping it alone gives, on both implementations: counters whose steps cross
// both kinds of position (inside the first block, 0..59, and past it), runs of
// one step and runs that end inside either kind, and every number of chains.
TEST(GeneratorChains, EachChainGetsWhatItsOwnStepsGive) {
  std::mt19937 random(4012027);
  struct TRun {
    uint32_t Counter;
    std::size_t Count;
  };
  // The counter takes 4 bytes, so pool position 59 is the last byte of the first 64-byte block and
  // 60 the first of the next. The run from 50 covers counters 50 to 126 and crosses that edge; the
  // last run ends exactly at 0xFFFFFFFF, without wrapping.
  const TRun runs[] = {{0, 1},   {59, 1},    {60, 1},           {0, 300},
                       {50, 77}, {100, 256}, {0xFFFFFF00u, 256}};
  for (TImplementation implementation : AvailableImplementations(kSHA1Switch)) {
    ScopedImplementation use(kSHA1Switch, implementation);
    for (std::size_t chains = 1; chains <= GeneratorMaxChains; ++chains) {
      for (const TRun& run : runs) {
        SCOPED_TRACE(std::string(ImplementationName(implementation)) + ", " +
                     std::to_string(chains) + " chains from counter " +
                     std::to_string(run.Counter) + ", " + std::to_string(run.Count) + " steps");
        Bytes pool[GeneratorMaxChains], alonePool[GeneratorMaxChains];
        Bytes digest[GeneratorMaxChains], bytes[GeneratorMaxChains];
        uint8_t *pools[GeneratorMaxChains], *digests[GeneratorMaxChains], *outs[GeneratorMaxChains];
        for (std::size_t c = 0; c < chains; ++c) {
          pool[c].resize(GeneratorPoolSize);
          FillRandom(random, pool[c].data(), GeneratorPoolSize);
          // The steps change a pool in place, so the starting bytes are saved here for the run
          // that steps this chain alone.
          alonePool[c] = pool[c];
          digest[c].resize(SHA1DigestSize);
          bytes[c].resize(run.Count);
          // The pointers are taken after the vectors have their final size; resizing one later
          // could leave its pointer dangling.
          pools[c] = pool[c].data();
          digests[c] = digest[c].data();
          outs[c] = bytes[c].data();
        }
        TSHA1Context scratch;
        GeneratorChainSteps(scratch, run.Counter, pools, digests, outs, chains, run.Count);
        for (std::size_t c = 0; c < chains; ++c) {
          Bytes aloneDigest(SHA1DigestSize), aloneBytes(run.Count);
          // The scratch context is passed on as the chained call left it, so the results must not
          // depend on its earlier contents.
          GeneratorSteps(scratch, run.Counter, alonePool[c].data(), aloneDigest.data(),
                         aloneBytes.data(), run.Count);
          EXPECT_EQ(ToHex(bytes[c]), ToHex(aloneBytes)) << "chain " << c;
          EXPECT_EQ(ToHex(pool[c]), ToHex(alonePool[c])) << "chain " << c;
          EXPECT_EQ(ToHex(digest[c]), ToHex(aloneDigest)) << "chain " << c;
        }
      }
    }
  }
}

// Needs no SetUp: these tests never select an implementation, so they run on whichever one the
// switches currently hold.
template <typename Algo>
class SHAContext : public ::testing::Test {};

using AllAlgorithms = ::testing::Types<Sha1, Sha256, Sha384, Sha512>;
TYPED_TEST_SUITE(SHAContext, AllAlgorithms, AlgorithmName);

// Around the padding boundaries: one block, marker and length in a second block,
// and a full block compressed during update.
TYPED_TEST(SHAContext, FinalWritesOnlyTheDigestAndClearsEveryField) {
  const unsigned b = TypeParam::kBlockSize;
  const Bytes message = Pattern(2 * b + 1);
  // With 64-byte blocks, 55 bytes (b - 9) plus the marker and 8 length bytes just fill one block,
  // while 56 spill into a second. With 128-byte blocks and 16 length bytes the same edge lies
  // between 111 (b - 17) and 112 (b - 16).
  for (unsigned size : {0u, b - 17, b - 16, b - 9, b - 8, b - 1, b, b + 1, 2 * b + 1}) {
    SCOPED_TRACE("message of " + std::to_string(size) + " bytes");
    const Bytes part(message.begin(), message.begin() + size);
    typename TypeParam::Context ctx;
    TypeParam::Init(ctx);
    TypeParam::Update(ctx, part.data(), size);
    // Room for the longest digest and 16 bytes more. What lies beyond the digest must keep the
    // 0xA5 fill; for SHA-1 that is 60 of the 80 bytes.
    uint8_t area[SHA512DigestSize + 16];
    std::memset(area, 0xA5, sizeof area);
    TypeParam::Final(ctx, area);
    EXPECT_EQ(Bytes(area, area + TypeParam::kDigestSize), Hash<TypeParam>(part));
    EXPECT_TRUE(std::all_of(area + TypeParam::kDigestSize, std::end(area),
                            [](uint8_t v) { return v == 0xA5; }));
    EXPECT_TRUE(AllFieldsZero(ctx));
  }
}

TYPED_TEST(SHAContext, BufferBeyondFillStaysZero) {
  const unsigned b = TypeParam::kBlockSize;
  const Bytes message = Pattern(4 * b);
  typename TypeParam::Context ctx;
  std::memset(&ctx, 0xFF, sizeof ctx);  // init must not depend on a zeroed record
  TypeParam::Init(ctx);
  std::size_t consumed = 0;
  // The pieces add up to exactly 4 * b, the length of the message. For b = 64, Fill goes through
  // 1, 63, 63, 2, 7, 7 and 0: blocks completed with and without a remainder, an empty update and
  // an exact end.
  for (std::size_t piece : {std::size_t(1), std::size_t(b - 2), std::size_t(b), std::size_t(3),
                            std::size_t(b + 5), std::size_t(0), std::size_t(b - 7)}) {
    TypeParam::Update(ctx, message.data() + consumed, uint32_t(piece));
    consumed += piece;
    // A buffer that becomes full is compressed within the same update, so Fill never stays at the
    // block length between calls.
    ASSERT_EQ(ctx.Fill, consumed % b);
    EXPECT_EQ(ctx.LowCount, 8 * consumed);
    EXPECT_EQ(ctx.HighCount, 0u);
    // Bytes of a block already compressed must not linger behind the new, shorter tail; when Fill
    // is 0 this covers the whole buffer.
    EXPECT_TRUE(
        std::all_of(ctx.Buffer + ctx.Fill, std::end(ctx.Buffer), [](uint8_t v) { return v == 0; }))
        << "after " << consumed << " bytes";
  }
}

TYPED_TEST(SHAContext, BitCountCarriesIntoTheHighWord) {
  typename TypeParam::Context ctx;
  TypeParam::Init(ctx);
  using Low = decltype(ctx.LowCount);
  // The count is in bits. Setting it by hand avoids hashing a huge message: the first byte adds 8
  // and wraps the low word to 0 with a carry, the second brings it to 8. No digest is checked,
  // since the count no longer matches the data.
  ctx.LowCount = std::numeric_limits<Low>::max() - 7;  // one byte short of wrapping
  const uint8_t two[2] = {1, 2};
  TypeParam::Update(ctx, two, 2);
  EXPECT_EQ(ctx.LowCount, 8u);
  EXPECT_EQ(ctx.HighCount, 1u);
}

}  // namespace
