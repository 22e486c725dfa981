// One reading for the digest and the cipher: whatever the timing, each side
// gets exactly the file's bytes in order, the follower takes from the leader's
// blocks only what they still hold, and neither side can hold the other up
// for good.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MemoryStreams.h"
#include "engine/SharedReadAhead.h"

namespace {

TMemoryBytes Numbered(std::size_t size) {
  TMemoryBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + i / 251);
  return bytes;
}

TMemoryBytes ReadAll(TByteSource& source, std::size_t piece) {
  TMemoryBytes read;
  std::vector<uint8_t> buffer(piece);
  while (const std::size_t n = source.Read(buffer.data(), piece))
    read.insert(read.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
  return read;
}

struct TFiles {
  explicit TFiles(const TMemoryBytes& data) {
    fs.Put(u"f", data);
    leaderFile = fs.Open(u"f", TOpenMode::Read);
    ownFile = fs.Open(u"f", TOpenMode::Read);
  }
  TMemoryFileSystem fs;
  std::unique_ptr<TFile> leaderFile, ownFile;
};

// Throws on the n-th block it is shown, as a stopped digest does.
class TFailingObserver : public TByteSink {
 public:
  explicit TFailingObserver(int failAt) : failAt_(failAt) {}
  void Write(const void*, std::size_t) override {
    if (++blocks_ == failAt_) throw std::runtime_error("stopped");
  }

 private:
  int failAt_, blocks_ = 0;
};

}  // namespace

// 10,000 bytes in blocks of 64: the leader's ring of `blocks` holds all of the
// file (157 blocks) or only its last few.
TEST(SharedReadAhead, EachSideGetsTheWholeFileWhenTheFollowerComesAfterTheLeader) {
  const TMemoryBytes data = Numbered(10000);
  struct TCase {
    std::size_t Blocks;
    int64_t Shared;  // the bytes of the file's last blocks that the ring still holds
  };
  for (const TCase& c : {TCase{200, 10000}, TCase{3, 64 + 64 + 16}, TCase{1, 16}}) {
    SCOPED_TRACE(c.Blocks);
    TFiles files(data);
    TSharedReadAhead shared(*files.leaderFile, nullptr, TLeaderPace::RunsAhead, 64, c.Blocks);
    EXPECT_EQ(ReadAll(shared.Leader(), 100), data);
    const std::unique_ptr<TByteSource> follower = shared.Follower(*files.ownFile);
    EXPECT_EQ(follower->Size(), 10000);
    EXPECT_EQ(ReadAll(*follower, 100), data);
    EXPECT_EQ(follower->Position(), 10000);
    EXPECT_EQ(shared.SharedBytes(), c.Shared);
  }
}

// Both sides at once, in pieces inside, on and across the blocks: no side
// waits for good, and a follower that is there from the start reads nothing
// itself.
TEST(SharedReadAhead, BothSidesAtOnceGetTheFileInOrder) {
  const TMemoryBytes data = Numbered(10000);
  for (const std::size_t piece : {1, 63, 64, 65, 4096}) {
    for (const std::size_t blocks : {1, 2, 5}) {
      SCOPED_TRACE(std::to_string(piece) + " " + std::to_string(blocks));
      TFiles files(data);
      TSharedReadAhead shared(*files.leaderFile, nullptr, TLeaderPace::RunsAhead, 64, blocks);
      const std::unique_ptr<TByteSource> follower = shared.Follower(*files.ownFile);
      TMemoryBytes followed;
      std::thread other([&] { followed = ReadAll(*follower, piece); });
      EXPECT_EQ(ReadAll(shared.Leader(), 65), data);
      other.join();
      EXPECT_EQ(followed, data);
      EXPECT_EQ(shared.SharedBytes(), 10000);
    }
  }
}

// A reading that ends early (the digest was stopped, or the file could not be
// read) reaches the leader as its error; the follower reads the rest itself.
TEST(SharedReadAhead, AFailedReadingLeavesTheFollowerItsOwnReader) {
  const TMemoryBytes data = Numbered(10000);
  TFiles files(data);
  TFailingObserver fails(4);
  TSharedReadAhead shared(*files.leaderFile, &fails, TLeaderPace::RunsAhead, 64, 8);
  const std::unique_ptr<TByteSource> follower = shared.Follower(*files.ownFile);
  EXPECT_THROW(ReadAll(shared.Leader(), 100), std::runtime_error);
  EXPECT_EQ(ReadAll(*follower, 100), data);
  // The block whose observer failed was read whole: it is passed on too.
  EXPECT_EQ(shared.SharedBytes(), 4 * 64);
}

// A follower that goes away in the middle (the cipher failed) holds the
// leader up no longer.
TEST(SharedReadAhead, AFollowerThatGoesAwayFreesItsBlocks) {
  const TMemoryBytes data = Numbered(10000);
  TFiles files(data);
  TSharedReadAhead shared(*files.leaderFile, nullptr, TLeaderPace::RunsAhead, 64, 2);
  {
    const std::unique_ptr<TByteSource> follower = shared.Follower(*files.ownFile);
    uint8_t some[10];
    EXPECT_EQ(follower->Read(some, sizeof some), sizeof some);
  }
  EXPECT_EQ(ReadAll(shared.Leader(), 100), data);
}

// A follower that comes late starts behind the leader's blocks. A leader that
// waits for it keeps its blocks from then on, so that the rest of the file is
// read once; one that runs ahead may have left it every byte to read itself.
TEST(SharedReadAhead, ALeaderThatWaitsLeavesTheFollowerOnlyWhatItHadRead) {
  const TMemoryBytes data = Numbered(10000);
  for (const TLeaderPace pace : {TLeaderPace::RunsAhead, TLeaderPace::WaitsForFollower}) {
    SCOPED_TRACE(int(pace));
    TFiles files(data);
    TSharedReadAhead shared(*files.leaderFile, nullptr, pace, 64, 3);
    TMemoryBytes led(5000);
    ASSERT_EQ(shared.Leader().Read(led.data(), led.size()), led.size());
    const std::unique_ptr<TByteSource> follower = shared.Follower(*files.ownFile);
    std::thread leader([&] {
      const TMemoryBytes rest = ReadAll(shared.Leader(), 100);
      led.insert(led.end(), rest.begin(), rest.end());
    });
    EXPECT_EQ(ReadAll(*follower, 100), data);
    leader.join();
    EXPECT_EQ(led, data);
    if (pace == TLeaderPace::WaitsForFollower) {
      EXPECT_GE(shared.SharedBytes(), 10000 - 5000 - 64);
    }
  }
}
