// Byte-order helpers: every place that turns bytes into words names the order
// the format wants.
#pragma once

#include <cstdint>

inline uint32_t LoadLE32(const uint8_t* p) {
  // Each byte is widened before its shift; as a promoted signed int, 0x80 << 24 would not fit.
  // Bytes 78 56 34 12 give 0x12345678.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline uint64_t LoadBE64(const uint8_t* p) {
  // The first four bytes are the high half. They need the 64-bit cast first, since shifting a
  // 32-bit value by 32 is undefined.
  return (uint64_t(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}

inline void StoreBE64(uint8_t* p, uint64_t v) {
  StoreBE32(p, uint32_t(v >> 32));
  StoreBE32(p + 4, uint32_t(v));
}

inline uint64_t LoadLE64(const uint8_t* p) {
  return uint64_t(LoadLE32(p)) | (uint64_t(LoadLE32(p + 4)) << 32);
}

inline void StoreLE64(uint8_t* p, uint64_t v) {
  // The low word goes first, and the cast drops the upper half.
  StoreLE32(p, uint32_t(v));
  StoreLE32(p + 4, uint32_t(v >> 32));
}
