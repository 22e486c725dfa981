#include "engine/SharedReadAhead.h"

#include <algorithm>
#include <cstring>

#include "base/Wipe.h"

// The leader's side: the slot at hand is the one after those it is done with,
// and it is never reused while the leader is in it.
class TSharedReadAhead::TLeader final : public TLendingSource {
 public:
  explicit TLeader(TSharedReadAhead& shared) : shared_(shared), position_(shared.start_) {}

  std::size_t Lend(const uint8_t*& data, std::size_t most) override {
    if (most == 0) return 0;
    std::unique_lock<std::mutex> lock(shared_.mutex_);
    if (inSlot_ && used_ == slot_.Size) {
      // Done with the slot at hand: the reader may use it again.
      inSlot_ = false;
      ++shared_.leaderSlots_;
      shared_.changed_.notify_all();
    }
    if (!inSlot_) {
      shared_.changed_.wait(lock, [this] {
        return shared_.filled_ > shared_.leaderSlots_ || shared_.ended_ || shared_.stopped_;
      });
      if (shared_.stopped_ || shared_.filled_ == shared_.leaderSlots_) {
        // Bytes already in hand went out first; a read error comes now.
        if (shared_.error_) std::rethrow_exception(shared_.error_);
        return 0;
      }
      index_ = (shared_.oldest_ + shared_.leaderSlots_) % shared_.blockCount_;
      slot_ = shared_.slots_[index_];
      used_ = 0;
      inSlot_ = true;
    }
    const std::size_t n = std::min(most, slot_.Size - used_);
    data = shared_.SlotData(index_) + used_;
    used_ += n;
    position_ += int64_t(n);
    return n;
  }
  std::size_t Read(void* buffer, std::size_t size) override { return CopyLent(buffer, size); }
  int64_t Size() override { return shared_.size_; }
  int64_t Position() override { return position_; }

 private:
  TSharedReadAhead& shared_;
  int64_t position_;
  TSlot slot_;
  std::size_t index_ = 0, used_ = 0;
  bool inSlot_ = false;
};

// The follower's side: out of the leader's blocks where one holds its
// position, from its own reader behind them or past the leader's end, and
// otherwise it waits for the leader's reading.
class TSharedReadAhead::TFollower final : public TByteSource {
 public:
  TFollower(TSharedReadAhead& shared, TFile& own)
      : shared_(shared), own_(own), ownAt_(own.Position()) {
    const std::lock_guard<std::mutex> lock(shared_.mutex_);
    shared_.following_ = true;
    shared_.followerAt_ = shared_.start_;
  }
  ~TFollower() override {
    const std::lock_guard<std::mutex> lock(shared_.mutex_);
    shared_.following_ = false;
    shared_.changed_.notify_all();
  }
  TFollower(const TFollower&) = delete;
  TFollower& operator=(const TFollower&) = delete;

  std::size_t Read(void* buffer, std::size_t size) override {
    if (size == 0) return 0;
    std::unique_lock<std::mutex> lock(shared_.mutex_);
    for (;;) {
      const int64_t at = shared_.followerAt_;
      for (std::size_t i = 0; i < shared_.filled_; ++i) {
        const std::size_t index = (shared_.oldest_ + i) % shared_.blockCount_;
        const TSlot& slot = shared_.slots_[index];
        if (at < slot.Start || at >= slot.Start + int64_t(slot.Size)) continue;
        // The slot stays while the position is in it, so it is copied unlocked.
        const std::size_t n = std::min(size, std::size_t(slot.Start + int64_t(slot.Size) - at));
        const uint8_t* data = shared_.SlotData(index) + (at - slot.Start);
        lock.unlock();
        std::memcpy(buffer, data, n);
        lock.lock();
        shared_.followerAt_ += int64_t(n);
        shared_.shared_ += int64_t(n);
        shared_.changed_.notify_all();
        return n;
      }
      const int64_t firstHeld =
          shared_.filled_ > 0 ? shared_.slots_[shared_.oldest_].Start : shared_.frontier_;
      const bool behind = at < firstHeld;
      if (behind || shared_.ended_ || shared_.stopped_) {
        const std::size_t want =
            behind ? std::min<std::size_t>(size, std::size_t(firstHeld - at)) : size;
        lock.unlock();
        const std::size_t n = ReadOwn(at, buffer, want);
        lock.lock();
        shared_.followerAt_ += int64_t(n);
        shared_.changed_.notify_all();
        return n;
      }
      shared_.changed_.wait(lock);
    }
  }
  int64_t Size() override { return own_.Size(); }
  int64_t Position() override {
    const std::lock_guard<std::mutex> lock(shared_.mutex_);
    return shared_.followerAt_;
  }

 private:
  std::size_t ReadOwn(int64_t at, void* buffer, std::size_t size) {
    if (ownAt_ != at) own_.Seek(at);
    const std::size_t n = own_.Read(buffer, size);
    ownAt_ = at + int64_t(n);
    return n;
  }

  TSharedReadAhead& shared_;
  TFile& own_;
  int64_t ownAt_;
};

TSharedReadAhead::TSharedReadAhead(TByteSource& file, TByteSink* observer, TLeaderPace pace,
                                   std::size_t blockSize, std::size_t blockCount)
    : file_(file),
      observer_(observer),
      pace_(pace),
      blockSize_(blockSize),
      blockCount_(blockCount),
      start_(file.Position()),
      size_(file.Size()),
      blocks_(blockSize * blockCount),
      slots_(blockCount),
      frontier_(start_),
      leaderImpl_(std::make_unique<TLeader>(*this)),
      leader_(*leaderImpl_),
      thread_(&TSharedReadAhead::ReadBlocks, this) {}

TSharedReadAhead::~TSharedReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

std::unique_ptr<TByteSource> TSharedReadAhead::Follower(TFile& own) {
  return std::make_unique<TFollower>(*this, own);
}

int64_t TSharedReadAhead::SharedBytes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return shared_;
}

bool TSharedReadAhead::OldestFree() const {
  if (filled_ == 0 || leaderSlots_ == 0) return false;
  const TSlot& slot = slots_[oldest_];
  if (!following_ || followerAt_ >= slot.Start + int64_t(slot.Size)) return true;
  return followerAt_ < slot.Start && pace_ == TLeaderPace::RunsAhead;
}

// Fills each block as far as the file goes; a block that is not full is the
// last. Blocks stay as long as there is room, for a follower that may still
// come; the oldest one is used again only when neither side needs it.
void TSharedReadAhead::ReadBlocks() {
  for (;;) {
    std::size_t index;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopped_ || filled_ < blockCount_ || OldestFree(); });
      if (stopped_) break;
      if (filled_ == blockCount_) {
        oldest_ = (oldest_ + 1) % blockCount_;
        --filled_;
        --leaderSlots_;
      }
      index = (oldest_ + filled_) % blockCount_;
    }
    uint8_t* block = SlotData(index);
    std::size_t got = 0;
    std::exception_ptr error;
    try {
      while (got < blockSize_) {
        const std::size_t n = file_.Read(block + got, blockSize_ - got);
        if (n == 0) break;
        got += n;
      }
      if (observer_ != nullptr && got > 0) observer_->Write(block, got);
    } catch (...) {
      error = std::current_exception();
    }
    blocks_.Used(index * blockSize_ + got);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (got > 0) {
      slots_[index] = TSlot{frontier_, got};
      frontier_ += int64_t(got);
      ++filled_;
    }
    if (error || got < blockSize_) {
      error_ = error;
      ended_ = true;
    }
    changed_.notify_all();
    if (ended_) break;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}
