// One step of the hash-based generator (RandomToolz.h) short of its counter: the
// SHA-1 digest of the counter and the pool, and the digest's first byte mixed
// into the pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/SHAToolz.h"

constexpr uint32_t GeneratorPoolSize = 128;

// digest := SHA-1 of the counter as four little-endian bytes followed by the pool,
// run as SHA1Init, SHA1Update with both, SHA1Final on `scratch`; then
// pool[counter mod 128] ^= digest[0]. Where the SHA extensions are in use, the
// three blocks of this fixed-length message go through them in one call instead,
// with the same bits; scratch is then left as SHA1Final leaves it, cleared.
void GeneratorStep(TSHA1Context& scratch, uint32_t counter, uint8_t pool[GeneratorPoolSize],
                   uint8_t digest[SHA1DigestSize]);

// `count` steps for the counters counter, counter + 1, ... (none of them past
// 0xFFFFFFFF), each step's digest byte 1 in bytes[i]; digest ends as the last step
// leaves it. The same bits as that many calls of GeneratorStep; where the SHA
// extensions are in use, a step overlaps the next where the pool allows it.
void GeneratorSteps(TSHA1Context& scratch, uint32_t counter, uint8_t pool[GeneratorPoolSize],
                    uint8_t digest[SHA1DigestSize], uint8_t* bytes, std::size_t count);

// The most generators GeneratorChainSteps steps at once.
constexpr std::size_t GeneratorMaxChains = 4;

// GeneratorSteps of 1 to GeneratorMaxChains unrelated generators that are at one
// counter (seeded alike and drawn alike), each with its own pool, digest and
// bytes: the same bits as GeneratorSteps on each in turn. Where the SHA
// extensions are in use, the chains' compressions are interleaved.
void GeneratorChainSteps(TSHA1Context& scratch, uint32_t counter, uint8_t* const* pools,
                         uint8_t* const* digests, uint8_t* const* bytes, std::size_t chains,
                         std::size_t count);
