/*
 * Tests AES against published answers, against its own inverse and step-by-step results, and the
 * hardware code against the portable code. Single blocks mostly go through RunBlock, which builds
 * a fresh schedule for each call; the chaining tests keep one context for a whole message. Where a
 * test covers several implementations, a ScopedImplementation comes before the AES calls in its
 * scope, and the other tests run on the implementation in force. Answers are compared as hex text,
 * so a failure prints readable bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ImplementationScope.h"
#include "TestSupport.h"
#include "crypto/AESBlocks.h"
#include "crypto/SecurityToolz.h"

// Only to check that the generated tables are complete; AES.cpp has its own copy.
#include "crypto/AESTables.inc"

namespace {

// The direction is fixed when the schedule is built, so a context serves one direction only.
// AESBlock works in place and takes no length: the input must be a full 16-byte block, and the
// copy leaves the caller's bytes as they were.
Bytes RunBlock(const Bytes& key, const Bytes& input, uint8_t encrypt) {
  TAESContext ctx;
  AESInit(key.data(), int32_t(key.size()), ctx, encrypt);
  Bytes block = input;
  AESBlock(ctx, block.data());
  return block;
}

// Shows the schedule words in the order of their bytes in memory, which is how the key and the
// FIPS words are written.
const uint8_t* ScheduleBytes(const TAESContext& ctx) {
  return reinterpret_cast<const uint8_t*>(ctx.W);
}

// Compares field by field, as padding in the structure may hold arbitrary bytes. W is compared in
// full, so what lies after the last round key has to match as well.
bool SameContext(const TAESContext& a, const TAESContext& b) {
  return a.Encrypt == b.Encrypt && a.Rounds == b.Rounds && std::memcmp(a.W, b.W, sizeof a.W) == 0;
}

// The bytes run 1, 8, 15 and so on. As 7 is odd, 256 neighbouring bytes all differ, so a shifted
// or wrongly cut key shows. The first zero is at index 73 (73 * 7 + 1 = 512), so within the first
// 32 bytes a zero can only be padding.
Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
  return bytes;
}

// All three strings are hex digits. New entries need lower case, because the answers are compared
// as text with what ToHex returns.
struct CipherCase {
  const char* key;
  const char* plain;
  const char* cipher;
  int32_t rounds;
};

// FIPS-197 Appendix C (C.1 to C.3).
const CipherCase kFipsExamples[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
};

TEST(AESTest, FipsAppendixCExamples) {
  for (TImplementation aes : AvailableImplementations(kAESSwitch)) {
    ScopedImplementation use(kAESSwitch, aes);
    SCOPED_TRACE(std::string("AES block: ") + ImplementationName(aes));
    for (const CipherCase& c : kFipsExamples) {
      SCOPED_TRACE(c.key);
      const Bytes key = FromHex(c.key);
      // This context serves only to read the round count; RunBlock builds its own.
      TAESContext ctx;
      AESInit(key.data(), int32_t(key.size()), ctx, 1);
      EXPECT_EQ(ctx.Rounds, c.rounds);
      EXPECT_EQ(ToHex(RunBlock(key, FromHex(c.plain), 1)), c.cipher);
      // Only the value 1 enciphers; every other flag deciphers.
      for (uint8_t flag : {0, 2, 0xFF})
        EXPECT_EQ(ToHex(RunBlock(key, FromHex(c.cipher), flag)), c.plain) << int(flag);
    }
  }
}

TEST(AESTest, CavpKnownAnswerFiles) {
  for (TImplementation aes : AvailableImplementations(kAESSwitch)) {
    ScopedImplementation use(kAESSwitch, aes);
    SCOPED_TRACE(std::string("AES block: ") + ImplementationName(aes));
    for (const char* kind : {"GFSbox", "KeySbox", "VarKey", "VarTxt"}) {
      for (const char* bits : {"128", "192", "256"}) {
        const std::string name = std::string("ECB") + kind + bits + ".rsp";
        SCOPED_TRACE(name);
        const auto records = ReadRspFile(VectorsPath("ciphers/AES/ECB/" + name));
        ASSERT_FALSE(records.empty()) << "cannot read " << VectorsPath("ciphers/AES/ECB/" + name);
        // The counts show that both sections of the file were read. Without them, a file with only
        // one section parsed would pass while leaving a direction untested.
        int enciphered = 0, deciphered = 0;
        for (const RspRecord& r : records) {
          SCOPED_TRACE(r.at("Section") + " COUNT = " + r.at("COUNT"));
          const Bytes key = FromHex(r.at("KEY"));
          if (r.at("Section") == "[ENCRYPT]") {
            EXPECT_EQ(ToHex(RunBlock(key, FromHex(r.at("PLAINTEXT")), 1)), r.at("CIPHERTEXT"));
            ++enciphered;
          } else {
            EXPECT_EQ(ToHex(RunBlock(key, FromHex(r.at("CIPHERTEXT")), 0)), r.at("PLAINTEXT"));
            ++deciphered;
          }
        }
        EXPECT_GT(enciphered, 0);
        EXPECT_GT(deciphered, 0);
      }
    }
  }
}

// The last word stands for the whole expansion, since each word is derived from earlier ones. For
// 10 rounds it is w[43], bytes 172 to 175 of the schedule.
struct ScheduleCase {
  const char* key;
  int32_t rounds;
  const char* lastWord;  // w[4 * Nr + 3] as FIPS-197 writes it, first byte first
};

// FIPS-197 Appendix A (A.1 to A.3); the 20- and 28-byte keys are the first bytes of
// the A.3 key, with their last word from a byte-wise model of the expansion rule.
const ScheduleCase kSchedules[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", 10, "b6630ca6"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 12, "01002202"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 14, "706c631e"},
    {"603deb1015ca71be2b73aef0857d77811f352c07", 11, "cf42181d"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a3", 13, "3e64b578"},
};

TEST(AESTest, ScheduleLiesInMemoryOrderAndEndsAfterLastRoundKey) {
  for (const ScheduleCase& c : kSchedules) {
    SCOPED_TRACE(c.key);
    const Bytes key = FromHex(c.key);
    TAESContext ctx;
    AESInit(key.data(), int32_t(key.size()), ctx, 1);
    ASSERT_EQ(ctx.Rounds, c.rounds);
    const uint8_t* schedule = ScheduleBytes(ctx);
    // There is one round key of 16 bytes more than there are rounds: 10 rounds end at byte 176, 14
    // rounds at byte 240.
    const std::size_t end = 16 * std::size_t(c.rounds + 1);
    // The schedule begins with the key itself, byte for byte; words stored in the opposite byte
    // order would fail here.
    EXPECT_EQ(ToHex(schedule, key.size()), c.key);
    EXPECT_EQ(ToHex(schedule + end - 4, 4), c.lastWord);
    // SameContext compares the whole of W, so leftovers in this tail would make two contexts of
    // the same key look different.
    const auto isZero = [](uint8_t b) { return b == 0; };
    EXPECT_TRUE(std::all_of(schedule + end, schedule + sizeof ctx.W, isZero))
        << "schedule bytes after the last round key";
  }
}

// The round count is the number of 4-byte key words plus 6: 20 bytes are 5 words and give 11
// rounds, 28 bytes are 7 words and give 13.
TEST(AESTest, OddKeySizesUseElevenAndThirteenRounds) {
  for (TImplementation aes : AvailableImplementations(kAESSwitch)) {
    ScopedImplementation use(kAESSwitch, aes);
    SCOPED_TRACE(std::string("AES block: ") + ImplementationName(aes));
    // No standard covers 20- and 28-byte keys; these answers come from a byte-wise
    // model of the expansion rule, which gives Nk = 5 the extra SubWord at i mod Nk = 4
    // (plain Rijndael reserves that step for Nk > 6).
    const CipherCase cases[] = {
        {"000102030405060708090a0b0c0d0e0f10111213", "00112233445566778899aabbccddeeff",
         "5cd5d101309f64325cbc5627582d4c95", 11},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b",
         "00112233445566778899aabbccddeeff", "73ba76e0120cf3f29b6a564a3448e900", 13},
    };
    for (const CipherCase& c : cases) {
      SCOPED_TRACE(c.key);
      const Bytes key = FromHex(c.key);
      TAESContext ctx;
      AESInit(key.data(), int32_t(key.size()), ctx, 1);
      EXPECT_EQ(ctx.Rounds, c.rounds);
      EXPECT_EQ(ToHex(RunBlock(key, FromHex(c.plain), 1)), c.cipher);
      EXPECT_EQ(ToHex(RunBlock(key, FromHex(c.cipher), 0)), c.plain);
    }
  }
}

// A key counts in whole 4-byte words, from 4 up to 8 of them. So 19 bytes act as 16 and 23 as 20,
// 8 bytes are filled up to 16, and 300 are cut to 32.
TEST(AESTest, NonstandardKeyLengthsActAsPaddedOrTruncatedKeys) {
  struct LengthCase {
    int32_t length;
    int32_t actsAs;  // 4 * Nk: shorter keys are zero-padded, longer ones cut
  };
  const LengthCase cases[] = {{0, 16},  {8, 16},  {15, 16}, {19, 16},  {23, 20},
                              {27, 24}, {31, 28}, {33, 32}, {240, 32}, {300, 32}};
  const Bytes key = Pattern(300);
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.length);
    // A guard behind the context shows a key copy that overruns the schedule area.
    struct {
      TAESContext ctx;
      uint8_t guard[64];
    } guarded;
    // The fill is neither zero nor a plain count, so an overrun that writes zeros is noticed as
    // well as one that copies key bytes.
    std::memset(guarded.guard, 0xA5, sizeof guarded.guard);
    AESInit(key.data(), c.length, guarded.ctx, 1);
    EXPECT_TRUE(std::all_of(guarded.guard, guarded.guard + sizeof guarded.guard,
                            [](uint8_t b) { return b == 0xA5; }));

    // Builds the key that should be equivalent. For length 8 it takes 8 bytes and the resize adds
    // 8 zeros; for length 33 it takes 32 and the resize changes nothing.
    Bytes equivalent(key.begin(), key.begin() + std::min(c.length, c.actsAs));
    equivalent.resize(std::size_t(c.actsAs), 0);
    TAESContext expected;
    AESInit(equivalent.data(), c.actsAs, expected, 1);
    // Equal contexts are enough, with no block enciphered: the round count, the direction and the
    // schedule are what the key length could affect.
    EXPECT_TRUE(SameContext(guarded.ctx, expected));
  }
}

TEST(AESTest, DecipherRestoresBlockForEveryKeyLength) {
  const Bytes key = Pattern(40);
  const Bytes plain = FromHex("3243f6a8885a308d313198a2e0370734");
  // Covers lengths below, between and above the standard sizes, the empty key included.
  for (int32_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const Bytes prefix(key.begin(), key.begin() + length);
    const Bytes cipher = RunBlock(prefix, plain, 1);
    // A block function that returned its input unchanged would pass the round trip below, so the
    // ciphertext must differ first.
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(RunBlock(prefix, cipher, 0), plain);
  }
}

// CBC combines the chain with the block by XOR, before enciphering or after deciphering. A chain
// of zeros changes nothing, so in both directions the step has to equal the bare block function.
TEST(AESTest, CbcStepWithZeroChainIsBlockAndNeverWritesChain) {
  const Bytes key = FromHex(kFipsExamples[2].key);
  const Bytes input = FromHex(kFipsExamples[2].plain);
  for (uint8_t flag : {1, 0}) {
    SCOPED_TRACE(int(flag));
    TAESContext ctx;
    AESInit(key.data(), int32_t(key.size()), ctx, flag);
    Bytes viaBlock = input, viaStep = input;
    AESBlock(ctx, viaBlock.data());
    const Bytes zero(AESBlockSize, 0);
    Bytes chain = zero;
    AESCBCStep(ctx, chain.data(), viaStep.data());
    EXPECT_EQ(viaStep, viaBlock);
    EXPECT_EQ(chain, zero);

    // Repeats the check with a chain of distinct nonzero bytes, since clearing a chain that is
    // already zero would go unseen. What viaStep holds by now does not matter.
    const Bytes original = Pattern(AESBlockSize);
    chain = original;
    AESCBCStep(ctx, chain.data(), viaStep.data());
    EXPECT_EQ(chain, original);
  }
}

// Chains the steps over a whole message, the way the file engine keeps the previous
// ciphertext block, and checks the NIST CAVP multi-block messages.
TEST(AESTest, CbcStepsMatchCavpMultiblockFiles) {
  for (TImplementation aes : AvailableImplementations(kAESSwitch)) {
    ScopedImplementation use(kAESSwitch, aes);
    SCOPED_TRACE(std::string("AES block: ") + ImplementationName(aes));
    for (const char* bits : {"128", "192", "256"}) {
      const std::string path = VectorsPath(std::string("ciphers/AES/CBC/CBCMMT") + bits + ".rsp");
      SCOPED_TRACE(path);
      const auto records = ReadRspFile(path);
      ASSERT_FALSE(records.empty()) << "cannot read " << path;
      for (const RspRecord& r : records) {
        SCOPED_TRACE(r.at("Section") + " COUNT = " + r.at("COUNT"));
        const bool encrypt = r.at("Section") == "[ENCRYPT]";
        const Bytes key = FromHex(r.at("KEY"));
        Bytes message = FromHex(r.at(encrypt ? "PLAINTEXT" : "CIPHERTEXT"));
        // The loop below steps by whole blocks; with a partial block at the end it would run past
        // the message.
        ASSERT_EQ(message.size() % AESBlockSize, 0u);
        TAESContext ctx;
        AESInit(key.data(), int32_t(key.size()), ctx, encrypt ? 1 : 0);
        Bytes chain = FromHex(r.at("IV"));
        for (std::size_t at = 0; at < message.size(); at += AESBlockSize) {
          uint8_t* block = message.data() + at;
          // The step overwrites the block in place. When deciphering, the ciphertext is the next
          // chain value, so it has to be saved before the call.
          const Bytes cipherBlock(block, block + AESBlockSize);
          AESCBCStep(ctx, chain.data(), block);
          // Both directions chain on ciphertext: enciphering finds it in the block after the step,
          // deciphering in the copy taken before it.
          chain = encrypt ? Bytes(block, block + AESBlockSize) : cipherBlock;
        }
        EXPECT_EQ(ToHex(message), r.at(encrypt ? "CIPHERTEXT" : "PLAINTEXT"));
      }
    }
  }
}

// The file engine runs a chunk's blocks through one call in each direction; it
// must give the bytes of the chained steps for every count (whole groups of blocks
// and remainders alike), and enciphering may work in place.
TEST(AESTest, ManyBlocksInOneCallEqualChainedSteps) {
  const Bytes iv = Pattern(AESBlockSize);
  Bytes message(17 * AESBlockSize);
  // Each block starts 16 * 37 = 592 further on, which is 80 modulo 256, so the first 16 blocks all
  // differ and a swapped or repeated block shows. Block 17 has the same bytes as block 1.
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 37 + 11);
  for (TImplementation aes : AvailableImplementations(kAESSwitch)) {
    ScopedImplementation use(kAESSwitch, aes);
    SCOPED_TRACE(std::string("AES block: ") + ImplementationName(aes));
    for (int32_t keyLength : {16, 20, 24, 28, 32}) {
      const Bytes key = Pattern(std::size_t(keyLength));
      for (uint8_t encrypt : {uint8_t(1), uint8_t(0)}) {
        TAESContext ctx;
        AESInit(key.data(), keyLength, ctx, encrypt);
        // Count 0 is a case of its own: the call has no block to process and must leave the buffer
        // alone. Counts up to 17 leave remainders after groups of 2, 4, 8 or 16 blocks.
        for (std::size_t count = 0; count <= 17; ++count) {
          SCOPED_TRACE(std::to_string(count) + " blocks, key of " + std::to_string(keyLength) +
                       (encrypt ? ", enciphering" : ", deciphering"));
          // Enciphering chains on its output, deciphering on its input.
          Bytes stepped(message.begin(), message.begin() + AESBlockSize * count);
          for (std::size_t i = 0; i < count; ++i) {
            // When enciphering, the previous block of stepped is already finished, so the steps
            // must run in rising order. When deciphering, that block has become plaintext, so the
            // chain comes from message, which stays unchanged.
            const uint8_t* chain = i == 0    ? iv.data()
                                   : encrypt ? stepped.data() + AESBlockSize * (i - 1)
                                             : message.data() + AESBlockSize * (i - 1);
            AESCBCStep(ctx, chain, stepped.data() + AESBlockSize * i);
          }
          Bytes together(AESBlockSize * count + 1, 0xA5);  // the extra byte must stay
          if (encrypt) {
            AESEncipherCBCBlocks(ctx, iv.data(), message.data(), together.data(), count);
            // Source and destination are one buffer here, so a block written before its input was
            // read would spoil the result.
            Bytes inPlace(message.begin(), message.begin() + AESBlockSize * count);
            AESEncipherCBCBlocks(ctx, iv.data(), inPlace.data(), inPlace.data(), count);
            EXPECT_EQ(ToHex(inPlace), ToHex(stepped));
          } else {
            AESDecipherCBCBlocks(ctx, iv.data(), message.data(), together.data(), count);
          }
          EXPECT_EQ(together.back(), 0xA5);
          // Drops the guard byte so that exactly count blocks are compared; for count 0 both sides
          // are empty.
          together.pop_back();
          EXPECT_EQ(ToHex(together), ToHex(stepped));
        }
      }
    }
  }
}

// The skip in SetUp keeps the test body from running, so on a processor without these instructions
// the tests count as skipped, not failed.
class AESHardwareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CpuHasAESInstructions()) GTEST_SKIP() << "this processor has no AES-NI";
  }
};

TEST_F(AESHardwareTest, IsTheDefaultWhereAvailable) {
  // No ScopedImplementation is alive here, so the result is the default only if no earlier choice
  // is still in force.
  EXPECT_EQ(AESImplementation(), TImplementation::Hardware);
}

// Every key length the schedule accepts up to 40 bytes (10 to 14 rounds, the odd
// 11 and 13 included), random keys and blocks, both directions.
TEST_F(AESHardwareTest, RandomKeysAndBlocksMatchPortable) {
  // The seed is fixed and the standard defines the generator's output, so each run uses the same
  // keys and blocks and a failure can be repeated.
  std::mt19937 random(20261216);
  const auto randomBytes = [&random](std::size_t size) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random() >> 24);
    return bytes;
  };
  for (int32_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE("key of " + std::to_string(length) + " bytes");
    // 41 key lengths with 250 pairs in two directions make 20500 comparisons.
    for (int n = 0; n < 250; ++n) {
      const Bytes key = randomBytes(std::size_t(length));
      const Bytes input = randomBytes(AESBlockSize);
      // The same random block serves both directions, as any 16 bytes are a valid ciphertext
      // block.
      for (uint8_t encrypt : {1, 0}) {
        Bytes portable, hardware;
        {
          // The inner scopes end one choice before the next begins. RunBlock sits inside them, so
          // the schedule and the block come from the same implementation.
          ScopedImplementation use(kAESSwitch, TImplementation::Portable);
          portable = RunBlock(key, input, encrypt);
        }
        {
          ScopedImplementation use(kAESSwitch, TImplementation::Hardware);
          hardware = RunBlock(key, input, encrypt);
        }
        // An assertion, not an expectation: the first mismatch ends the test, with direction,
        // input and key in the message, instead of flooding the output.
        ASSERT_EQ(ToHex(hardware), ToHex(portable)) << (encrypt ? "enciphering " : "deciphering ")
                                                    << ToHex(input) << " with " << ToHex(key);
      }
    }
  }
}

TEST(AESTest, GeneratedTablesAreComplete) {
  EXPECT_EQ(kAESSBox[0], 0x63);
  // Checking the last entry catches a list that was cut short, which the first entry alone would
  // not reveal.
  EXPECT_EQ(kAESSBox[255], 0x16);
  EXPECT_EQ(kAESInvSBox[0], 0x52);
  EXPECT_EQ(kAESInvSBox[255], 0x7D);
  // Row r of a column word sits in bits 8r..8r+7; table r is table 0 rotated by 8r.
  const uint32_t encipherFirst[4] = {0xA56363C6, 0x6363C6A5, 0x63C6A563, 0xC6A56363};
  // Traced for byte 0xFF: the S-box gives 0x16, doubled 0x2C and tripled 0x3A in the AES field, so
  // table 0 holds 2C, 16, 16, 3A from the lowest byte up.
  const uint32_t encipherLast[4] = {0x3A16162C, 0x16162C3A, 0x162C3A16, 0x2C3A1616};
  // This table is indexed by the byte itself, with no S-box step, so entry 0 is zero in all four
  // tables. For 0xFF the products with 14, 9, 13 and 11 are 8D, 46, 97 and A3, lowest byte first.
  const uint32_t invMixLast[4] = {0xA397468D, 0x97468DA3, 0x468DA397, 0x8DA39746};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(kAESEncipherTable[r][0], encipherFirst[r]);
    EXPECT_EQ(kAESEncipherTable[r][255], encipherLast[r]);
    EXPECT_EQ(kAESInvMixTable[r][0], 0u);
    EXPECT_EQ(kAESInvMixTable[r][255], invMixLast[r]);
  }
}

}  // namespace
