/*
 * Derives a check block on a task of its own: Run waits for the file's digest and hashes it with
 * the key, and Result copies the block out once the task has ended.
 */
#include "commands/BackgroundCheckBlock.h"

#include <cstring>

#include "base/Wipe.h"
#include "commands/CommandKey.h"

TBackgroundCheckBlock::TBackgroundCheckBlock(TBackgroundFileDigest& digest, const TCommandKey& key)
    : digest_(digest), key_(key), task_([this](TProgress&) { Run(); }) {}

TBackgroundCheckBlock::~TBackgroundCheckBlock() {
  if (!task_.Done()) digest_.Stop();
  // Run may write block_ until the task has ended, so the wipe comes after this.
  task_.Join();
  SecureWipe(block_, sizeof block_);
}

void TBackgroundCheckBlock::Run() {
  uint8_t digest[MD5DigestSize];
  digest_.Result(digest, fingerprint_);
  DeriveCommandCheckBlock(digest, key_, block_);
  SecureWipe(digest, sizeof digest);
}

void TBackgroundCheckBlock::Result(uint8_t block[CheckBlockSize], uint64_t& fingerprint) {
  task_.Wait();
  std::memcpy(block, block_, sizeof block_);
  fingerprint = fingerprint_;
}
