/*
 * Fills, copies and wipes a cipher key; the wipe covers the whole array, whatever Length says.
 */
#include "engine/CipherKey.h"

#include <algorithm>
#include <cstring>

#include "base/Wipe.h"

// A length above 48 is cut to 48, so the copy stays inside Bytes.
TCipherKey::TCipherKey(TBlockCipher cipher, const uint8_t* bytes, int32_t length)
    : Cipher(cipher), Length(std::min<int32_t>(length, int32_t(sizeof Bytes))) {
  std::memcpy(Bytes, bytes, std::size_t(Length));
}

void TCipherKey::CopyFrom(const TCipherKey& other) {
  Cipher = other.Cipher;
  Length = other.Length;
  std::memcpy(Bytes, other.Bytes, sizeof Bytes);
}

TCipherKey::~TCipherKey() {
  SecureWipe(Bytes, sizeof Bytes);
}
