// The ring of blocks between a reading and a working thread: bytes arrive in
// order and whole however the two threads race, the producer never gets more
// than the ring ahead, and a stop from either side ends every wait.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "engine/BlockQueue.h"

namespace {

// Pushes `total` bytes of a known pattern in blocks of varying fill, then closes.
void Produce(TBlockQueue& queue, std::size_t total, std::atomic<int>& ahead, int& mostAhead) {
  std::size_t sent = 0;
  for (std::size_t round = 0; sent < total; ++round) {
    uint8_t* block = queue.NextFree();
    ASSERT_NE(block, nullptr);
    const std::size_t size = std::min(total - sent, 1 + round % queue.BlockSize());
    for (std::size_t i = 0; i < size; ++i) block[i] = uint8_t((sent + i) * 7);
    queue.Push(size);
    sent += size;
    mostAhead = std::max(mostAhead, ++ahead);
  }
  queue.Close();
}

TEST(BlockQueue, HandsEveryByteOverInOrderAndNoMoreThanTheRingAhead) {
  for (const std::size_t blocks : {std::size_t(1), std::size_t(3)}) {
    SCOPED_TRACE(std::to_string(blocks) + " blocks");
    TBlockQueue queue(16, blocks);
    std::atomic<int> ahead{0};
    int mostAhead = 0;
    std::thread producer(Produce, std::ref(queue), std::size_t(5000), std::ref(ahead),
                         std::ref(mostAhead));
    std::string received;
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    while (queue.Front(data, size)) {
      received.append(reinterpret_cast<const char*>(data), size);
      --ahead;
      queue.Pop();
    }
    producer.join();
    ASSERT_EQ(received.size(), 5000u);
    for (std::size_t i = 0; i < received.size(); ++i)
      ASSERT_EQ(uint8_t(received[i]), uint8_t(i * 7)) << "byte " << i;
    EXPECT_LE(mostAhead, int(blocks) + 1) << "the producer ran past the ring";
    EXPECT_TRUE(queue.WaitEmpty());
  }
}

// What was pushed before Close is still taken; only then does Front say the end.
TEST(BlockQueue, CloseEndsTheConsumerAfterWhatWasPushed) {
  TBlockQueue queue(4, 2);
  std::memcpy(queue.NextFree(), "abcd", 4);
  queue.Push(4);
  queue.Close();
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  ASSERT_TRUE(queue.Front(data, size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "abcd");
  queue.Pop();
  EXPECT_FALSE(queue.Front(data, size));
  queue.Pop();  // nothing to pop: no harm
  EXPECT_TRUE(queue.WaitEmpty());
}

// A stop from either side wakes the other wherever it waits: a producer
// waiting for a free block, a consumer waiting for one, a wait for the ring
// to empty.
TEST(BlockQueue, AStopEndsEveryWait) {
  TBlockQueue full(4, 1);
  ASSERT_NE(full.NextFree(), nullptr);
  full.Push(4);
  uint8_t* waitedFor = reinterpret_cast<uint8_t*>(1);
  bool emptied = true;
  std::thread producer([&] { waitedFor = full.NextFree(); });
  std::thread emptier([&] { emptied = full.WaitEmpty(); });

  TBlockQueue empty(4, 2);
  bool taken = true;
  std::thread consumer([&] {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    taken = empty.Front(data, size);
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  full.Stop();
  empty.Stop();
  producer.join();
  emptier.join();
  consumer.join();
  EXPECT_EQ(waitedFor, nullptr);
  EXPECT_FALSE(emptied);
  EXPECT_FALSE(taken);
}

}  // namespace
