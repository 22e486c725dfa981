#include "engine/ReadBackCheck.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/FileTransform.h"

namespace {

// Fingerprints what the engine decrypts, where the engine made it.
class TFingerprintEngineSink final : public TEngineSink {
 public:
  explicit TFingerprintEngineSink(TFingerprintSink& print) : print_(print) {}
  void Write(const void* data, std::size_t size) override { print_.Write(data, size); }
  void Flush() override {}

 private:
  TFingerprintSink& print_;
};

}  // namespace

// The file as the check reads it: as long as the body will be, each read
// waiting for the writer to get past it, and as large as what the writer has
// put there allows, up to a block. A read at an end the writer never reached
// gives nothing, which the engine takes for a file that changed.
class TReadBackCheck::TFollowingSource final : public TLendingSource {
 public:
  explicit TFollowingSource(TReadBackCheck& check)
      : check_(check), position_(check.bodyStart_), block_(new uint8_t[StreamBlockSize]) {}
  std::size_t Lend(const uint8_t*& data, std::size_t most) override {
    if (used_ == filled_ && !Refill()) return 0;
    const std::size_t n = std::min(most, filled_ - used_);
    data = block_.get() + used_;
    used_ += n;
    position_ += int64_t(n);
    return n;
  }
  std::size_t Read(void* buffer, std::size_t size) override { return CopyLent(buffer, size); }
  int64_t Size() override { return check_.bodyStart_ + check_.bodyLength_; }
  int64_t Position() override { return position_; }

 private:
  // Reads what the writer has put past the position, up to a block.
  bool Refill() {
    const int64_t ready = check_.WaitForBytes(position_) - position_;
    used_ = filled_ = 0;
    if (ready <= 0) return false;
    const std::size_t want = std::min<std::size_t>(StreamBlockSize, std::size_t(ready));
    while (filled_ < want) {
      const std::size_t n = check_.reader_->Read(block_.get() + filled_, want - filled_);
      if (n == 0) break;
      filled_ += n;
    }
    return filled_ > 0;
  }

  TReadBackCheck& check_;
  int64_t position_;
  // The body as the file holds it, enciphered: nothing here to wipe, and
  // nothing cleared beforehand, so a small file's pass costs it one page.
  std::unique_ptr<uint8_t[]> block_;
  std::size_t used_ = 0, filled_ = 0;
};

TReadBackCheck::TReadBackCheck(const TCipherKey& key, TByteSink& file,
                               std::unique_ptr<TFile> reader, int64_t bodyStart, int64_t bodyLength)
    : key_(key),
      file_(file),
      reader_(std::move(reader)),
      bodyStart_(bodyStart),
      bodyLength_(bodyLength),
      writtenUpTo_(bodyStart),
      task_([this](TProgress& progress) { Run(progress); }) {}

TReadBackCheck::~TReadBackCheck() {
  Close();
  task_.Join();
}

void TReadBackCheck::Write(const void* data, std::size_t size) {
  file_.Write(data, size);
  const std::lock_guard<std::mutex> lock(mutex_);
  writtenUpTo_ += int64_t(size);
  written_.notify_all();
}

void TReadBackCheck::Close() {
  const std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  written_.notify_all();
}

int64_t TReadBackCheck::WaitForBytes(int64_t position) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return writtenUpTo_ > position || closed_; });
  return writtenUpTo_;
}

void TReadBackCheck::Run(TProgress& progress) {
  reader_->Seek(bodyStart_);
  TFollowingSource source(*this);
  TFingerprintEngineSink sink(print_);
  wellFormed_ = DecryptLent(key_, &progress, source, sink, int32_t(bodyStart_));
}

bool TReadBackCheck::Result(uint64_t& fingerprint) {
  task_.Wait();
  fingerprint = print_.Value();
  return wellFormed_;
}
