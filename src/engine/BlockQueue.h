// Blocks of bytes handed from one thread to another, in order, through a fixed
// ring: the producer fills a block and pushes it, the consumer takes it at the
// front and pops it when done. Memory stays at blockSize * blockCount whatever
// passes through; a producer that runs ahead waits.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/Wipe.h"

class TBlockQueue {
 public:
  TBlockQueue(std::size_t blockSize, std::size_t blockCount);
  ~TBlockQueue();  // the blocks go wiped: they held file content
  TBlockQueue(const TBlockQueue&) = delete;
  TBlockQueue& operator=(const TBlockQueue&) = delete;

  std::size_t BlockSize() const { return blockSize_; }

  // Producer: the block to fill next, once one is free; null after Stop.
  uint8_t* NextFree();
  // Producer: hands over the block from NextFree with `size` bytes in it;
  // they are wiped with the queue. A producer that fills a block and never
  // pushes it wipes it itself.
  void Push(std::size_t size);
  // Producer: nothing more will come.
  void Close();

  // Consumer: waits for the front block; false once the queue is closed and
  // empty, or stopped.
  bool Front(const uint8_t*& data, std::size_t& size);
  // Consumer: the front block is done with.
  void Pop();
  // Waits until every pushed block is popped; false if stopped first.
  bool WaitEmpty();

  // Either side gives up: every wait ends, and nothing more is handed over.
  void Stop();

 private:
  const std::size_t blockSize_, blockCount_;
  TWipedBuffer blocks_;  // wiped as far as bytes were pushed
  std::vector<std::size_t> sizes_;
  std::size_t front_ = 0, count_ = 0;
  bool closed_ = false, stopped_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};
