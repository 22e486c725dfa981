// The read-ahead and write-behind streams must pass on exactly the bytes they
// are given, in order, whatever the sizes of the pieces, and must not hide a
// failed read or write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryStreams.h"
#include "engine/BufferedStreams.h"

namespace {

TMemoryBytes Numbered(std::size_t size) {
  TMemoryBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + i / 251);
  return bytes;
}

// Piece sizes that fall inside, on and across the 64-byte blocks of the tests,
// and ones larger than all three blocks together.
const std::vector<std::size_t> kPieces = {1, 7, 63, 64, 65, 200, 4096};

}  // namespace

TEST(BufferedStreams, SourceGivesTheBytesInOrderAndKnowsItsPosition) {
  const TMemoryBytes data = Numbered(10000);
  for (std::size_t piece : kPieces) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    TMemorySource file(data);
    TReadAheadSource source(file, 64, 3);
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
  TReadAheadSource source(file, 64, 3);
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
    TWriteBehindSink sink(file, 64, 3);
    for (std::size_t at = 0; at < data.size(); at += piece)
      sink.Write(data.data() + at, std::min(piece, data.size() - at));
    sink.Flush();
    EXPECT_EQ(file.Data, data);
    sink.Flush();  // nothing left: nothing written again
    EXPECT_EQ(file.Data, data);
  }
}

// The failure of a write on the thread comes out of the next call, and of every
// call after it; nothing more is written.
TEST(BufferedStreams, SinkReportsAFailedWriteFromThenOn) {
  const TMemoryBytes data = Numbered(1000);
  TMemorySink file;
  file.FailOnWrite = 2;
  TWriteBehindSink sink(file, 64, 3);
  bool failed = false;
  for (std::size_t at = 0; at < data.size() && !failed; at += 10) {
    try {
      sink.Write(data.data() + at, 10);
    } catch (const TFileError& e) {
      EXPECT_EQ(e.Kind, TFileErrorKind::DiskFull);
      failed = true;
    }
  }
  if (!failed) {
    EXPECT_THROW(sink.Flush(), TFileError);
  }
  EXPECT_THROW(sink.Flush(), TFileError);
  EXPECT_THROW(sink.Write(data.data(), 10), TFileError);
  EXPECT_EQ(file.Writes, 2);
  EXPECT_EQ(file.Data, TMemoryBytes(data.begin(), data.begin() + 64));
}

// A read error reaches the reader after the bytes read before it.
TEST(BufferedStreams, SourceReportsAReadErrorWhereItHappened) {
  class TFailingSource : public TMemorySource {
   public:
    using TMemorySource::TMemorySource;
    std::size_t Read(void* buffer, std::size_t size) override {
      if (Position() >= 200) throw TFileError(TFileErrorKind::Other, 5, TText(), "bad sector");
      return TMemorySource::Read(buffer,
                                 std::min<std::size_t>(size, 200 - std::size_t(Position())));
    }
  };
  TFailingSource file(Numbered(1000));
  TReadAheadSource source(file, 64, 3);
  uint8_t buffer[50];
  std::size_t total = 0;
  try {
    while (std::size_t n = source.Read(buffer, sizeof buffer)) total += n;
    ADD_FAILURE() << "no error";
  } catch (const TFileError& e) {
    EXPECT_EQ(e.SystemCode, 5);
  }
  EXPECT_EQ(total, 200u);
}

// Going away with blocks in hand, unflushed or unread, must neither hang nor write.
TEST(BufferedStreams, StreamsGoAwayMidway) {
  const TMemoryBytes data = Numbered(10000);
  TMemorySink file;
  {
    TWriteBehindSink sink(file, 64, 3);
    sink.Write(data.data(), 30);
  }
  EXPECT_TRUE(file.Data.empty());
  TMemorySource big(data);
  TReadAheadSource source(big, 64, 3);
  uint8_t buffer[10];
  EXPECT_EQ(source.Read(buffer, sizeof buffer), 10u);
}
