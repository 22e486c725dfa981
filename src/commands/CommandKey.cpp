#include "commands/CommandKey.h"

#include "base/Wipe.h"
#include "commands/CommandProgress.h"
#include "commands/Commands.h"
#include "commands/SettingKeys.h"
#include "engine/BackgroundTask.h"
#include "platform/Toolz.h"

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
}

void DeriveCommandCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key,
                             int32_t keyLength, uint8_t block[CheckBlockSize]) {
  g_checkBlockDeriver(digest, key, keyLength, block);
}

void SetCommandCheckBlockDeriver(TCheckBlockDeriver deriver) {
  g_checkBlockDeriver = deriver != nullptr ? deriver : DeriveCheckBlock;
}

TSharedKey::TSharedKey() = default;
TSharedKey::~TSharedKey() = default;

void TSharedKey::CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (cipherIndex_ != request.CipherIndex) {
    DeriveRequestKey(ui, request, key_);
    cipherIndex_ = request.CipherIndex;
    ++derivations_;
  }
  key.CopyFrom(key_);
  key.Item = key_.Item;
}

void TSharedKey::CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!all_) {
    auto all = std::make_unique<TSettingKeys>();
    derivations_ += all->Derive(ui, request);
    all_ = std::move(all);
  }
  keys.CopyFrom(*all_);
}
