#include "crypto/GeneratorStream.h"

#include "base/Wipe.h"
#include "crypto/GeneratorDigest.h"

TGeneratorStream::~TGeneratorStream() {
  SecureWipe(buffer_, sizeof buffer_);
}

void TGeneratorStream::Refill() {
  // After step 0xFFFFFFFF the counter goes on at 1, so a batch ends there.
  const uint64_t untilWrap = uint64_t(0xFFFFFFFFu) - gen_.Counter + 1;
  size_ = untilWrap < BatchSize ? std::size_t(untilWrap) : BatchSize;
  GeneratorSteps(gen_.Hash, gen_.Counter, gen_.Pool, gen_.LastDigest, buffer_, size_);
  gen_.Counter += uint32_t(size_);
  if (gen_.Counter == 0) gen_.Counter = 1;
  next_ = 0;
}
