/*
 * Each call holds the mutex through any derivation, so callers arriving meanwhile block until the
 * key is complete and then copy it.
 */
#include "commands/SharedKey.h"

void TSharedKey::CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (cipherIndex_ != request.CipherIndex) {
    DeriveRequestKey(ui, request, key_);
    // Recorded only after the derivation returns: if that throws, the next file tries again.
    cipherIndex_ = request.CipherIndex;
    ++derivations_;
  }
  key.CopyFrom(key_);
  key.Item = key_.Item;
}

void TSharedKey::CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!allDerived_) {
    derivations_ += all_.Derive(ui, request);
    allDerived_ = true;
  }
  keys.CopyFrom(all_);
}
