/*
 * Digests a byte stream with MD5 on a second thread. Write copies bytes into a ring of fixed
 * blocks, HandOver queues a block, and Digest takes the blocks in the same order. The mutex guards
 * the pending count and the stop flag, while the MD5 context belongs to the thread until Stop has
 * joined it, and only then may Final finish it.
 */
#include "crypto/BackgroundDigest.h"

#include <algorithm>
#include <cstring>

#include "crypto/Wipe.h"

TBackgroundMD5::TBackgroundMD5() : blocks_(BlockSize * BlockCount) {
  MD5Init(ctx_);
  thread_ = std::thread(&TBackgroundMD5::Digest, this);
}

TBackgroundMD5::~TBackgroundMD5() {
  Stop();
  SecureWipe(blocks_.data(), blocks_.size());
  SecureWipeObject(ctx_);
}

void TBackgroundMD5::Write(const void* data, std::size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const std::size_t n = std::min(size, BlockSize - fill_);
    std::memcpy(blocks_.data() + filling_ * BlockSize + fill_, bytes, n);
    fill_ += n;
    bytes += n;
    size -= n;
    if (fill_ == BlockSize) HandOver();
  }
}

void TBackgroundMD5::HandOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  sizes_[filling_] = fill_;
  ++pending_;
  changed_.notify_all();
  filling_ = (filling_ + 1) % BlockCount;
  fill_ = 0;
  // The next block is free once fewer than all blocks wait.
  changed_.wait(lock, [this] { return pending_ < BlockCount; });
}

void TBackgroundMD5::Digest() {
  for (;;) {
    std::size_t size;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return pending_ > 0 || stopping_; });
      if (pending_ == 0) return;
      size = sizes_[next_];
    }
    // Runs without the lock so the writer can go on filling. The block still counts as pending,
    // which keeps the writer from overwriting it.
    MD5Update(ctx_, blocks_.data() + next_ * BlockSize, int32_t(size));
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = (next_ + 1) % BlockCount;
    --pending_;
    changed_.notify_all();
  }
}

// The thread digests what is pending before it sees the stop.
void TBackgroundMD5::Stop() {
  // After Final the thread is already joined, so the destructor's call ends here.
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void TBackgroundMD5::Final(uint8_t digest[MD5DigestSize]) {
  if (fill_ > 0) HandOver();
  Stop();
  MD5Final(ctx_, digest);
}
