// MD5 of whole files through the file-system interface (content, progress, faults)
// and of streamed output.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MemoryStreams.h"
#include "ProgressLog.h"
#include "TestSupport.h"
#include "engine/FileDigest.h"

namespace {

Bytes Pattern(std::size_t size) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 31 + (i >> 8));
  return data;
}

std::string BufferDigest(const Bytes& data) {
  uint8_t digest[MD5DigestSize];
  MD5Buffer(data.data(), int32_t(data.size()), digest);
  return ToHex(digest, sizeof digest);
}

std::string FileDigest(TMemoryFileSystem& fs, const TText& name, TProgress* progress = nullptr) {
  uint8_t digest[MD5DigestSize];
  MD5File(progress, fs, name, digest);
  return ToHex(digest, sizeof digest);
}

TEST(FileDigest, Rfc1321Suite) {
  TMemoryFileSystem fs;
  for (const auto& c : kRfc1321Suite) {
    fs.Put(u"message", Bytes(c.message, c.message + std::strlen(c.message)));
    EXPECT_EQ(FileDigest(fs, u"message"), c.digest) << '"' << c.message << '"';
  }
}

// 0 first, a report after every read whose rounded share differs (the final empty
// read included), and 100 again at the end; the digest covers every chunk.
TEST(FileDigest, ProgressAndChunkedContent) {
  const struct {
    std::size_t size;
    std::vector<int> percents;
  } cases[] = {
      {0, {0, 100}},
      {1, {0, 100, 100}},
      {4096, {0, 100, 100}},
      {4097, {0, 100, 100}},  // 4096 of 4097 bytes rounds to 100 already
      {10000, {0, 41, 82, 100, 100}},
  };
  for (const auto& c : cases) {
    TMemoryFileSystem fs;
    const Bytes content = Pattern(c.size);
    fs.Put(u"f", content);
    TProgressLog log;
    EXPECT_EQ(FileDigest(fs, u"f", &log), BufferDigest(content)) << c.size << " bytes";
    EXPECT_EQ(log.Percents, c.percents) << c.size << " bytes";
    EXPECT_EQ(log.Kinds, std::vector<int>(c.percents.size(), ProgressDigest));
  }
}

// Each failure throws and leaves the digest area as it was: a missing file before
// any report, a file that cannot be opened after the first, a file that ends
// before its size says while reading.
TEST(FileDigest, FailuresThrowAndKeepTheDigest) {
  const struct {
    const char* what;
    TFileErrorKind kind;
    std::vector<int> percents;
  } cases[] = {
      {"missing", TFileErrorKind::NotFound, {}},
      {"locked", TFileErrorKind::InUse, {0}},
      {"short", TFileErrorKind::Changed, {0, 41}},
  };
  for (const auto& c : cases) {
    TMemoryFileSystem fs;
    const std::string what = c.what;
    if (what != "missing") fs.Put(u"f", Pattern(10000));
    if (what == "locked") fs.Locked.insert(u"f");
    if (what == "short") fs.ReadLimits[u"f"] = 4096;
    uint8_t digest[MD5DigestSize];
    std::memset(digest, 0xAB, sizeof digest);
    TProgressLog log;
    try {
      MD5File(&log, fs, u"f", digest);
      ADD_FAILURE() << what << ": no error";
    } catch (const TFileError& e) {
      EXPECT_EQ(e.Kind, c.kind) << what;
    }
    EXPECT_EQ(ToHex(digest, sizeof digest), ToHex(Bytes(MD5DigestSize, 0xAB))) << what;
    EXPECT_EQ(log.Percents, c.percents) << what;
  }
}

TEST(FileDigest, SinkDigestsEverythingWrittenInAnyPieces) {
  const Bytes data = Pattern(10000);
  TMD5Sink sink;
  std::size_t at = 0;
  for (std::size_t piece : {0, 1, 63, 64, 65, 4096}) {
    sink.Write(data.data() + at, piece);
    at += piece;
  }
  sink.Write(data.data() + at, data.size() - at);
  uint8_t digest[MD5DigestSize];
  sink.Final(digest);
  EXPECT_EQ(ToHex(digest, sizeof digest), BufferDigest(data));
}

}  // namespace
