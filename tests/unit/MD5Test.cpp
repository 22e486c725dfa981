// MD5 against the RFC 1321 test suite, and the streaming contract of its context.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Endian.h"
#include "crypto/SecurityToolz.h"

namespace {

Bytes ViaBuffer(const Bytes& message) {
  Bytes digest(MD5DigestSize);
  MD5Buffer(message.data(), int32_t(message.size()), digest.data());
  return digest;
}

// Digest of `message` fed as one update of `first` bytes, then updates of at
// most `piece` bytes each.
Bytes ViaPieces(const Bytes& message, std::size_t first, std::size_t piece) {
  TMD5Context ctx;
  MD5Init(ctx);
  std::size_t offset = std::min(first, message.size());
  MD5Update(ctx, message.data(), int32_t(offset));
  while (offset < message.size()) {
    const std::size_t n = std::min(piece, message.size() - offset);
    MD5Update(ctx, message.data() + offset, int32_t(n));
    offset += n;
  }
  Bytes digest(MD5DigestSize);
  MD5Final(ctx, digest.data());
  return digest;
}

TEST(MD5, Rfc1321SuiteThroughBufferAndByteString) {
  for (const Md5Vector& c : kRfc1321Suite) {
    const std::string message = c.message;
    SCOPED_TRACE("\"" + message + "\"");
    EXPECT_EQ(ToHex(ViaBuffer(Bytes(message.begin(), message.end()))), c.digest);
    uint8_t digest[MD5DigestSize];
    MD5ByteString(TByteString(message), digest);
    EXPECT_EQ(ToHex(digest, sizeof digest), c.digest);
  }
}

// Runs of 'a' around the padding boundaries: 55 bytes finish in one block, 56 to
// 63 need a second one, 64 compress a block during update. Digests from Python's
// hashlib, an independent implementation.
TEST(MD5, PaddingBoundaries) {
  const struct {
    std::size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToHex(ViaBuffer(Bytes(c.length, 'a'))), c.digest) << c.length << " bytes";
}

// A byte string is counted, not terminated: zero bytes and bytes above 127 count.
TEST(MD5, ByteStringHashesEveryByte) {
  TByteString text;
  for (int i = 0; i < 256; ++i) text += char(uint8_t(255 - i));
  text += std::string(3, '\0');
  uint8_t digest[MD5DigestSize];
  MD5ByteString(text, digest);
  EXPECT_EQ(Bytes(digest, digest + MD5DigestSize), ViaBuffer(Bytes(text.begin(), text.end())));
}

TEST(MD5, MessageInPiecesEqualsOneUpdate) {
  Bytes message(300);
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 151 + 7);
  const Bytes whole = ViaBuffer(message);
  for (std::size_t split = 0; split <= message.size(); ++split)
    EXPECT_EQ(ViaPieces(message, split, message.size()), whole) << "split at " << split;
  for (std::size_t piece : {1, 63, 64, 65})
    EXPECT_EQ(ViaPieces(message, 0, piece), whole) << "pieces of " << piece;
}

// Unlike the SHA contexts, Final leaves the padded state in place.
TEST(MD5, FinalKeepsTheFinishedState) {
  TMD5Context ctx;
  MD5Init(ctx);
  MD5Update(ctx, "abc", 3);
  uint8_t digest[MD5DigestSize + 4];
  std::fill(std::begin(digest), std::end(digest), uint8_t(0xA5));
  MD5Final(ctx, digest);
  EXPECT_EQ(ToHex(digest, MD5DigestSize), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(
      std::all_of(digest + MD5DigestSize, std::end(digest), [](uint8_t v) { return v == 0xA5; }));
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(ctx.State[i], LoadLE32(digest + 4 * i));
  EXPECT_EQ(ctx.LowCount, 56u * 8);  // the message padded to 56 bytes
}

TEST(MD5, BitCountCarriesIntoTheHighWord) {
  TMD5Context ctx;
  MD5Init(ctx);
  ctx.LowCount = 0xFFFFFFF8u;  // one byte short of wrapping
  MD5Update(ctx, "xy", 2);
  EXPECT_EQ(ctx.LowCount, 8u);
  EXPECT_EQ(ctx.HighCount, 1u);
}

}  // namespace
