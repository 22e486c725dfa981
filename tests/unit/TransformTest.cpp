// The CBC file transform engine: body layout and sizes, the final block, round
// trips across block and chunk boundaries, foreign keys, damaged bodies, faults of
// the streams and the progress sequence.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MemoryStreams.h"
#include "ProgressLog.h"
#include "TestSupport.h"
#include "crypto/SecurityToolz.h"
#include "engine/BufferedStreams.h"
#include "engine/FileFormat.h"
#include "engine/RandomBlock.h"
#include "engine/Transform.h"

namespace {

struct Setting {
  const char* name;
  bool aes;
  int keyLength;
  std::size_t Block() const { return aes ? AESBlockSize : BlowfishBlockSize; }
};

const Setting kSettings[] = {
    {"AES 128", true, 16},       {"AES 256", true, 32},       {"Blowfish 128", false, 16},
    {"Blowfish 256", false, 32}, {"Blowfish 384", false, 48},
};
const Setting& kBlowfish = kSettings[2];
const Setting& kAES = kSettings[0];

// Fixed key bytes: the engine takes any key, the slow derivation plays no part.
Bytes KeyOf(const Setting& s, uint8_t salt = 0) {
  Bytes key(std::size_t(s.keyLength));
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(0x3C + 29 * i + 101 * salt);
  return key;
}

Bytes PlainOf(std::size_t size) {
  Bytes plain(size);
  for (std::size_t i = 0; i < size; ++i) plain[i] = uint8_t(i * 167 + (i >> 9) * 13 + 7);
  return plain;
}

void Transform(const Setting& s, TProgress* progress, TByteSource& source, TByteSink& sink,
               const Bytes& key, uint8_t encrypt, int32_t startOffset) {
  (s.aes ? TransformStreamAES : TransformStreamBlowfish)(progress, source, sink, key.data(),
                                                         int32_t(key.size()), encrypt, startOffset);
}

Bytes Encrypt(const Setting& s, const Bytes& key, const Bytes& plain,
              TProgress* progress = nullptr) {
  TMemorySource source(plain);
  TMemorySink sink;
  Transform(s, progress, source, sink, key, 1, 0);
  return sink.Data;
}

// The body stands behind a header-sized prefix, as in a file, and the engine
// starts at offset 24.
Bytes Decrypt(const Setting& s, const Bytes& key, const Bytes& body, TProgress* progress = nullptr,
              uint8_t flag = 0) {
  Bytes file = body;
  file.insert(file.begin(), HeaderSize, 'H');
  TMemorySource source(file, HeaderSize);
  TMemorySink sink;
  Transform(s, progress, source, sink, key, flag, HeaderSize);
  return sink.Data;
}

// Single blocks through the cipher primitives alone, independent of the engine.
class TBlockCipher {
 public:
  TBlockCipher(const Setting& s, const Bytes& key) : aes_(s.aes) {
    if (aes_) {
      AESInit(key.data(), int32_t(key.size()), aesEncrypt_, 1);
      AESInit(key.data(), int32_t(key.size()), aesDecrypt_, 0);
    } else {
      BlowfishInit(key.data(), int32_t(key.size()), blowfish_);
    }
  }
  void Encipher(uint8_t* block) const {
    aes_ ? AESBlock(aesEncrypt_, block) : BlowfishBlock(blowfish_, block, 1);
  }
  void Decipher(uint8_t* block) const {
    aes_ ? AESBlock(aesDecrypt_, block) : BlowfishBlock(blowfish_, block, 0);
  }

