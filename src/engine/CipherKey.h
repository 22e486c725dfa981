// A key as the engine takes it: the cipher it drives and its bytes, wiped when
// it goes; and the direction of a transform.
#pragma once

#include <cstdint>

#include "crypto/CipherItems.h"

enum class TDirection { Encrypt, Decrypt };

struct TCipherKey {
  TBlockCipher Cipher = TBlockCipher::AES;
  int32_t Length = 0;  // the first 16, 32 or 48 of Bytes are the key
  uint8_t Bytes[48] = {};

  TCipherKey() = default;
  TCipherKey(TBlockCipher cipher, const uint8_t* bytes, int32_t length);
  // A key is copied only on purpose, and every copy is wiped.
  TCipherKey(const TCipherKey&) = delete;
  TCipherKey& operator=(const TCipherKey&) = delete;
  void CopyFrom(const TCipherKey& other);
  ~TCipherKey();
};
