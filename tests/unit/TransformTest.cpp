// The CBC file transform engine, run as its callers run it (engine/FileTransform.h):
// body layout and sizes, the final block, round trips and known answers across
// block and chunk boundaries, foreign keys, damaged bodies, faults of the streams
// and the progress sequence.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ImplementationScope.h"
#include "MemoryStreams.h"
#include "ProgressLog.h"
#include "TestSupport.h"
#include "crypto/SecurityToolz.h"
#include "engine/BufferedStreams.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"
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

// firstBlock: null for a fresh one from the system snapshot, as the commands encrypt.
bool Transform(const Setting& s, TProgress* progress, TByteSource& source, TByteSink& sink,
               const Bytes& key, TDirection direction, int32_t startOffset,
               const uint8_t* firstBlock = nullptr) {
  const TCipherKey cipherKey(s.aes ? TBlockCipher::AES : TBlockCipher::Blowfish, key.data(),
                             int32_t(key.size()));
  if (firstBlock)
    return TransformFileWithFirstBlock(cipherKey, direction, progress, source, sink, startOffset,
                                       firstBlock);
  return TransformFile(cipherKey, direction, progress, source, sink, startOffset);
}

// The block functions' own flag: exactly 1 encrypts, every other value decrypts.
class TMemoryEngineSink : public TEngineSink {
 public:
  explicit TMemoryEngineSink(TMemorySink& sink) : sink_(sink) {}
  void Write(const void* data, std::size_t size) override { sink_.Write(data, size); }
  void Flush() override {}

 private:
  TMemorySink& sink_;
};

Bytes Encrypt(const Setting& s, const Bytes& key, const Bytes& plain, TProgress* progress = nullptr,
              const uint8_t* firstBlock = nullptr) {
  TMemorySource source(plain);
  TMemorySink sink;
  EXPECT_TRUE(Transform(s, progress, source, sink, key, TDirection::Encrypt, 0, firstBlock));
  return sink.Data;
}

// The body stands behind a header-sized prefix, as in a file, and the engine
// starts at offset 24. wellFormed receives the engine's verdict on the body.
Bytes Decrypt(const Setting& s, const Bytes& key, const Bytes& body, TProgress* progress = nullptr,
              bool* wellFormed = nullptr) {
  Bytes file = body;
  file.insert(file.begin(), HeaderSize, 'H');
  TMemorySource source(file, HeaderSize);
  TMemorySink sink;
  const bool result = Transform(s, progress, source, sink, key, TDirection::Decrypt, HeaderSize);
  if (wellFormed) *wellFormed = result;
  return sink.Data;
}

// The same through the block functions with their one-byte direction flag.
Bytes DecryptWithFlag(const Setting& s, const Bytes& key, const Bytes& body, TProgress* progress,
                      uint8_t flag) {
  Bytes file = body;
  file.insert(file.begin(), HeaderSize, 'H');
  TMemorySource source(file, HeaderSize);
  TMemorySink sink;
  TMemoryEngineSink engineSink(sink);
  const auto run = s.aes ? TransformStreamAES : TransformStreamBlowfish;
  EXPECT_TRUE(run(progress, source, engineSink, key.data(), int32_t(key.size()), flag, HeaderSize,
                  nullptr));
  return sink.Data;
}

// Single blocks through the cipher primitives alone, independent of the engine.
class TSingleBlocks {
 public:
  TSingleBlocks(const Setting& s, const Bytes& key) : aes_(s.aes) {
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
  const TSingleBlocks cipher(s, key);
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
      EXPECT_EQ(DecryptWithFlag(*s, key, body, &log, flag), plain)
          << s->name << " flag " << int(flag);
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
    const TSingleBlocks cipher(*s, key);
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
      // Only an empty body (no byte past the header) is a well formed one.
      EXPECT_EQ(Transform(*s, &log, source, sink, KeyOf(*s), TDirection::Decrypt, HeaderSize),
                size == std::size_t(HeaderSize));
      EXPECT_TRUE(sink.Data.empty()) << s->name << ", " << size << " bytes";
      EXPECT_EQ(sink.Writes, 0);
      EXPECT_TRUE(log.Percents.empty());
    }
  }
}