 private:
  bool aes_;
  TAESContext aesEncrypt_{}, aesDecrypt_{};
  TBlowfishContext blowfish_{};
};

// Pi = D(Ci) xor Ci-1 for every whole block after C0, the final block included.
Bytes DecipherBody(const Setting& s, const Bytes& key, const Bytes& body) {
  const TBlockCipher cipher(s, key);
  const std::size_t b = s.Block();
  Bytes plain;
  for (std::size_t at = b; at + b <= body.size(); at += b) {
    Bytes block(body.begin() + at, body.begin() + at + b);
    cipher.Decipher(block.data());
    for (std::size_t j = 0; j < b; ++j) block[j] ^= body[at - b + j];
    plain.insert(plain.end(), block.begin(), block.end());
  }
  return plain;
}

TEST(Transform, BodyLayoutAndRoundTripAtEveryBoundary) {
  const std::size_t sizes[] = {0, 1, 7, 8, 15, 16, 4095, 4096, 4097, 2 * 4096 + 5, 5 * 4096 + 77};
  for (const Setting& s : kSettings) {
    const Bytes key = KeyOf(s);
    const std::size_t b = s.Block();
    for (std::size_t size : sizes) {
      SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(size) + " bytes");
      const Bytes plain = PlainOf(size);
      const Bytes body = Encrypt(s, key, plain);
      ASSERT_EQ(int64_t(HeaderSize + body.size()), EncryptedFileSize(int64_t(size), int(b)));
      EXPECT_EQ(Decrypt(s, key, body), plain);
      if (size == 0) continue;

      // C1..Cn chain the whole plain blocks; the final block holds the r trailing
      // bytes, zeros, and r in its last byte.
      const Bytes deciphered = DecipherBody(s, key, body);
      const std::size_t whole = size / b * b;
      const std::size_t r = size % b;
      ASSERT_EQ(deciphered.size(), whole + b);
      EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + whole, deciphered.begin()));
      Bytes final(b, 0);
      std::copy(plain.begin() + whole, plain.end(), final.begin());
      final[b - 1] = uint8_t(r);
      EXPECT_EQ(ToHex(Bytes(deciphered.begin() + whole, deciphered.end())), ToHex(final));
    }
  }
}

// Only the value 1 encrypts; every other flag value decrypts and reports as such.
TEST(Transform, EveryFlagButOneDecrypts) {
  for (const Setting* s : {&kAES, &kBlowfish}) {
    const Bytes key = KeyOf(*s);
    const Bytes plain = PlainOf(100);
    const Bytes body = Encrypt(*s, key, plain);
    for (uint8_t flag : {0, 2, 255}) {
      TProgressLog log;
      EXPECT_EQ(Decrypt(*s, key, body, &log, flag), plain) << s->name << " flag " << int(flag);
      EXPECT_EQ(log.Kinds, std::vector<int>(log.Kinds.size(), ProgressDecrypt));
    }
  }
}

TEST(Transform, EqualInputsGiveDifferentBodies) {
  for (const Setting& s : kSettings) {
    const Bytes key = KeyOf(s);
    const Bytes plain = PlainOf(40);
    const Bytes first = Encrypt(s, key, plain);
    // The snapshot behind the chaining block includes the current millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const Bytes second = Encrypt(s, key, plain);
    const std::size_t b = s.Block();
    EXPECT_NE(ToHex(Bytes(first.begin(), first.begin() + b)),
              ToHex(Bytes(second.begin(), second.begin() + b)))
        << s.name;
    EXPECT_EQ(Decrypt(s, key, first), plain);
    EXPECT_EQ(Decrypt(s, key, second), plain);
  }
}

// A final block whose count byte is forged: a valid count writes that many bytes,
// any count of b or more writes nothing from the final block.
TEST(Transform, FinalCountBeyondTheBlockWritesNothingFromIt) {
  for (const Setting* s : {&kAES, &kBlowfish}) {
    const Bytes key = KeyOf(*s);
    const TBlockCipher cipher(*s, key);
    const std::size_t b = s->Block();
    const Bytes plain = PlainOf(3 * b);
    const Bytes body = Encrypt(*s, key, plain);
    const std::size_t last = body.size() - b;
    for (int count : {0, int(b) - 1, int(b), 128, 255}) {
      SCOPED_TRACE(std::string(s->name) + ", count " + std::to_string(count));
      Bytes forged = body;
      Bytes final(b, 0xEE);
      final[b - 1] = uint8_t(count);
      for (std::size_t j = 0; j < b; ++j) final[j] ^= forged[last - b + j];
      cipher.Encipher(final.data());
      std::copy(final.begin(), final.end(), forged.begin() + last);

      const Bytes out = Decrypt(*s, key, forged);
      Bytes expected = plain;
      if (count < int(b)) expected.insert(expected.end(), std::size_t(count), 0xEE);
      EXPECT_EQ(ToHex(out), ToHex(expected));
    }
  }
}

