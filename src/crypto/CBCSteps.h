// Many CBC steps in one call, made of a cipher's single step: the way for a cipher
// (or a processor) without a faster one. step(chain, block) works in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// out block i = E(in block i XOR out block i - 1), out block -1 being chain; out may be in.
template <std::size_t BlockSize, typename Step>
void EncipherByCBCSteps(const uint8_t* chain, const uint8_t* in, uint8_t* out, std::size_t count,
                        Step step) {
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t* block = out + BlockSize * i;
    std::memmove(block, in + BlockSize * i, BlockSize);
    step(i == 0 ? chain : block - BlockSize, block);
  }
}

// out block i = D(in block i) XOR in block i - 1, in block -1 being chain; out must
// not overlap in.
template <std::size_t BlockSize, typename Step>
void DecipherByCBCSteps(const uint8_t* chain, const uint8_t* in, uint8_t* out, std::size_t count,
                        Step step) {
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t* block = out + BlockSize * i;
    std::memcpy(block, in + BlockSize * i, BlockSize);
    step(i == 0 ? chain : in + BlockSize * (i - 1), block);
  }
}
