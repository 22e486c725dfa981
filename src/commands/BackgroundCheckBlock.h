// The check block of a new encrypted file, derived on a thread of its own as
// soon as the plain file's digest is known: its tens of milliseconds of
// hashing then run beside the body's writing and checking instead of after them.
#pragma once

#include <cstdint>

#include "commands/CommandKey.h"
#include "engine/BackgroundDigest.h"
#include "engine/BackgroundTask.h"
#include "engine/CheckBlock.h"

class TBackgroundCheckBlock {
 public:
  // Both must outlive the object; the key stays as it is meanwhile.
  TBackgroundCheckBlock(TBackgroundFileDigest& digest, const TCommandKey& key);
  // Stops the digest's reading and waits: on the way out of a failed command
  // nothing waits for a whole file to be read.
  ~TBackgroundCheckBlock();
  TBackgroundCheckBlock(const TBackgroundCheckBlock&) = delete;
  TBackgroundCheckBlock& operator=(const TBackgroundCheckBlock&) = delete;

  // Waits for the block and the fingerprint of the bytes digested. Throws
  // what the digest threw.
  void Result(uint8_t block[CheckBlockSize], uint64_t& fingerprint);
  // Result waits on no other thread.
  bool Ready() const { return task_.Done(); }

 private:
  void Run();

  TBackgroundFileDigest& digest_;
  const TCommandKey& key_;
  uint8_t block_[CheckBlockSize] = {};
  uint64_t fingerprint_ = 0;
  TBackgroundTask task_;  // last: it starts at once
};
