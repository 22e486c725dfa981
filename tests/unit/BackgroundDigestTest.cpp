// The digests made on a second thread must be those of every byte, in order,
// whatever the pieces; the comparing stream must compare exactly the bytes that
// go by, and fingerprint them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryStreams.h"
#include "TestSupport.h"
#include "engine/BackgroundDigest.h"
#include "engine/Fingerprint.h"
#include "engine/TeeStreams.h"

namespace {

TMemoryBytes Numbered(std::size_t size) {
  TMemoryBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + i / 251);
  return bytes;
}

std::string DigestOf(const TMemoryBytes& bytes) {
  uint8_t digest[MD5DigestSize];
  MD5Buffer(bytes.data(), int32_t(bytes.size()), digest);
  return ToHex(Bytes(digest, digest + MD5DigestSize));
}

}  // namespace

// Sizes around the thread's 256 KiB blocks and beyond all eight of them, so
// the writer has to wait for the thread.
TEST(BackgroundDigest, EqualsTheDigestOfAllBytesWritten) {
  const std::size_t block = 256 * 1024;
  // clang-format off
  const struct {
    std::size_t size, piece;
  } cases[] = {{0, 1}, {3, 1}, {block - 1, 4096}, {block, block}, {block + 1, 7000},
               {9 * block + 5, 100000}, {20 * block, 3 * block}};
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.piece));
    const TMemoryBytes data = Numbered(c.size);
    TBackgroundMD5 background;
    for (std::size_t at = 0; at < data.size(); at += c.piece)
      background.Write(data.data() + at, std::min(c.piece, data.size() - at));
    uint8_t digest[MD5DigestSize];
    background.Final(digest);
    EXPECT_EQ(ToHex(Bytes(digest, digest + MD5DigestSize)), DigestOf(data));
  }
}

// An error path drops the digest: the object must go away without Final.
TEST(BackgroundDigest, GoesAwayUnfinished) {
  const TMemoryBytes data = Numbered(3 * 256 * 1024 + 10);
  TBackgroundMD5 background;
  background.Write(data.data(), data.size());
}

// The fingerprint must not depend on how the stream is cut, and must change with
// any byte and with the length, trailing zeros included.
TEST(Fingerprint, FollowsTheBytesNotThePieces) {
  const TMemoryBytes data = Numbered(1000);
  auto printOf = [](const TMemoryBytes& bytes, std::size_t piece) {
    TFingerprint print;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      print.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return print.Value();
  };
  const uint64_t whole = printOf(data, data.size());
  for (std::size_t piece : {1, 7, 31, 32, 33, 100}) EXPECT_EQ(printOf(data, piece), whole) << piece;
  TMemoryBytes longer = data;
  longer.push_back(0);
  EXPECT_NE(printOf(longer, 1000), whole);
  EXPECT_NE(printOf(TMemoryBytes(data.begin(), data.end() - 1), 1000), whole);
  for (std::size_t at : {0, 31, 500, 999}) {
    TMemoryBytes changed = data;
    changed[at] ^= 1;
    EXPECT_NE(printOf(changed, 64), whole) << at;
  }
}

// The file digest of the background thread is the digest MD5File makes, and its
// fingerprint is that of the file's bytes; a missing file comes out of Result.
TEST(BackgroundDigest, DigestsAWholeFile) {
  TMemoryFileSystem files;
  const TMemoryBytes content = Numbered(3 * 256 * 1024 + 77);
  files.Put(u"plain", content);
  TBackgroundFileDigest background(files, u"plain");
  uint8_t digest[MD5DigestSize];
  uint64_t fingerprint = 0;
  background.Result(digest, fingerprint);
  EXPECT_EQ(ToHex(Bytes(digest, digest + MD5DigestSize)), DigestOf(content));
  TFingerprint expected;
  expected.Add(content.data(), content.size());
  EXPECT_EQ(fingerprint, expected.Value());

  TBackgroundFileDigest missing(files, u"missing");
  EXPECT_THROW(missing.Result(digest, fingerprint), TFileError);
}
