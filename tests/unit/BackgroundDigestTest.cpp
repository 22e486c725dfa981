// The digest made on a second thread must be the digest of every byte written,
// in order, whatever the pieces; the tee and comparing streams must pass on and
// compare exactly the bytes that go by.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryStreams.h"
#include "TestSupport.h"
#include "crypto/BackgroundDigest.h"
#include "util/TeeStreams.h"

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
  const struct {
    std::size_t size, piece;
  } cases[] = {{0, 1}, {3, 1}, {block - 1, 4096}, {block, block}, {block + 1, 7000},
               {9 * block + 5, 100000}, {20 * block, 3 * block}};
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

// The tee passes on what it reads, from where the source stands, and stops at
// the size the source had when the tee was made.
TEST(TeeStreams, SourceCopiesWhatItReads) {
  const TMemoryBytes data = Numbered(10000);
  TMemorySource file(data, 100);
  TMemorySink copy;
  TTeeSource tee(file, copy);
  EXPECT_EQ(tee.Size(), 10000);
  std::vector<uint8_t> buffer(3000);
  TMemoryBytes read;
  while (std::size_t n = tee.Read(buffer.data(), buffer.size())) {
    read.insert(read.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
    EXPECT_EQ(tee.Position(), int64_t(100 + read.size()));
  }
  EXPECT_EQ(read, TMemoryBytes(data.begin() + 100, data.end()));
  EXPECT_EQ(copy.Data, read);
}

TEST(TeeStreams, ComparingSinkAcceptsOnlyTheSameBytes) {
  const TMemoryBytes expected = Numbered(200000);
  TMemoryBytes changed = expected;
  changed[150000] ^= 1;
  const struct {
    const char* what;
    TMemoryBytes written;
    bool matches;
  } cases[] = {{"the same bytes", expected, true},
               {"one byte changed", changed, false},
               {"a byte short", TMemoryBytes(expected.begin(), expected.end() - 1), false},
               {"a byte more", Numbered(200001), false},
               {"nothing", {}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemorySource file(expected);
    TComparingSink sink(file);
    for (std::size_t at = 0; at < c.written.size(); at += 70000)
      sink.Write(c.written.data() + at, std::min<std::size_t>(70000, c.written.size() - at));
    EXPECT_EQ(sink.MatchesAll(), c.matches);
  }
}
