// The buffered streams must pass on exactly the bytes they are given, whatever
// the sizes of the pieces, and must not hide or repeat a failed write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryStreams.h"
#include "util/BufferedStreams.h"

namespace {

TMemoryBytes Numbered(std::size_t size) {
  TMemoryBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + i / 251);
  return bytes;
}

// Piece sizes that fall inside, on and across the 64-byte buffer of the tests,
// and ones larger than the buffer, which go around it.
const std::vector<std::size_t> kPieces = {1, 7, 63, 64, 65, 200, 4096};

}  // namespace

TEST(BufferedStreams, SourceGivesTheBytesInOrderAndKnowsItsPosition) {
  const TMemoryBytes data = Numbered(10000);
  for (std::size_t piece : kPieces) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    TMemorySource file(data);
    TBufferedSource source(file, 64);
    EXPECT_EQ(source.Size(), 10000);
    TMemoryBytes read;
    std::vector<uint8_t> buffer(piece);
    for (;;) {
      const std::size_t n = source.Read(buffer.data(), piece);
      if (n == 0) break;
      read.insert(read.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
      EXPECT_EQ(source.Position(), int64_t(read.size()));
    }
    EXPECT_EQ(read, data);
  }
}

// A file that ends before its size says: the reader sees the end, not old bytes.
TEST(BufferedStreams, SourceStopsWhereTheFileEnds) {
  TMemorySource file(Numbered(1000), 0, 300);
  TBufferedSource source(file, 64);
  uint8_t buffer[100];
  std::size_t total = 0;
  while (std::size_t n = source.Read(buffer, sizeof buffer)) total += n;
  EXPECT_EQ(total, 300u);
  EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
}

TEST(BufferedStreams, SinkPassesOnEveryByteOnceFlushed) {
  const TMemoryBytes data = Numbered(10000);
  for (std::size_t piece : kPieces) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    TMemorySink file;
    TBufferedSink sink(file, 64);
    for (std::size_t at = 0; at < data.size(); at += piece)
      sink.Write(data.data() + at, std::min(piece, data.size() - at));
    sink.Flush();
    EXPECT_EQ(file.Data, data);
    sink.Flush();  // nothing left: nothing written again
    EXPECT_EQ(file.Data, data);
  }
}

TEST(BufferedStreams, SinkReportsAFailedWriteOnceAndDropsWhatWasNotFlushed) {
  TMemorySink file;
  file.FailOnWrite = 1;
  {
    TBufferedSink sink(file, 64);
    sink.Write(Numbered(10).data(), 10);
    EXPECT_THROW(sink.Flush(), TFileError);
    sink.Flush();  // the failed bytes are not tried again
    sink.Write(Numbered(5).data(), 5);
  }  // going away unflushed writes nothing
  EXPECT_EQ(file.Writes, 1);
  EXPECT_TRUE(file.Data.empty());
}
