// Block buffering shared by the SHA digests: bytes collect in the context's
// block buffer, which is compressed whenever it is full. Every byte behind Fill
// stays zero, so the final padding is the marker and the length alone.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/Endian.h"

template <typename Context, void (*Compress)(Context&)>
void AbsorbBytes(Context& ctx, const void* data, uint32_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const uint32_t room = uint32_t(sizeof ctx.Buffer) - ctx.Fill;
    if (length < room) {
      std::memcpy(ctx.Buffer + ctx.Fill, bytes, length);
      ctx.Fill += length;
      return;
    }
    std::memcpy(ctx.Buffer + ctx.Fill, bytes, room);
    Compress(ctx);
    bytes += room;
    length -= room;
  }
}

// The bit count of SHA-1 and SHA-256 grows by 8 * length, up to 35 bits: its
// low 32 bits go into the low word with carry, the top 3 bits (length >> 29)
// straight into the high word.
template <typename Context>
void AddBitCount32(Context& ctx, uint32_t length) {
  const uint32_t lowBits = length << 3;
  ctx.LowCount += lowBits;
  if (ctx.LowCount < lowBits) ++ctx.HighCount;
  ctx.HighCount += length >> 29;
}

// Marker, 64-bit length at the end of the last block, final compression(s).
template <typename Context, void (*Compress)(Context&)>
void PadWith64BitLength(Context& ctx) {
  ctx.Buffer[ctx.Fill] = 0x80;
  if (ctx.Fill >= 56) Compress(ctx);  // no room for the length behind the marker
  StoreBE32(ctx.Buffer + 56, ctx.HighCount);
  StoreBE32(ctx.Buffer + 60, ctx.LowCount);
  Compress(ctx);
}
