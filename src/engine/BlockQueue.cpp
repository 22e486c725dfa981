/*
 * Implements the ring as a front index and a count of blocks in use, guarded by one mutex, with
 * one condition variable for every kind of wait. Blocks are filled and read outside the lock: the
 * one from NextFree is not counted until Push, and the one from Front stays counted until Pop, so
 * the two sides never hold the same block.
 */
#include "engine/BlockQueue.h"

#include "base/Wipe.h"

TBlockQueue::TBlockQueue(std::size_t blockSize, std::size_t blockCount)
    : blockSize_(blockSize),
      blockCount_(blockCount),
      blocks_(blockSize * blockCount),
      sizes_(blockCount) {}

TBlockQueue::~TBlockQueue() = default;

// The block after the last pushed one is free while not every block is full:
// the blocks in use are count_ blocks from front_ on.
uint8_t* TBlockQueue::NextFree() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return count_ < blockCount_ || stopped_; });
  if (stopped_) return nullptr;
  // With 4 blocks, front_ 3 and count_ 2, blocks 3 and 0 are in use and block 1 comes next.
  return blocks_.Data() + ((front_ + count_) % blockCount_) * blockSize_;
}

void TBlockQueue::Push(std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t index = (front_ + count_) % blockCount_;
  // Recorded even after Stop, as the producer has already filled the block and its bytes must be
  // wiped too.
  blocks_.Used(index * blockSize_ + size);
  if (stopped_) return;
  sizes_[index] = size;
  ++count_;
  changed_.notify_all();
}

void TBlockQueue::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool TBlockQueue::Front(const uint8_t*& data, std::size_t& size) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return count_ > 0 || closed_ || stopped_; });
  // Close alone lets the blocks still queued come out first; Stop abandons them.
  if (stopped_ || count_ == 0) return false;
  data = blocks_.Data() + front_ * blockSize_;
  size = sizes_[front_];
  return true;
}

void TBlockQueue::Pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0) return;
  front_ = (front_ + 1) % blockCount_;
  --count_;
  changed_.notify_all();
}

bool TBlockQueue::WaitEmpty() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return count_ == 0 || stopped_; });
  return !stopped_;
}

void TBlockQueue::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}
