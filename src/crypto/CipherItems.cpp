/*
 * Holds the table of cipher settings, looks a row up by its command-line name and derives a key of
 * that row's length.
 */
#include "crypto/CipherItems.h"

#include "crypto/Key128Toolz.h"
#include "crypto/Key256Toolz.h"
#include "crypto/Key384Toolz.h"

const TCipherItem CipherItems[CipherItemCount] = {
    {0, u"AES 128-bit (CBC)", "aes128", TBlockCipher::AES, 16},
    {1, u"AES 256-bit (CBC)", "aes256", TBlockCipher::AES, 32},
    {2, u"Blowfish 128-bit (CBC)", "blowfish128", TBlockCipher::Blowfish, 16},
    {3, u"Blowfish 256-bit (CBC)", "blowfish256", TBlockCipher::Blowfish, 32},
    {4, u"Blowfish 384-bit (CBC)", "blowfish384", TBlockCipher::Blowfish, 48},
};

const TCipherItem* FindCipherItem(const std::string& name) {
  // The match is exact, so "AES128" finds nothing.
  for (const auto& item : CipherItems)
    if (name == item.Name) return &item;
  return nullptr;
}

void DeriveKeyForItem(const TCipherItem& item, const TByteString& password, uint8_t* key) {
  switch (item.KeyBytes) {
    case 16: DeriveKey128(password, key); break;
    case 32: DeriveKey256(password, key); break;
    // Takes any size other than 16 or 32 and writes 48 bytes, so a row with a new length needs its
    // own case.
    default: DeriveKey384(password, key); break;
  }
}
