#include "commands/BackgroundCheckBlock.h"

#include <cstring>
#include <system_error>

#include "base/Wipe.h"
#include "commands/CommandCheckBlock.h"

TBackgroundCheckBlock::TBackgroundCheckBlock(TBackgroundFileDigest& digest, const TCommandKey& key)
    : digest_(digest), key_(key) {
  try {
    thread_ = std::thread(&TBackgroundCheckBlock::Run, this);
    threaded_ = true;
  } catch (const std::system_error&) {
    // No thread to be had: Result derives the block itself.
  }
}

TBackgroundCheckBlock::~TBackgroundCheckBlock() {
  if (thread_.joinable()) {
    digest_.Stop();
    thread_.join();
  }
  SecureWipe(block_, sizeof block_);
}

void TBackgroundCheckBlock::Run() {
  try {
    uint8_t digest[16];
    digest_.Result(digest, fingerprint_);
    DeriveCommandCheckBlock(digest, key_.Bytes, int32_t(key_.Item->KeyBytes), block_);
    SecureWipe(digest, sizeof digest);
  } catch (...) {
    error_ = std::current_exception();
  }
  done_.store(true, std::memory_order_release);
}

void TBackgroundCheckBlock::Result(uint8_t block[16], uint64_t& fingerprint) {
  if (thread_.joinable()) thread_.join();
  if (!done_) Run();
  if (error_) std::rethrow_exception(error_);
  std::memcpy(block, block_, sizeof block_);
  fingerprint = fingerprint_;
}