// With a foreign key the whole blocks decipher to garbage and the final count is
// whatever comes out; the output never exceeds the whole blocks plus a valid count.
TEST(Transform, ForeignKeyOutputIsBounded) {
  for (const Setting& s : kSettings) {
    const std::size_t b = s.Block();
    const Bytes plain = PlainOf(100);
    const Bytes body = Encrypt(s, KeyOf(s), plain);
    const std::size_t whole = plain.size() / b * b;
    int invalidCounts = 0;
    for (uint8_t salt = 1; salt <= 16; ++salt) {
      const Bytes foreign = KeyOf(s, salt);
      const int count = DecipherBody(s, foreign, body).back();
      const std::size_t expected = whole + (count < int(b) ? std::size_t(count) : 0);
      EXPECT_EQ(Decrypt(s, foreign, body).size(), expected) << s.name << " salt " << int(salt);
      invalidCounts += count >= int(b);
    }
    EXPECT_GT(invalidCounts, 0) << s.name;
  }
}

// Bodies cut short or carrying a partial block: only whole blocks are used, the
// blocks the loop passes decipher right, and at most b-1 bytes follow them.
TEST(Transform, DamagedBodiesUseWholeBlocksOnly) {
  struct Case {
    const Setting* setting;
    std::size_t plainSize;
    std::size_t bodySize;    // cut short, or lengthened with garbage
    std::size_t rightBytes;  // leading output bytes that must equal the plain data
  };
  // Intact bodies: Blowfish 200 -> 216 and 5000 -> 5016, AES 200 -> 224 and 5000 -> 5024 bytes.
  const Case cases[] = {
      {&kBlowfish, 200, 83, 64},       // 10 whole blocks and 3 bytes
      {&kAES, 200, 165, 128},          // 10 whole blocks and 5 bytes
      {&kBlowfish, 5000, 4099, 4080},  // 3 bytes past a chunk: its last block is the final one
      {&kAES, 5000, 4119, 4080},       // the second chunk holds one block and 7 bytes
      {&kBlowfish, 200, 7, 0},         // less than C0
      {&kBlowfish, 200, 8, 0},         // C0 alone
      {&kAES, 200, 15, 0},
      {&kAES, 200, 16, 0},
      {&kAES, 200, 17, 0},
      {&kBlowfish, 200, 219, 200},  // a whole body and a partial block
      {&kAES, 5000, 5033, 5000},
  };
  for (const Case& c : cases) {
    const Setting& s = *c.setting;
    SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(c.plainSize) + " bytes, body " +
                 std::to_string(c.bodySize));
    const Bytes key = KeyOf(s);
    const Bytes plain = PlainOf(c.plainSize);
    Bytes body = Encrypt(s, key, plain);
    body.resize(c.bodySize, 0xA5);
    const Bytes out = Decrypt(s, key, body);
    ASSERT_GE(out.size(), c.rightBytes);
    EXPECT_LE(out.size(), c.rightBytes + s.Block() - 1);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + c.rightBytes, out.begin()));
  }
}

// An encrypted file of 8 to 24 bytes has no body (or a negative length).
TEST(Transform, SourceNoLongerThanTheStartOffsetWritesNothing) {
  for (const Setting* s : {&kAES, &kBlowfish}) {
    for (std::size_t size = 8; size <= std::size_t(HeaderSize); ++size) {
      TMemorySource source(Bytes(size, 0x24), int64_t(size));
      TMemorySink sink;
      TProgressLog log;
      Transform(*s, &log, source, sink, KeyOf(*s), 0, HeaderSize);
      EXPECT_TRUE(sink.Data.empty()) << s->name << ", " << size << " bytes";
      EXPECT_EQ(sink.Writes, 0);
      EXPECT_TRUE(log.Percents.empty());
    }
  }
}

