// The key of one command and the setting it belongs to.
#pragma once

#include "crypto/CipherItems.h"
#include "engine/CipherKey.h"

// Wiped when the command ends.
struct TCommandKey : TCipherKey {
  const TCipherItem* Item = nullptr;
  void SetItem(const TCipherItem& item);
};