TEST(Transform, SourceThatShrinksWhileReadThrows) {
  for (const Setting* s : {&kAES, &kBlowfish}) {
    const Bytes key = KeyOf(*s);
    for (const TDirection direction : {TDirection::Encrypt, TDirection::Decrypt}) {
      TMemorySource source(PlainOf(10000), 0, 5000);
      TMemorySink sink;
      try {
        static_cast<void>(Transform(*s, nullptr, source, sink, key, direction, 0));
        ADD_FAILURE() << s->name << ": no error for a short read, "
                      << (direction == TDirection::Encrypt ? "encrypting" : "decrypting");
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
      static_cast<void>(
          Transform(kAES, nullptr, source, sink, KeyOf(kAES), TDirection::Encrypt, 0));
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

// Two blocks made at once are each the block of its own seed, on both SHA-1
// paths, for both recipes, the golden seed among them.
TEST(Transform, RandomBlocksMadeInPairsAreEachTheirSeedsBlock) {
  uint8_t seeds[3][SnapshotByteCount];
  for (unsigned i = 0; i < SnapshotByteCount; ++i) {
    seeds[0][i] = uint8_t(7 * i + 3);
    seeds[1][i] = uint8_t(i * i + 11);
    seeds[2][i] = uint8_t(255 - i);
  }
  for (const TImplementation path : AvailableImplementations(kSHA1Switch)) {
    const ScopedImplementation use(kSHA1Switch, path);
    for (const TRandomBlockRecipe& recipe : {AESRandomBlock, BlowfishRandomBlock}) {
      for (const auto& [a, b] : {std::pair{0, 1}, std::pair{2, 0}}) {
        SCOPED_TRACE(std::string(ImplementationName(path)) + " " +
                     std::to_string(recipe.ArrayLength) + " " + std::to_string(a));
        uint8_t alone[2][16] = {}, paired[2][16] = {};
        MakeRandomBlock(recipe, seeds[a], alone[0]);
        MakeRandomBlock(recipe, seeds[b], alone[1]);
        MakeRandomBlockPair(recipe, seeds[a], seeds[b], paired[0], paired[1]);
        EXPECT_EQ(ToHex(paired[0], 16), ToHex(alone[0], 16));
        EXPECT_EQ(ToHex(paired[1], 16), ToHex(alone[1], 16));
      }
    }
  }
}

// Known answers for sizes around block and chunk boundaries, both ciphers, both
// directions: the MD5 of the output, the verdict and every progress report.
// Encrypting starts from the random block of the seed 7 * i + 3 (pinned above);
// decrypting takes PlainOf bytes as the body, so the sizes that are whole blocks
// end in whatever count their final block gives.
TEST(Transform, KnownAnswersAroundBlockAndChunkBoundaries) {
  const struct {
    const Setting* setting;
    bool encrypt;
    std::size_t size;  // of the plain data, or of the body
    const char* md5;
    bool wellFormed;
    const char* percents;
  } cases[] = {
      {&kAES, true, 1, "27707deed6ac05cd3389fab37b661fb1", true, "0 100 100"},
      {&kAES, true, 7, "934e9951a8c13becdff6b9213532ecc1", true, "0 100 100"},
      {&kAES, true, 8, "d9cdd497ff3bef001a57b5857124f2b1", true, "0 100 100"},
      {&kAES, true, 9, "7b2aa8590c873d1b3d81402e027ef760", true, "0 100 100"},
      {&kAES, true, 15, "9d80da5a536731086a1a9d7b3de416ef", true, "0 100 100"},
      {&kAES, true, 16, "e8d619f07bba2de458374e523561fe4e", true, "0 100 100"},
      {&kAES, true, 17, "3092c1793064538f4ca6c993f4d30212", true, "0 100 100"},
      {&kAES, true, 24, "c8d6156ba44db6799f3ecc02cd2b62f4", true, "0 100 100"},
      {&kAES, true, 32, "0188249b413d11c71efff337d171c7ba", true, "0 100 100"},
      {&kAES, true, 4080, "8d8f1c417c77240605ad5b9cf066b495", true, "0 100 100"},
      {&kAES, true, 4088, "6ec8b20276e1cb5ec2bec6dc0c09407d", true, "0 100 100"},
      {&kAES, true, 4095, "66f27d517352e65fed45694bc429d7e0", true, "0 100 100"},
      {&kAES, true, 4096, "1e49badd2c540a3a81ad8e4326298e29", true, "0 100 100"},
      {&kAES, true, 4097, "5ef8fcfc6469d3ee929d61f6b5047de2", true, "0 50 100 100"},
      {&kAES, true, 4104, "6478ccc0c1710f58147b4ed4b3360d8a", true, "0 50 100 100"},
      {&kAES, true, 4112, "b343ffb48a3a4a205262bec7c0359b40", true, "0 50 100 100"},
      {&kAES, true, 8192, "8a2720e1eefc28e1c642486ce879a572", true, "0 50 100 100"},
      {&kAES, true, 8200, "69a5eb48858336eb1d8ac58b4dbd9959", true, "0 33 67 100 100"},
      {&kAES, true, 12300, "e22bd073e79de8628dadf6c00aca7936", true, "0 25 50 75 100 100"},
      {&kAES, false, 1, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 7, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 8, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 9, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 15, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 16, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 17, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 24, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kAES, false, 32, "d41d8cd98f00b204e9800998ecf8427e", false, "0 100 100"},
      {&kAES, false, 4080, "342021013a44ece43ff783cfb9e5c625", false, "0 100 100"},
      {&kAES, false, 4088, "342021013a44ece43ff783cfb9e5c625", false, "0 100 100"},
      {&kAES, false, 4095, "342021013a44ece43ff783cfb9e5c625", false, "0 100 100"},
      {&kAES, false, 4096, "e17377cd460573196d5effacd3dbae65", false, "0 100 100"},
      {&kAES, false, 4097, "e17377cd460573196d5effacd3dbae65", false, "0 100 100"},
      {&kAES, false, 4104, "e17377cd460573196d5effacd3dbae65", false, "0 100 100"},
      {&kAES, false, 4112, "5032462f2c7e3aca8cb7f0c5f0c3c207", false, "0 50 100 100"},
      {&kAES, false, 8192, "3961eab97622c4c21c202746fafe0b0e", false, "0 50 100 100"},
      {&kAES, false, 8200, "3961eab97622c4c21c202746fafe0b0e", false, "0 50 100 100"},
      {&kAES, false, 12300, "56db3f6e87a254ff72053c8888e501f2", false, "0 33 67 100 100"},
      {&kBlowfish, true, 1, "7cb746921b223c33ea5f3b4de5244b27", true, "0 100 100"},
      {&kBlowfish, true, 7, "a09fe67325e74bde92f3509d14893bcf", true, "0 100 100"},
      {&kBlowfish, true, 8, "f6ee07eed820a1e9c19709f2752d7833", true, "0 100 100"},
      {&kBlowfish, true, 9, "17a9f902fa1f9eb9b6d302db787e6c24", true, "0 100 100"},
      {&kBlowfish, true, 15, "bfd372afce947b39cd00ca05a89c2410", true, "0 100 100"},
      {&kBlowfish, true, 16, "0b3c3d791f434a4d811bcb54a910ad05", true, "0 100 100"},
      {&kBlowfish, true, 17, "8ae771e42cb315d93a392724046669c0", true, "0 100 100"},
      {&kBlowfish, true, 24, "eedc562ee8a0fd5161a1769619243967", true, "0 100 100"},
      {&kBlowfish, true, 32, "1bbeb714ffa562cf86fd11985daf8769", true, "0 100 100"},
      {&kBlowfish, true, 4080, "c5954ce65c4166f2164757f5b5ff2c60", true, "0 100 100"},
      {&kBlowfish, true, 4088, "ed3d779e248d72d1ff1d1f7a6a371083", true, "0 100 100"},
      {&kBlowfish, true, 4095, "63820f22a724ceee7bc7202bd7b740ce", true, "0 100 100"},
      {&kBlowfish, true, 4096, "0008cbf9f440c94ee7c91e96760afbe2", true, "0 100 100"},
      {&kBlowfish, true, 4097, "a55ce7ab103d536753079bed4d984ee4", true, "0 50 100 100"},
      {&kBlowfish, true, 4104, "9d84bf7a3c9dc86a15da0e278604b2ea", true, "0 50 100 100"},
      {&kBlowfish, true, 4112, "849b84c3e995db43dbb91e0be4141dbc", true, "0 50 100 100"},
      {&kBlowfish, true, 8192, "d4a7bae93644981a2e6c17251ffb25c1", true, "0 50 100 100"},
      {&kBlowfish, true, 8200, "2ae6054263ecbec97fa3fbf0b3dd9809", true, "0 33 67 100 100"},
      {&kBlowfish, true, 12300, "c64f3c4270dbef94525c79e5e0eb4b98", true, "0 25 50 75 100 100"},
      {&kBlowfish, false, 1, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kBlowfish, false, 7, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kBlowfish, false, 8, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kBlowfish, false, 9, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kBlowfish, false, 15, "d41d8cd98f00b204e9800998ecf8427e", false, ""},
      {&kBlowfish, false, 16, "d41d8cd98f00b204e9800998ecf8427e", false, "0 100 100"},
      {&kBlowfish, false, 17, "d41d8cd98f00b204e9800998ecf8427e", false, "0 100 100"},
      {&kBlowfish, false, 24, "64ec6b638809a3dc888acad90368c796", false, "0 100 100"},
      {&kBlowfish, false, 32, "52f7e6e4f0c1d28419e7f960cb1d68ad", false, "0 100 100"},
      {&kBlowfish, false, 4080, "2ffdb5dfb5afd146e51aeef56c15dd7f", false, "0 100 100"},
      {&kBlowfish, false, 4088, "583f773695f80d7212d6bde35492b62b", false, "0 100 100"},
      {&kBlowfish, false, 4095, "583f773695f80d7212d6bde35492b62b", false, "0 100 100"},
      {&kBlowfish, false, 4096, "c52cc9848b5199ea012a2d7c8558cd7f", true, "0 100 100"},
      {&kBlowfish, false, 4097, "c52cc9848b5199ea012a2d7c8558cd7f", false, "0 100 100"},
      {&kBlowfish, false, 4104, "8c8ca9df4767904dd6ac872433f936e4", false, "0 50 100 100"},
      {&kBlowfish, false, 4112, "d89f254279e3b42bc7f334188050512e", true, "0 50 100 100"},
      {&kBlowfish, false, 8192, "15594c1377759f4e2339db0ee14aee7d", false, "0 50 100 100"},
      {&kBlowfish, false, 8200, "4f28169c3a74dcf1149cede0fdf47bdb", false, "0 33 67 100 100"},
      {&kBlowfish, false, 12300, "d0ae907354a69ddeefa3cb1c17280b92", false, "0 25 50 75 100 100"},
  };
  uint8_t seed[SnapshotByteCount];
  for (unsigned i = 0; i < SnapshotByteCount; ++i) seed[i] = uint8_t(7 * i + 3);
  uint8_t aesFirstBlock[AESBlockSize], blowfishFirstBlock[BlowfishBlockSize];
  MakeRandomBlock(AESRandomBlock, seed, aesFirstBlock);
  MakeRandomBlock(BlowfishRandomBlock, seed, blowfishFirstBlock);
  for (const auto& c : cases) {
    const Setting& s = *c.setting;
    SCOPED_TRACE(std::string(s.name) + (c.encrypt ? " encrypting " : " decrypting ") +
                 std::to_string(c.size) + " bytes");
    const uint8_t* firstBlock = s.aes ? aesFirstBlock : blowfishFirstBlock;
    const Bytes key = KeyOf(s);
    const Bytes data = PlainOf(c.size);
    TProgressLog log;
    bool wellFormed = true;
    const Bytes out = c.encrypt ? Encrypt(s, key, data, &log, firstBlock)
                                : Decrypt(s, key, data, &log, &wellFormed);
    uint8_t digest[16];
    MD5Buffer(out.data(), int32_t(out.size()), digest);
    EXPECT_EQ(ToHex(digest, sizeof digest), c.md5);
    EXPECT_EQ(wellFormed, c.wellFormed);
    std::string percents;
    for (int percent : log.Percents)
      percents += (percents.empty() ? "" : " ") + std::to_string(percent);
    EXPECT_EQ(percents, c.percents);
    const int kind = c.encrypt ? ProgressEncrypt : ProgressDecrypt;
    EXPECT_EQ(log.Kinds, std::vector<int>(log.Percents.size(), kind));
    if (c.encrypt) {
      // C0 is the first block enciphered.
      Bytes c0(firstBlock, firstBlock + s.Block());
      TSingleBlocks(s, key).Encipher(c0.data());
      EXPECT_EQ(ToHex(out.data(), s.Block()), ToHex(c0));
      bool roundTrip = false;
      EXPECT_EQ(Decrypt(s, key, out, nullptr, &roundTrip), data);
      EXPECT_TRUE(roundTrip);
    }
  }
}

}  // namespace

// A batch's first blocks, taken from several threads at once as a batch's
// files take them: each is given out once, for its own cipher.
TEST(Transform, ABatchsFirstBlocksAreEachGivenOnce) {
  constexpr int files = 12;
  TFirstBlocks blocks(files);
  std::vector<std::string> taken(files);
  std::vector<std::thread> threads;
  for (int i = 0; i < files; ++i)
    threads.emplace_back([&blocks, &taken, i] {
      const bool aes = i % 3 != 0;
      uint8_t block[16] = {};
      blocks.Take(aes ? TBlockCipher::AES : TBlockCipher::Blowfish, block);
      taken[std::size_t(i)] = ToHex(block, aes ? 16 : 8);
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> sorted = taken;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}
