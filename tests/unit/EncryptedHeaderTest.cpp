// The header as the commands read and write it: where each part lies, what a
// short file holds, and how check blocks are compared.

#include <gtest/gtest.h>

#include <string>

#include "MemoryStreams.h"
#include "engine/EncryptedHeader.h"

namespace {

// The values all differ and none is zero, so a shifted, swapped or unwritten byte shows up, also
// against the zeros that the first test writes as a placeholder.
const uint8_t kBlock[CheckBlockSize] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                        0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

TEST(EncryptedHeader, HeaderIsTheSignatureThenTheCheckBlockAndTheBodyFollows) {
  TMemoryFileSystem fs;
  {
    // The inner scope ends the writer's life before the stored bytes are examined and the file is
    // opened again for reading.
    const auto file = fs.Open(u"f", TOpenMode::CreateNew);
    const uint8_t zeros[CheckBlockSize] = {};
    WriteHeader(*file, zeros);
    file->Write("body", 4);
    // The block is written after the body but belongs before it, so the call has to go back to
    // CheckBlockOffset by itself. An appended block would make the size check below fail.
    WriteCheckBlock(*file, kBlock);
  }
  const TMemoryBytes& bytes = fs.Get(u"f");
  // This must stop the test on a mismatch, because the iterator ranges below would run past the
  // end of a shorter file.
  ASSERT_EQ(bytes.size(), std::size_t(HeaderSize + 4));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + SignatureSize), "$$-EN-$$");
  EXPECT_EQ(TMemoryBytes(bytes.begin() + CheckBlockOffset, bytes.begin() + HeaderSize),
            TMemoryBytes(kBlock, kBlock + CheckBlockSize));
  EXPECT_EQ(std::string(bytes.begin() + HeaderSize, bytes.end()), "body");

  const auto reader = fs.Open(u"f", TOpenMode::Read);
  EXPECT_TRUE(StartsWithSignature(*reader));
  const TStoredCheckBlock stored = ReadCheckBlock(*reader);
  EXPECT_TRUE(stored.Complete);
  EXPECT_TRUE(stored.Agrees(kBlock));
  // The reader is left at the body, where the engine begins.
  EXPECT_EQ(reader->Position(), HeaderSize);
}

TEST(EncryptedHeader, AFileCutInsideItsCheckBlockHoldsNone) {
  TMemoryFileSystem fs;
  TMemoryBytes cut(kBlock, kBlock + CheckBlockSize);
  cut.insert(cut.begin(), EncryptedSignature, EncryptedSignature + SignatureSize);
  // Only the last byte of the check block goes; the signature in front stays whole, so the file is
  // still recognised.
  cut.pop_back();
  fs.Put(u"cut", cut);
  const auto reader = fs.Open(u"cut", TOpenMode::Read);
  EXPECT_TRUE(StartsWithSignature(*reader));
  const TStoredCheckBlock stored = ReadCheckBlock(*reader);
  EXPECT_FALSE(stored.Complete);
  // A block compared with itself has equal bytes, so only the missing completeness can make this
  // false.
  EXPECT_FALSE(stored.Agrees(stored.Block));
}

TEST(EncryptedHeader, CheckBlocksAgreeOnlyWhenEveryByteDoes) {
  for (int at = 0; at < CheckBlockSize; ++at) {
    uint8_t other[CheckBlockSize];
    std::copy(kBlock, kBlock + CheckBlockSize, other);
    // One flipped bit at each position in turn, 0x10 becoming 0x11 at position 0, catches a
    // comparison that skips a byte or stops early.
    other[at] ^= 0x01;
    EXPECT_FALSE(CheckBlocksAgree(kBlock, other)) << "byte " << at;
  }
  EXPECT_TRUE(CheckBlocksAgree(kBlock, kBlock));
}

TEST(EncryptedHeader, SignatureIsFoundOnlyWithAllItsBytes) {
  const std::string signature = "$$-EN-$$";
  EXPECT_TRUE(BeginsWithSignature(signature.data(), signature.size()));
  EXPECT_TRUE(BeginsWithSignature((signature + "more").data(), signature.size() + 4));
  // The eighth character is still in memory here, so the refusal must come from the size passed
  // in.
  EXPECT_FALSE(BeginsWithSignature(signature.data(), signature.size() - 1));
  EXPECT_FALSE(BeginsWithSignature("$$-en-$$", 8));
  // With size 0 the length has to settle the answer before the null pointer is read.
  EXPECT_FALSE(BeginsWithSignature(nullptr, 0));
}

}  // namespace
