// The key of a batch: every file of a batch has the same password and
// setting, so the first file that needs the key derives it, the others wait
// for it and copy it. Wiped when the batch ends.
#pragma once

#include <mutex>

#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "commands/SettingKeys.h"

class TSharedKey {
 public:
  TSharedKey() = default;
  TSharedKey(const TSharedKey&) = delete;
  TSharedKey& operator=(const TSharedKey&) = delete;
  void CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);
  // The keys of every setting, for files that find their setting themselves.
  void CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys);
  // How many times the key was derived (once per batch, unless no file needed it).
  int Derivations() const { return derivations_; }

 private:
  std::mutex mutex_;
  int cipherIndex_ = -1;
  int derivations_ = 0;
  TCommandKey key_;
  bool allDerived_ = false;
  TSettingKeys all_;
};