TEST(Transform, SourceThatShrinksWhileReadThrows) {
  for (const Setting* s : {&kAES, &kBlowfish}) {
    const Bytes key = KeyOf(*s);
    for (uint8_t flag : {1, 0}) {
      TMemorySource source(PlainOf(10000), 0, 5000);
      TMemorySink sink;
      try {
        Transform(*s, nullptr, source, sink, key, flag, 0);
        ADD_FAILURE() << s->name << ": no error for a short read, flag " << int(flag);
      } catch (const TFileError& e) {
        EXPECT_EQ(e.Kind, TFileErrorKind::Changed);
      }
    }
  }
}

// Writes reach the sink in blocks of StreamBlockSize: two full ones, then the
// rest when the engine finishes; a failure of any of them, the last included,
// must come out of the call.
TEST(Transform, WriteFailureReachesTheCaller) {
  for (int failing : {1, 2, 3}) {
    TMemorySource source(PlainOf(2 * StreamBlockSize + 5000));
    TMemorySink sink;
    sink.FailOnWrite = failing;
    try {
      Transform(kAES, nullptr, source, sink, KeyOf(kAES), 1, 0);
      ADD_FAILURE() << "write " << failing << " failed silently";
    } catch (const TFileError& e) {
      EXPECT_EQ(e.Kind, TFileErrorKind::DiskFull);
    }
  }
}

// 0 first, one report per chunk when the rounded share changes (ties to even:
// 12.5 -> 12, 37.5 -> 38), and 100 once more at the end.
TEST(Transform, ProgressSequence) {
  const std::vector<int> eight = {0, 12, 25, 38, 50, 62, 75, 88, 100, 100};
  const struct {
    bool encrypt;
    std::size_t dataBytes;
    std::vector<int> percents;
  } cases[] = {
      {true, 8 * 4096, eight},
      {true, 7 * 4096 + 1, eight},
      {true, 4096, {0, 100, 100}},
      {true, 1, {0, 100, 100}},
      {true, 0, {}},
      {false, 2 * 4096 + 16, {0, 33, 67, 100, 100}},
      {false, 32, {0, 100, 100}},
      {false, 15, {}},  // no room for C0 and the final block: nothing to decipher
      {false, 0, {}},
  };
  for (const auto& c : cases) {
    for (const Setting* s : {&kAES, &kBlowfish}) {
      SCOPED_TRACE(std::string(s->name) + (c.encrypt ? " encrypting " : " decrypting ") +
                   std::to_string(c.dataBytes) + " bytes");
      TProgressLog log;
      const Bytes data = PlainOf(c.dataBytes);
      if (c.encrypt)
        Encrypt(*s, KeyOf(*s), data, &log);
      else
        Decrypt(*s, KeyOf(*s), data, &log);
      EXPECT_EQ(log.Percents, c.percents);
      const int kind = c.encrypt ? ProgressEncrypt : ProgressDecrypt;
      EXPECT_EQ(log.Kinds, std::vector<int>(c.percents.size(), kind));
    }
  }
}

// Golden blocks from an independent Python model of the recipe (hashlib SHA-1 under
// the generator of tests/reference/derive_key.py), seed bytes 7 * i + 3.
TEST(Transform, RandomBlockRecipeMatchesIndependentModel) {
  uint8_t seed[SnapshotByteCount];
  for (unsigned i = 0; i < SnapshotByteCount; ++i) seed[i] = uint8_t(7 * i + 3);
  uint8_t blowfish[8], aes[16];
  MakeRandomBlock(BlowfishRandomBlock, seed, blowfish);
  MakeRandomBlock(AESRandomBlock, seed, aes);
  EXPECT_EQ(ToHex(blowfish, sizeof blowfish), "b5cf5f58b9c5bac9");
  EXPECT_EQ(ToHex(aes, sizeof aes), "a916d5458dd619e9442749ea2e464bde");
}

}  // namespace
