// The key of one command, the setting it belongs to, how the commands derive
// it and the check block that depends on it (both through a seam that tests
// replace with memoising ones), and the key a batch's files share.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Types.h"
#include "commands/CommandUi.h"
#include "crypto/CipherItems.h"
#include "engine/CheckBlock.h"
#include "engine/CipherKey.h"
#include "engine/FileTransform.h"

struct TCommandRequest;
class TSettingKeys;
class TBatchCheckBlocks;

// Wiped when the command ends.
struct TCommandKey : TCipherKey {
  const TCipherItem* Item = nullptr;
  // The batch's check blocks and first blocks, for a key that is a batch's
  // (TSharedKey).
  TBatchCheckBlocks* CheckBlocks = nullptr;
  TFirstBlocks* FirstBlocks = nullptr;
  void SetItem(const TCipherItem& item);
};

// Key derivation as the commands call it. Tests that run many commands with
// the same password install a memoising one; nullptr restores the real one.
using TKeyDeriver = void (*)(const TCipherItem& item, const TByteString& password, uint8_t* key);
void SetCommandKeyDeriver(TKeyDeriver deriver);
TKeyDeriver CommandKeyDeriver();

// "Creating key..." while the request's key is derived, on a thread of its
// own while the front end keeps answering.
void DeriveRequestKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);

// The key of the command: the batch's when the request shares one
// (TSharedKey), its own otherwise.
void DeriveCommandKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);

// The check block as every command computes it: DeriveCheckBlock of the digest
// and the key, through the batch's check blocks when the key has them, unless a
// test has installed another deriver: tests that run a command hundreds of times
// on one content with one key install a memoising one, as they do for the key.
void DeriveCommandCheckBlock(const uint8_t digest[MD5DigestSize], const TCommandKey& key,
                             uint8_t block[CheckBlockSize]);

using TCheckBlockDeriver = void (*)(const uint8_t digest[MD5DigestSize], const uint8_t* key,
                                    int32_t keyLength, uint8_t block[CheckBlockSize]);
// nullptr restores DeriveCheckBlock.
void SetCommandCheckBlockDeriver(TCheckBlockDeriver deriver);

// The check blocks of a batch's files. A check block's generator draws depend on
// the key alone (TCheckBlockKey): the first file that needs a block with a key
// makes them, files that need one with that key meanwhile wait for them instead
// of making them too, and every later block costs next to nothing. A lone file
// waits for nothing. Wiped when the batch ends.
class TBatchCheckBlocks {
 public:
  TBatchCheckBlocks();
  ~TBatchCheckBlocks();
  TBatchCheckBlocks(const TBatchCheckBlocks&) = delete;
  TBatchCheckBlocks& operator=(const TBatchCheckBlocks&) = delete;

  void Derive(const uint8_t digest[MD5DigestSize], const uint8_t* key, int32_t keyLength,
              uint8_t block[CheckBlockSize]);
  // Begins the key's draws on a thread of their own, unless they are made or
  // being made: they need only the key, so they run beside the digest, and
  // the file's block costs next to nothing once its digest is known. Where no
  // thread can be had, the first Derive makes them.
  void BeginDraws(const uint8_t* key, int32_t keyLength);
  // How many keys' draws were made.
  int Draws() const;

 private:
  struct TEntry;
  TEntry& EntryOf(const uint8_t* key, int32_t keyLength);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<TEntry>> entries_;
};

// The key of a batch: every file of a batch has the same password and
// setting, so the first file that needs the key derives it, the others wait
// for it and copy it. Wiped when the batch ends.
class TSharedKey {
 public:
  // `encryptions`: how many of the batch's files will be encrypted.
  explicit TSharedKey(std::size_t encryptions = 0);
  ~TSharedKey();
  TSharedKey(const TSharedKey&) = delete;
  TSharedKey& operator=(const TSharedKey&) = delete;
  void CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);
  // The keys of every setting, for files that find their setting themselves.
  void CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys);
  // How many times the key was derived (once per batch, unless no file needed it).
  int Derivations() const { return derivations_; }
  const TBatchCheckBlocks& CheckBlocks() const { return checkBlocks_; }

 private:
  std::mutex mutex_;
  int cipherIndex_ = -1;
  int derivations_ = 0;
  TCommandKey key_;
  // Derived when the first file that finds its setting asks for them.
  std::unique_ptr<TSettingKeys> all_;
  TBatchCheckBlocks checkBlocks_;
  TFirstBlocks firstBlocks_;
};
