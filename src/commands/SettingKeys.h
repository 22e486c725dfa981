// The keys of all five settings from one password, for a file whose setting
// is not named: three derivations (16, 32 and 48 bytes), as the two 128-bit
// settings share their key.
#pragma once

#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"

class TSettingKeys {
 public:
  TSettingKeys() = default;
  TSettingKeys(const TSettingKeys&) = delete;
  TSettingKeys& operator=(const TSettingKeys&) = delete;

  const TCommandKey& Of(const TCipherItem& item) const { return keys_[item.Index]; }
  void CopyFrom(const TSettingKeys& other);
  // The keys' check blocks through the batch's (TCommandKey::CheckBlocks).
  void UseCheckBlocks(TBatchCheckBlocks& checkBlocks);

  // "Creating key..." while the keys of the request's password are derived,
  // on both cores: the 48-byte one (the costliest, by far) on one thread, the
  // 16- and 32-byte ones after each other on the other, which takes about as
  // long. The length of `known` is not derived again but taken from it.
  // Returns how many derivations were made.
  int Derive(TCommandUi& ui, const TCommandRequest& request, const TCommandKey* known = nullptr);

 private:
  TCommandKey keys_[CipherItemCount];
};
