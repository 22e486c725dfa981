#include "engine/ReadBackCheck.h"

#include <algorithm>

#include "engine/FileTransform.h"

// The file as the check reads it: as long as the body will be, each read
// waiting for the writer to get past it. A read at an end the writer never
// reached gives nothing, which the engine takes for a file that changed.
class TReadBackCheck::TFollowingSource final : public TByteSource {
 public:
  explicit TFollowingSource(TReadBackCheck& check) : check_(check), position_(check.bodyStart_) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const int64_t ready = check_.WaitForBytes(position_) - position_;
    if (ready <= 0) return 0;
    const std::size_t n =
        check_.reader_->Read(buffer, std::min<std::size_t>(size, std::size_t(ready)));
    position_ += int64_t(n);
    return n;
  }
  int64_t Size() override { return check_.bodyStart_ + check_.bodyLength_; }
  int64_t Position() override { return position_; }

 private:
  TReadBackCheck& check_;
  int64_t position_;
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
  wellFormed_ =
      TransformFile(key_, TDirection::Decrypt, &progress, source, print_, int32_t(bodyStart_));
}

bool TReadBackCheck::Result(uint64_t& fingerprint) {
  task_.Wait();
  fingerprint = print_.Value();
  return wellFormed_;
}
