// The five cipher settings a user can pick, in the order of the drop-down list.
// Nothing in an encrypted file records the setting: the user picks it again.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

enum class TBlockCipher { AES, Blowfish };

struct TCipherItem {
  int Index;                // position in the drop-down list
  const char16_t* Caption;  // as the list shows it, in both languages
  const char* Name;         // command-line name
  TBlockCipher Cipher;
  unsigned KeyBytes;  // 16, 32 or 48: selects the key derivation
};

constexpr int CipherItemCount = 5;
extern const TCipherItem CipherItems[CipherItemCount];

// nullptr when the name is not one of the five.
const TCipherItem* FindCipherItem(const std::string& name);

// Derives the item's key into key[0 .. KeyBytes-1] (at most 48 bytes).
void DeriveKeyForItem(const TCipherItem& item, const TByteString& password, uint8_t* key);
