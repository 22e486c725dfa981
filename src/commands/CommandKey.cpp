/*
 * Produces a command's key and the check blocks that depend on it, either for one command alone or
 * shared by a batch. A command first gets its key, derived on a background thread or copied from
 * the batch, and a batch key also starts its check block draws early. When the digest is known,
 * the block is computed from those draws, waiting if they are still being made. Both derivations
 * go through replaceable function pointers, and the batch's draws are bypassed whenever the check
 * block one has been replaced.
 */
#include "commands/CommandKey.h"

#include <cstring>
#include <system_error>

#include "base/Wipe.h"
#include "commands/CommandProgress.h"
#include "commands/Commands.h"
#include "commands/SettingKeys.h"
#include "engine/BackgroundTask.h"
#include "platform/Toolz.h"

// Keeps a pointer to the item, which must outlive the key; the key bytes themselves are not
// touched here.
void TCommandKey::SetItem(const TCipherItem& item) {
  Item = &item;
  Cipher = item.Cipher;
  Length = int32_t(item.KeyBytes);
}

namespace {

TKeyDeriver g_keyDeriver = DeriveKeyForItem;
TCheckBlockDeriver g_checkBlockDeriver = DeriveCheckBlock;

}  // namespace

void SetCommandKeyDeriver(TKeyDeriver deriver) {
  g_keyDeriver = deriver != nullptr ? deriver : DeriveKeyForItem;
}

TKeyDeriver CommandKeyDeriver() {
  return g_keyDeriver;
}

void DeriveRequestKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  ui.ShowPhase(TCommandPhase::CreatingKey);
  key.SetItem(CipherItems[request.CipherIndex]);
  TByteString password = ToByteString(request.Password);
  // Declared after the password, so it wipes the text before the string is destroyed, also when
  // the derivation throws. The task that reads the password by reference lives in the inner block
  // and is gone by then.
  const TWipedAtExit<TByteString> wipe(password);
  const TKeyDeriver derive = g_keyDeriver;
  {
    // The derivation takes a second or more; meanwhile the window stays
    // painted and movable. Its arithmetic is integer only, so the thread's
    // floating-point settings cannot change a bit.
    TBackgroundTask task(
        [derive, &key, &password](TProgress&) { derive(*key.Item, password, key.Bytes); });
    WaitServingUi(ui, TWaitKind::ToTheEnd, [&task] { return task.Done(); });
    task.Wait();
  }
  ClearLines(ui);
}

void DeriveCommandKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  if (request.SharedKey != nullptr)
    request.SharedKey->CopyTo(ui, request, key);
  else
    DeriveRequestKey(ui, request, key);
  // A replaced deriver would never use the draws, so none are begun for it.
  // DeriveCommandCheckBlock makes the same test, and the two must stay in step.
  if (key.CheckBlocks != nullptr && g_checkBlockDeriver == DeriveCheckBlock)
    key.CheckBlocks->BeginDraws(key.Bytes, int32_t(key.Item->KeyBytes));
}

void DeriveCommandCheckBlock(const uint8_t digest[MD5DigestSize], const TCommandKey& key,
                             uint8_t block[CheckBlockSize]) {
  const int32_t keyLength = int32_t(key.Item->KeyBytes);
  if (key.CheckBlocks != nullptr && g_checkBlockDeriver == DeriveCheckBlock)
    key.CheckBlocks->Derive(digest, key.Bytes, keyLength, block);
  else
    g_checkBlockDeriver(digest, key.Bytes, keyLength, block);
}

struct TBatchCheckBlocks::TEntry {
  TCipherKey Key;
  // Held while the draws are made, so that the files that need them wait.
  std::mutex Making;
  std::unique_ptr<TCheckBlockKey> Draws;
  std::unique_ptr<TBackgroundTask> Drawing;  // last: it is waited for first

  void MakeDraws() {
    // The lock belongs to one key, so files with other keys are not held up. Whoever comes second
    // waits here, then finds the draws made and returns.
    const std::lock_guard<std::mutex> lock(Making);
    if (!Draws) Draws = std::make_unique<TCheckBlockKey>(Key.Bytes, Key.Length);
  }
};

TBatchCheckBlocks::TBatchCheckBlocks() = default;
TBatchCheckBlocks::~TBatchCheckBlocks() = default;

// The reference stays valid after the lock is released: each entry has its own allocation, and
// none is removed while the batch lives, so a growing vector moves only the pointers.
TBatchCheckBlocks::TEntry& TBatchCheckBlocks::EntryOf(const uint8_t* key, int32_t keyLength) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : entries_)
    if (entry->Key.Length == keyLength && std::memcmp(entry->Key.Bytes, key, keyLength) == 0)
      return *entry;
  auto entry = std::make_unique<TEntry>();
  entry->Key.Length = keyLength;
  std::memcpy(entry->Key.Bytes, key, std::size_t(keyLength));
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

void TBatchCheckBlocks::Derive(const uint8_t digest[MD5DigestSize], const uint8_t* key,
                               int32_t keyLength, uint8_t block[CheckBlockSize]) {
  TEntry& entry = EntryOf(key, keyLength);
  // Either makes the draws or waits for the background task to finish them, so the pointer used
  // next is set.
  entry.MakeDraws();
  entry.Draws->Derive(digest, block);
}

void TBatchCheckBlocks::BeginDraws(const uint8_t* key, int32_t keyLength) {
  TEntry& entry = EntryOf(key, keyLength);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The finished task stays in place, so a key gets at most one, however many files ask.
    if (entry.Drawing) return;
    try {
      entry.Drawing =
          std::make_unique<TBackgroundTask>([&entry](TProgress&) { entry.MakeDraws(); });
    } catch (const std::system_error&) {
      // No thread to spare: the first block makes the draws.
    }
  }
}

int TBatchCheckBlocks::Draws() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  int made = 0;
  for (const auto& entry : entries_) made += entry->Draws ? 1 : 0;
  return made;
}

void SetCommandCheckBlockDeriver(TCheckBlockDeriver deriver) {
  g_checkBlockDeriver = deriver != nullptr ? deriver : DeriveCheckBlock;
}

TSharedKey::TSharedKey(std::size_t encryptions) : firstBlocks_(encryptions) {}
TSharedKey::~TSharedKey() = default;

// The lock is held through the whole derivation, which is what makes the batch's other files wait
// for the key.
void TSharedKey::CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The index starts at -1, so a first request with index 3 derives and a second with 3 only
  // copies. It is set after the derivation: if the first one throws, the next file tries again.
  if (cipherIndex_ != request.CipherIndex) {
    DeriveRequestKey(ui, request, key_);
    cipherIndex_ = request.CipherIndex;
    ++derivations_;
  }
  key.CopyFrom(key_);
  key.Item = key_.Item;
  // These point into this object, so the batch's shared key must outlive every key copied from it.
  key.CheckBlocks = &checkBlocks_;
  key.FirstBlocks = &firstBlocks_;
}

void TSharedKey::CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!all_) {
    // Built aside and stored only when complete, so a derivation that throws leaves nothing half
    // made and the next file starts afresh.
    auto all = std::make_unique<TSettingKeys>();
    derivations_ += all->Derive(ui, request);
    all->UseCheckBlocks(checkBlocks_);
    all_ = std::move(all);
  }
  keys.CopyFrom(*all_);
}
