// Byte-wise XOR of one area into another, shared by the CBC steps of both ciphers.

#include "crypto/SecurityToolz.h"

void XorBytes(void* dest, const void* source, uint32_t count) {
  uint8_t* d = static_cast<uint8_t*>(dest);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < count; ++i) d[i] ^= s[i];
}
